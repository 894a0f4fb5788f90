#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/foundation/user_defaults.h"
#include "tests/support/program_output.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

// The program's own settings store is saved when the program ends, as the game saves it. A test that
// reaches it (through the standard stores the race and the options read) while its player folder is
// the configuration folder leaves that save for the end of the run, after its folder is gone.
TEST(TestRunTempFolder, TheProgramsSettingsStoreReachedFromATestsFolder) {
  TempDir player("player_");
  ScopedEnv config("XDG_CONFIG_HOME", player.path() + "/config");
  UserDefaults::standardUserDefaults().setInteger(1, "iTorvandaControlType");
}

// A run, as a fresh program, leaves nothing behind: not what a death test's child made before it ended
// without its clean-up (in the re-executing style the child makes its own bundle folder first), nor
// what the program writes as it ends.
TEST(TestRunTempFolder, ARunLeavesNothingBehind) {
  struct Run {
    const char* what;
    const char* tests;
  };
  const Run runs[] = {
      {"death tests", "UiFontDeathTest.*:SpriteAtlasDeathTest.*"},
      {"a settings store saved at exit", "TestRunTempFolder.TheProgramsSettingsStoreReachedFromATestsFolder"},
  };
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    TempDir outside("run_");
    ScopedEnv tmpdir("TMPDIR", outside.path());
    ScopedEnv test_tmpdir("TEST_TMPDIR", outside.path());
    // The run below is a fresh one, not a child of this run.
    ScopedEnv run_folder("DUSTREK_TEST_RUN_FOLDER", std::nullopt);
    const ProgramOutput ran =
        program_output(std::string(self) + " --gtest_filter='" + run.tests + "' 2> /dev/null");
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(ran.printed.find("[  PASSED  ] 0 tests"), std::string::npos) << "the run ran its tests";
    EXPECT_EQ(test_names_in(outside.path()), std::vector<std::string>{});
  }
}

}  // namespace
