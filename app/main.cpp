#include <malloc.h>

#include <cstdlib>
#include <memory>

#include "app/editor/editor_frame.h"
#include "app/editor/editor_settings.h"
#include "app/editor/editor_window.h"
#include "app/race_harness/race_headless_command.h"
#include "app/race_window/race_view_controller.h"
#include "app/shell/app_delegate.h"
#include "app/shell/app_shell.h"
#include "app/shell/frame_loop.h"
#include "app/shell/game_window.h"
#include "app/shell/input_script.h"
#include "app/shell/launch_settings.h"
#include "app/shell/shell_services.h"
#include "app/shell/sound_launch.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "ui/application.h"

namespace {

constexpr int kEditorFrameWidth = 1280;
constexpr int kEditorFrameHeight = 720;

}  // namespace

int main(int argc, char** argv) {
  // Its clock starts here, so loop times are times since launch.
  RunLoop& loop = RunLoop::main();
  // glibc would otherwise hand the software rasteriser's buffers back to the kernel every frame.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  LOG("Dustrek starting");
  GameWindowOptions window_options = game_window_options_from_launch(argc, argv);
  RaceHeadlessArguments race_headless;
  const bool race_headless_run_wanted = race_headless_arguments(argc, argv, &race_headless);
  EditorFrameRequest editor_frame;
  const bool editor_frame_wanted = editor_frame_requested(argc, argv, &editor_frame);
  if (race_headless_run_wanted || editor_frame_wanted) window_options.headless = true;
  // A headless run makes no sound: the sound kit then plays into its silent sink.
  if (window_options.headless) setenv("SDL_AUDIODRIVER", "dummy", 1);
  device_profile_set_current(device_profile_from_launch(argc, argv, std::getenv("DUSTREK_DEVICE")));
  UserDefaults& settings = UserDefaults::standardUserDefaults();
  editor_register_setting_defaults(settings);
  // The developer's settings reach everything the launch makes, and win over its defaults after it.
  apply_launch_settings(argc, argv, settings);

  // Outlives the screens that reach it.
  std::shared_ptr<AppShell> shell;
  auto delegate = std::make_shared<AppDelegate>(ShellServices::standard(), window_options);
  Application::sharedApplication().setDelegate(delegate);
  if (editor_frame_wanted) {
    delegate->launchThrough(AppDelegate::kStepDetectDevice);
    return editor_frame_run(editor_frame, kEditorFrameWidth, kEditorFrameHeight);
  }
  const char* race_track_path = nullptr;
  std::shared_ptr<const Json> race_track;
  if (race_window_arguments(argc, argv, &race_track_path)) {
    race_track = race_window_track(race_track_path);
    if (!race_track) return EXIT_FAILURE;
  }
  if (race_headless_run_wanted) {
    if (!delegate->launchThrough(AppDelegate::kStepGameResources)) return EXIT_FAILURE;
    return race_headless_run(race_headless);
  }
  if (!delegate->didFinishLaunching()) return EXIT_FAILURE;
  apply_launch_settings(argc, argv, settings);

  std::string editor_theme;
  const bool editor_window_wanted = editor_window_arguments(argc, argv, &editor_theme);
  int exit_code = EXIT_SUCCESS;
  FrameLoop& frame_loop = *delegate->frameLoop();
  // Scripted input counts its times from the moment the screen shows itself: the editor once its
  // track is open, any other screen at the first frame.
  const char* input_script_path = input_script_argument(argc, argv);
  std::shared_ptr<void> input_script;
  auto start_input_script = [&loop, &input_script, input_script_path] {
    if (input_script_path && !input_script) input_script = input_script_play(input_script_path, loop);
  };
  frame_loop.setFirstFrameHandler([&loop, &start_input_script, editor_window_wanted] {
    LOG("first frame shown %.3f s after launch", loop.now());
    if (!editor_window_wanted) start_input_script();
  });
  // The developer's race of --race or editor of --editor in place of the root controller's screens.
  if (race_track) {
    frame_loop.setRootViewController(std::make_shared<RaceViewController>(race_track));
  } else if (editor_window_wanted) {
    shell = editor_window_shell([&frame_loop] { frame_loop.stop(); },
                                [&exit_code] { exit_code = EXIT_FAILURE; }, start_input_script);
    AppShell::setSharedInstance(shell);
    frame_loop.setRootViewController(std::make_shared<EditorWindowController>(editor_theme, settings));
  }
  frame_loop.run(window_options.frames);
  if (!window_options.last_frame.empty() && !frame_loop.writeFrame(window_options.last_frame))
    exit_code = EXIT_FAILURE;
  Application::sharedApplication().terminate();
  LOG("run ended after %.2f s: %ld frames drawn, %ld sound updates", loop.now(), frame_loop.framesDrawn(),
      sound_system_updates());
  return exit_code;
}
