#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/program_output.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

// A death test's child ends before its clean-up; in the re-executing style the child made its own
// bundle folder first. A run of such a test, as a fresh program, must still leave nothing behind.
TEST(TestRunTempFolder, ARunWithDeathTestsLeavesNothingBehind) {
  TempDir outside("run_");
  ScopedEnv tmpdir("TMPDIR", outside.path());
  ScopedEnv test_tmpdir("TEST_TMPDIR", outside.path());
  // The run below is a fresh one, not a child of this run.
  ScopedEnv run_folder("DUSTREK_TEST_RUN_FOLDER", std::nullopt);
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  const ProgramOutput run = program_output(std::string(self) +
                                           " --gtest_filter='UiFontDeathTest.*:SpriteAtlasDeathTest.*'"
                                           " > /dev/null 2>&1");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(test_names_in(outside.path()), std::vector<std::string>{});
}

}  // namespace
