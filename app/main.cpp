#include <malloc.h>

#include <cstdlib>
#include <memory>

#include "app/editor/editor_frame.h"
#include "app/editor/editor_settings.h"
#include "app/editor/editor_window.h"
#include "app/race_harness/race_headless_command.h"
#include "app/race_window/race_view_controller.h"
#include "app/shell/app_shell.h"
#include "app/shell/frame_loop.h"
#include "app/shell/game_window.h"
#include "app/shell/launch_settings.h"
#include "app/shell/sound_launch.h"
#include "common/gfx/shader_programs.h"
#include "common/microstl/pool_allocator.h"
#include "common/resources/game_resources.h"
#include "common/utils/device.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/gl/gl_context.h"
#include "ui/application.h"
#include "ui/view_controller.h"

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
  launch_sound();
  start_sound_system_timer(loop);
  engine_install_scratch_allocator();
  device_profile_set_current(device_profile_from_launch(argc, argv, std::getenv("DUSTREK_DEVICE")));
  utils_detect_device();
  if (editor_frame_wanted) return editor_frame_run(editor_frame, kEditorFrameWidth, kEditorFrameHeight);
  const char* race_track_path = nullptr;
  std::shared_ptr<const Json> race_track;
  if (race_window_arguments(argc, argv, &race_track_path)) {
    race_track = race_window_track(race_track_path);
    if (!race_track) return EXIT_FAILURE;
  }
  GlContext* gl_context = game_window_open(window_options);
  if (!gl_context) return EXIT_FAILURE;
  gfx_init(gl_context);
  res_load_game_resources();
  editor_register_setting_defaults(UserDefaults::standardUserDefaults());
  apply_launch_settings(argc, argv, UserDefaults::standardUserDefaults());
  if (race_headless_run_wanted) {
    const int code = race_headless_run(race_headless);
    gl_context_destroy(gl_context);
    return code;
  }

  std::string editor_theme;
  const bool editor_window_wanted = editor_window_arguments(argc, argv, &editor_theme);
  int exit_code = EXIT_SUCCESS;
  {
    FrameLoop frame_loop(gl_context, loop);
    // Outlives the screens that reach it.
    std::shared_ptr<AppShell> shell;
    frame_loop.setFirstFrameHandler([&loop] { LOG("first frame shown %.3f s after launch", loop.now()); });
    // The application shell's root controller takes this place; until then an empty screen, or the
    // developer's race of --race.
    if (race_track) {
      frame_loop.setRootViewController(std::make_shared<RaceViewController>(race_track));
    } else if (editor_window_wanted) {
      shell = editor_window_shell([&frame_loop] { frame_loop.stop(); },
                                  [&exit_code] { exit_code = EXIT_FAILURE; });
      AppShell::setSharedInstance(shell);
      frame_loop.setRootViewController(
          std::make_shared<EditorWindowController>(editor_theme, UserDefaults::standardUserDefaults()));
    } else {
      frame_loop.setRootViewController(std::make_shared<ViewController>());
    }
    frame_loop.run(window_options.frames);
    Application::sharedApplication().terminate();
    LOG("run ended after %.2f s: %ld frames drawn, %ld sound updates", loop.now(), frame_loop.framesDrawn(),
        sound_system_updates());
  }
  gl_context_destroy(gl_context);
  return exit_code;
}
