#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/gl_test_context.h"
#include "tests/support/headless_env.h"
#include "tests/support/run_temp_folder.h"

// The software rasteriser's generated code leaks about 1 KB that no suppression can name; memory
// errors are still caught.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  // What the run and its children leave in the temporary folder goes when the run ends.
  const RunTempFolder temp_folder;
  test_setup_headless_environment();
  // The tests give each game they launch a cache folder of its own, inside which the software
  // rasteriser would compile every shader again: its compiled shaders stay in one folder for the
  // build's test runs.
  setenv("MESA_SHADER_CACHE_DIR", DUSTREK_TEST_SHADER_CACHE_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  test_register_gl_environment();
  return RUN_ALL_TESTS();
}
