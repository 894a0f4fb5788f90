#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/editor/editor_frame.h"
#include "app/editor/editor_settings.h"
#include "app/home/splash_background.h"
#include "app/player/online_services.h"
#include "app/race_harness/race_headless_command.h"
#include "app/shell/app_delegate.h"
#include "app/shell/command_line.h"
#include "app/shell/developer_start.h"
#include "app/shell/frame_loop.h"
#include "app/shell/game_window.h"
#include "app/shell/input_script.h"
#include "app/shell/launch_settings.h"
#include "app/shell/shell_services.h"
#include "app/shell/sound_launch.h"
#include "app/shell/torvanda_controller.h"
#include "app/shell/walk_report.h"
#include "platform/base/log.h"
#include "platform/base/malloc_tuning.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "ui/application.h"
#include "ui/window.h"

namespace {

constexpr int kEditorFrameWidth = 1280;
constexpr int kEditorFrameHeight = 720;
constexpr int kUsageError = 2;

// The splash's art decodes beside the building of the first screens, which show it first.
void prepare_splash_art(const FrameLoop& frame_loop) {
  const float pixels_per_point = frame_loop.pixelsPerPoint();
  splash_background_prepare(frame_loop.window()->bounds().size, {pixels_per_point, pixels_per_point});
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLineCheck command_line = command_line_check(argc, argv);
  if (command_line.help) {
    std::fputs(command_line_usage().c_str(), stdout);
    return EXIT_SUCCESS;
  }
  if (!command_line.error.empty()) {
    std::fprintf(stderr, "dustrek: %s\n%s", command_line.error.c_str(), command_line_usage().c_str());
    return kUsageError;
  }
  // Its clock starts here, so loop times are times since launch.
  RunLoop& loop = RunLoop::main();
  malloc_keep_freed_blocks();
  LOG("Dustrek starting");
  if (walk_report_requested(argc, argv)) walk_report_install();
  GameWindowOptions window_options = game_window_options_from_launch(argc, argv);
  // A stepped run moves the clock on by a fixed step each frame, from the start.
  if (window_options.frame_step > 0) loop.useManualClock();
  RaceHeadlessArguments race_headless;
  const bool race_headless_run_wanted = race_headless_arguments(argc, argv, &race_headless);
  EditorFrameRequest editor_frame;
  const bool editor_frame_wanted = editor_frame_requested(argc, argv, &editor_frame);
  if (race_headless_run_wanted || editor_frame_wanted) window_options.headless = true;
  // The scripted race reports what happened and shows nothing.
  if (race_headless_run_wanted) window_options.drawn = false;
  // A headless run makes no sound: the sound kit then plays into its silent sink.
  if (window_options.headless) setenv("SDL_AUDIODRIVER", "dummy", 1);
  device_profile_set_current(device_profile_from_launch(argc, argv, std::getenv("DUSTREK_DEVICE")));
  UserDefaults& settings = UserDefaults::standardUserDefaults();
  editor_register_setting_defaults(settings);
  // The developer's settings reach everything the launch makes, and win over its defaults after it.
  apply_launch_settings(argc, argv, settings);
  program_game_center_apply_launch_flag(argc, argv);

  auto delegate = std::make_shared<AppDelegate>(ShellServices::standard(), window_options);
  Application::sharedApplication().setDelegate(delegate);
  if (editor_frame_wanted) {
    delegate->launchThrough(AppDelegate::kStepDetectDevice);
    return editor_frame_run(editor_frame, kEditorFrameWidth, kEditorFrameHeight);
  }
  DeveloperStart developer_start;
  if (!developer_start.parse(argc, argv)) return EXIT_FAILURE;
  if (race_headless_run_wanted) {
    if (!delegate->launchThrough(AppDelegate::kStepGameResources)) return EXIT_FAILURE;
    return race_headless_run(race_headless);
  }
  if (!delegate->launchThrough(AppDelegate::kStepWindow)) return EXIT_FAILURE;
  // A developer's screen covers the splash from the first frame.
  if (!developer_start.wanted()) prepare_splash_art(*delegate->frameLoop());
  if (!delegate->didFinishLaunching()) return EXIT_FAILURE;
  apply_launch_settings(argc, argv, settings);

  int exit_code = EXIT_SUCCESS;
  FrameLoop& frame_loop = *delegate->frameLoop();
  frame_loop.setFrameStep(window_options.frame_step);
  frame_loop.setFrameTimesLogged(window_options.frame_times);
  if (window_options.frame_times && window_options.frame_step <= 0)
    LOG("--frame-times needs --frame-step; ignored");
  // Scripted input counts its times from the moment the screen shows itself: the developer's race
  // or editor once it lifts the cover, the game at the first frame.
  const char* input_script_path = input_script_argument(argc, argv);
  std::shared_ptr<void> input_script;
  auto start_input_script = [&loop, &input_script, &frame_loop, input_script_path] {
    if (!input_script_path || input_script) return;
    input_script = input_script_play(
        input_script_path, loop, [&frame_loop](const SDL_Event& event) { frame_loop.inject(event); },
        [&frame_loop](const std::string& file) {
          if (frame_loop.writeFrame(file)) LOG("picture %s taken", file.c_str());
        });
  };
  frame_loop.setFirstFrameHandler([&loop, &start_input_script, &developer_start] {
    LOG("first frame shown %.3f s after launch", loop.now());
    if (!developer_start.wanted()) start_input_script();
  });
  if (TorvandaController* root = TorvandaController::sharedInstance()) {
    // The developer's screen shows itself behind the switch's cover, some frames after the first:
    // a limited run gives it its refreshes from then on.
    auto screen_shown = [&loop, &frame_loop, &start_input_script] {
      LOG("developer screen shown %.3f s after launch", loop.now());
      frame_loop.countRefreshesFromNow();
      start_input_script();
    };
    developer_start.start(*root, screen_shown, [&frame_loop, &exit_code](bool shown) {
      if (!shown) exit_code = EXIT_FAILURE;
      frame_loop.stop();
    });
  }
  frame_loop.run(window_options.frames);
  if (!window_options.last_frame.empty() && !frame_loop.writeFrame(window_options.last_frame))
    exit_code = EXIT_FAILURE;
  Application::sharedApplication().terminate();
  LOG("run ended after %.2f s: %ld frames drawn, %ld sound updates", loop.now(), frame_loop.framesDrawn(),
      sound_system_updates());
  return exit_code;
}
