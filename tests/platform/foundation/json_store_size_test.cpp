// A JSON store larger than any real one (a value of a hundred megabytes held up every launch while it
// was read, and again at every save) is set aside as damaged when opened, and a store is never
// written that large: the file on disk stays the last one that could be read.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/paths.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "platform/foundation/json_store_file.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/local_game_center.h"
#include "tests/platform/foundation/foundation_test_files.h"
#include "tests/support/log_capture.h"

namespace {
namespace json_store_size {

// A dictionary of one text value, its JSON text `bytes` long.
std::string dictionary_text(size_t bytes) {
  const std::string head = "{\"big\":\"", tail = "\"}";
  return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

class JsonStoreSizeTest : public testing::Test {
 protected:
  void SetUp() override { loop.useManualClock(); }

  RunLoop loop;
  NotificationCenter center;
  TempDir folder{"store_size_"};
};

TEST_F(JsonStoreSizeTest, AnOversizedStoreIsSetAsideAsDamagedAndTheStoreStartsEmpty) {
  struct Store {
    const char* file;
    const char* what;
    // Opens the store over the file and answers whether it holds the oversized file's value.
    std::function<bool(const std::string& dir, const std::string& path)> holdsBig;
  };
  const std::vector<Store> stores = {
      {"settings.json", "settings",
       [&](const std::string&, const std::string& path) {
         return !UserDefaults(path, loop).objectForKey("big").is_null();
       }},
      {"kvstore.json", "cloud store",
       [&](const std::string&, const std::string& path) {
         return !CloudKeyValueStore(path, loop, center).objectForKey("big").is_null();
       }},
      {"game_center.json", "game centre",
       [&](const std::string& dir, const std::string& path) {
         LocalGameCenter service(
             dir, [] { return std::string("Mara"); }, [] { return GameCenterCatalogue(); }, center, loop);
         bool signedIn = false;
         service.setAuthenticateHandler([&](const GameCenterError& error) { signedIn = !error; });
         EXPECT_TRUE(signedIn);
         // A fresh store gets a fresh player id written beside the set-aside file.
         return foundation_read_file(path).find("\"big\"") != std::string::npos;
       }},
  };
  const std::string oversized = dictionary_text(kJsonStoreMaxBytes + 1);
  for (const Store& store : stores) {
    SCOPED_TRACE(store.file);
    const std::string dir = path_join(folder.path(), store.what);
    ASSERT_TRUE(path_make_dirs(dir));
    const std::string path = path_join(dir, store.file);
    foundation_write_file(path, oversized);

    LogCapture log;
    EXPECT_FALSE(store.holdsBig(dir, path));
    EXPECT_TRUE(log.contains(std::string(store.what) + " file " + path + " is damaged (larger than"));
    bool setAside = false;
    for (const std::string& name : test_names_in(dir)) {
      if (name.rfind(std::string(store.file) + ".damaged-", 0) != 0) continue;
      setAside = true;
      EXPECT_EQ(foundation_read_file(path_join(dir, name)).size(), oversized.size());
    }
    EXPECT_TRUE(setAside);
  }
}

TEST_F(JsonStoreSizeTest, AStoreThatWouldGrowOversizedIsNotWrittenAndTheFileKeepsItsValues) {
  const std::string path = path_join(folder.path(), "settings.json");
  {
    UserDefaults settings(path, loop);
    settings.setString("Mara", "kTorvandaLocalPlayerName");
    ASSERT_TRUE(settings.synchronize());
  }
  const std::string kept = foundation_read_file(path);
  UserDefaults settings(path, loop);
  settings.setString(std::string(kJsonStoreMaxBytes, 'x'), "big");
  LogCapture log;
  EXPECT_FALSE(settings.synchronize());
  EXPECT_TRUE(log.contains("settings not saved: " + path + " would be larger than"));
  EXPECT_TRUE(foundation_read_file(path) == kept) << "the file as it was";
  // Once the value goes, the store saves again.
  settings.removeObjectForKey("big");
  settings.setString("Ines", "kTorvandaLocalPlayerName");
  EXPECT_TRUE(settings.synchronize());
  EXPECT_EQ(UserDefaults(path, loop).stringForKey("kTorvandaLocalPlayerName"), "Ines");
}

}  // namespace json_store_size
}  // namespace
