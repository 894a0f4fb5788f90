#include <malloc.h>

#include <cstdlib>

#include "app/shell/game_window.h"
#include "app/shell/sound_launch.h"
#include "common/gfx/shader_programs.h"
#include "common/microstl/pool_allocator.h"
#include "common/resources/game_resources.h"
#include "common/utils/device.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/gl/gl_context.h"

int main(int argc, char** argv) {
  // glibc would otherwise hand the software rasteriser's buffers back to the kernel every frame.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  LOG("Dustrek starting");
  GameWindowOptions window_options = game_window_options_from_launch(argc, argv);
  // A headless run makes no sound: the sound kit then plays into its silent sink.
  if (window_options.headless) setenv("SDL_AUDIODRIVER", "dummy", 1);
  launch_sound();
  start_sound_system_timer(RunLoop::main());
  engine_install_scratch_allocator();
  device_profile_set_current(device_profile_from_launch(argc, argv, std::getenv("DUSTREK_DEVICE")));
  utils_detect_device();
  GlContext* gl_context = game_window_open(window_options);
  if (!gl_context) return EXIT_FAILURE;
  gfx_init(gl_context);
  res_load_game_resources();

  game_window_run(gl_context, window_options);
  gl_context_destroy(gl_context);
  return 0;
}
