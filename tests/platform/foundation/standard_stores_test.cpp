#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/foundation/cloud_key_value_store.h"
#include "platform/foundation/user_defaults.h"
#include "tests/platform/foundation/foundation_test_files.h"

namespace {

// Set in the program started again to write through the shared stores.
constexpr const char* kWriterVariable = "DUSTREK_STANDARD_STORES_WRITER";

// The shared stores live for the whole run, and an earlier test of this process may have made them
// already: only a fresh process can show where they keep their files and that a normal exit writes
// what was still pending. The test binary starts itself again, running this test alone.
TEST(StandardStores, LiveInTheXdgFoldersAndWritePendingChangesAtExit) {
  if (std::getenv(kWriterVariable)) {
    UserDefaults::standardUserDefaults().setString("1.0", "kTorvandaVersion");
    CloudKeyValueStore::defaultStore().setString("checksum", "sgch");
    std::exit(0);
  }
  TempDir config_folder("foundation_");
  TempDir data_folder("foundation_");
  const std::string& config = config_folder.path();
  const std::string& data = data_folder.path();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv(kWriterVariable, "1", 1);
    execl("/proc/self/exe", "standard_stores_writer",
          "--gtest_filter=StandardStores.LiveInTheXdgFoldersAndWritePendingChangesAtExit", nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Json settings = Json::parse(foundation_read_file(config + "/dustrek/settings.json"), nullptr, false);
  ASSERT_TRUE(settings.is_object());
  EXPECT_EQ(settings.value("kTorvandaVersion", ""), "1.0");
  Json cloud = Json::parse(foundation_read_file(data + "/dustrek/cloud/kvstore.json"), nullptr, false);
  ASSERT_TRUE(cloud.is_object());
  EXPECT_EQ(cloud.value("sgch", ""), "checksum");
}

}  // namespace
