#include "tests/support/headless_env.h"

#include <malloc.h>

#include <cstdlib>

void test_setup_headless_environment() {
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("DUSTREK_BUNDLE", DUSTREK_TEST_BUNDLE_DIR, 0);
}
