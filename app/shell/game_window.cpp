/*
 * Goes from launch arguments to options, and from options to a GL context whose size follows the
 * current device profile's shape. No argument clears `drawn`, so a run without drawing has to
 * clear it between parsing and opening.
 */
#include "app/shell/game_window.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/gl/gl_context.h"

namespace {

// The box the window's size is fitted in: 16:9 phones fill its width, 4:3 tablets its height.
constexpr int kWindowMostWidth = 1280;
constexpr int kWindowMostHeight = 768;
constexpr int kHeadlessDefaultFrames = 60;

}  // namespace

GameWindowOptions game_window_options_from_launch(int argc, char** argv) {
  GameWindowOptions options;
  for (int i = 1; i < argc; ++i) {
    // Unknown arguments are passed over without a log line, as is an option whose value is missing
    // at the end.
    if (std::strcmp(argv[i], "--headless") == 0) {
      options.headless = true;
    } else if (std::strcmp(argv[i], "--frame-times") == 0) {
      options.frame_times = true;
    } else if (std::strcmp(argv[i], "--last-frame") == 0 && i + 1 < argc) {
      options.last_frame = argv[++i];
    } else if (std::strcmp(argv[i], "--frame-step") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const double step = std::strtod(argv[++i], &end);
      // Written as a negation so that NaN, which strtod accepts, fails too; an empty value reads
      // as 0 and is refused.
      if (*end != '\0' || !(step > 0 && step <= 1)) {
        LOG("--frame-step %s: expected seconds above 0 and at most 1; ignored", argv[i]);
      } else {
        options.frame_step = step;
      }
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      char* end = nullptr;
      long frames = std::strtol(argv[++i], &end, 10);
      // Checked while still a long: an overflowing number comes back as LONG_MAX or LONG_MIN and
      // is refused before the cast to int.
      if (*end != '\0' || frames < 1 || frames > 1000000) {
        LOG("--frames %s: expected a whole number from 1 to 1000000; ignored", argv[i]);
      } else {
        options.frames = static_cast<int>(frames);
      }
    }
  }
  // After the loop, so --frames counts on either side of --headless.
  if (options.headless && options.frames == 0) options.frames = kHeadlessDefaultFrames;
  return options;
}

GameWindowSize game_window_size(const DeviceProfile& screen) {
  const double shape = static_cast<double>(screen.width) / screen.height;
  // The box's own shape is about 1.67: a 2:1 screen gets 1280 x 640, a 3:2 one 1152 x 768.
  if (shape >= static_cast<double>(kWindowMostWidth) / kWindowMostHeight) {
    return {kWindowMostWidth, static_cast<int>(std::lround(kWindowMostWidth / shape))};
  }
  return {static_cast<int>(std::lround(kWindowMostHeight * shape)), kWindowMostHeight};
}

GlContext* game_window_open(const GameWindowOptions& options) {
  const GameWindowSize size = game_window_size(device_profile_current());
  // Comes first, so an undrawn run stays undrawn with --headless as well.
  if (!options.drawn) return gl_context_create_undrawn(size.width, size.height);
  if (options.headless) return gl_context_create_headless(size.width, size.height);
  return gl_context_create_window("Dustrek", size.width, size.height);
}
