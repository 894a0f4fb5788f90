/*
 * Fills in environment defaults for video, audio and bundle; the final 0 makes setenv keep any
 * existing value.
 */
#include "tests/support/headless_env.h"

#include <cstdlib>

#include "platform/base/malloc_tuning.h"

void test_setup_headless_environment() {
  malloc_keep_freed_blocks();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("DUSTREK_BUNDLE", DUSTREK_TEST_BUNDLE_DIR, 0);
}
