#include <gtest/gtest.h>

#include "platform/foundation/bundle.h"
#include "tests/support/headless_env.h"
#include "tests/support/run_temp_folder.h"

// fontconfig and GLib keep process-wide caches that are never freed; our own leaks still show.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libglib\n"; }

int main(int argc, char** argv) {
  // What the run and its children leave in the temporary folder goes when the run ends.
  const RunTempFolder temp_folder;
  test_setup_headless_environment();
  // The main bundle is made at its first use and kept: the test bundle for the whole run, whichever
  // test of the process comes first (a test's own bundle is an object of its own).
  Bundle::mainBundle();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
