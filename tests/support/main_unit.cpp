#include <gtest/gtest.h>

#include "tests/support/headless_env.h"

// fontconfig and GLib keep process-wide caches that are never freed; our own leaks still show.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libglib\n"; }

int main(int argc, char** argv) {
  test_setup_headless_environment();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
