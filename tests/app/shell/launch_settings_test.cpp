/*
 * Checks how the KEY=VALUE pairs after "--setting" on a command line end up in a UserDefaults
 * store. Each test passes its arguments to apply(), which builds an argv as main() would get it
 * and runs apply_launch_settings() on the fixture's store, then reads the store back by key.
 */
#include "app/shell/launch_settings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

class LaunchSettingsTest : public testing::Test {
 protected:
  void TearDown() override {
    // Written now, so that the store has nothing left to write into the removed folder.
    store.synchronize();
  }

  void apply(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "dustrek");
    std::vector<char*> argv;
    // The pointers lead into the strings of `arguments`, so they are taken after the program name
    // is inserted, which moves the strings.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    apply_launch_settings(static_cast<int>(argv.size()), argv.data(), store);
  }

  // The order matters: the store needs the loop and the folder's path when it is built, and it is
  // destroyed before either of them.
  RunLoop loop;
  TempDir folder{"launch_settings"};
  std::string dir = folder.path();
  UserDefaults store{dir + "/settings.json", loop};
};

TEST_F(LaunchSettingsTest, ValuesAreReadAsJsonWhereTheyAreJsonElseAsText) {
  apply({"--headless", "--setting", "count=3", "--setting", "flag=true", "--setting",
         "host=https://127.0.0.1:8443", "--setting", "quoted=\"7\"", "--setting", "list=[1,2]", "--setting",
         "equation=a=b", "--frames", "2"});
  EXPECT_EQ(store.objectForKey("count"), Json(3));
  EXPECT_EQ(store.objectForKey("flag"), Json(true));
  EXPECT_EQ(store.objectForKey("host"), Json("https://127.0.0.1:8443"));
  EXPECT_EQ(store.objectForKey("quoted"), Json("7"));
  EXPECT_EQ(store.objectForKey("list"), Json::array({1, 2}));
  // The key ends at the first equals sign and the rest, "a=b", is the value. It is not JSON, so it
  // is kept as text.
  EXPECT_EQ(store.objectForKey("equation"), Json("a=b"));
}

TEST_F(LaunchSettingsTest, EntriesWithoutAKeyAreLoggedAndIgnored) {
  LogCapture log;
  // The last "--setting" has nothing after it, and must neither store an entry nor read past the
  // arguments.
  apply({"--setting", "novalue", "--setting", "=3", "--setting"});
  EXPECT_TRUE(log.contains("--setting novalue: expected KEY=VALUE; ignored"));
  EXPECT_TRUE(log.contains("--setting =3: expected KEY=VALUE; ignored"));
  EXPECT_TRUE(store.dictionaryRepresentation().empty());
}

}  // namespace
