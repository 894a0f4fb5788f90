// A JSON store larger than any real one (a value of a hundred megabytes held up every launch while it
// was read, and again at every save), or one that is no regular file, is set aside as damaged when
// opened, and a store is never written that large: the file on disk stays the last one that could be
// read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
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
#include "platform/services/local_social_sign_in.h"
#include "tests/platform/foundation/foundation_test_files.h"
#include "tests/support/log_capture.h"

namespace {
namespace json_store_size {

// A dictionary that every store takes in (the social account's fields among its values), with one
// more text value, its JSON text `bytes` long.
std::string dictionary_text(size_t bytes) {
  const std::string head = R"({"signed_in":true,"token":"t0k3n","user_id":"123456789012345","big":")";
  const std::string tail = "\"}";
  return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

// One of the program's JSON stores, opened over a file in a folder of its own.
struct JsonStoreKind {
  const char* file;
  const char* what;
  // Opens the store over the file, answers whether it took in the file's values, and makes the store
  // save what it holds.
  std::function<bool(const std::string& dir, const std::string& path)> openAndSave;
};

class JsonStoreSizeTest : public testing::Test {
 protected:
  void SetUp() override { loop.useManualClock(); }

  std::vector<JsonStoreKind> stores() {
    return {
        {"settings.json", "settings",
         [&](const std::string&, const std::string& path) {
           UserDefaults settings(path, loop);
           const bool took = !settings.objectForKey("big").is_null();
           settings.setString("Mara", "kTorvandaLocalPlayerName");
           EXPECT_TRUE(settings.synchronize());
           return took;
         }},
        {"kvstore.json", "cloud store",
         [&](const std::string&, const std::string& path) {
           CloudKeyValueStore cloud(path, loop, center);
           const bool took = !cloud.objectForKey("big").is_null();
           cloud.setString("Mara", "alias");
           EXPECT_TRUE(cloud.synchronize());
           return took;
         }},
        {"game_center.json", "game centre",
         [&](const std::string& dir, const std::string& path) {
           LocalGameCenter service(
               dir, [] { return std::string("Mara"); }, [] { return GameCenterCatalogue(); }, center, loop);
           bool signedIn = false;
           // The sign-in keeps a fresh player id in a fresh store.
           service.setAuthenticateHandler([&](const GameCenterError& error) { signedIn = !error; });
           EXPECT_TRUE(signedIn);
           return foundation_read_file(path).find("\"big\"") != std::string::npos;
         }},
        {"social_account.json", "social account",
         [&](const std::string& dir, const std::string&) {
           LocalSocialSignIn service(dir, [] { return std::string("Mara"); });
           const bool took = service.currentAccessToken().has_value();
           bool failed = true;
           service.logIn({}, [&](const SocialLoginResult& result) { failed = result.error.has_value(); });
           EXPECT_FALSE(failed);
           return took;
         }},
    };
  }

  RunLoop loop;
  NotificationCenter center;
  TempDir folder{"store_size_"};
};

// The name the store set its damaged file aside under; empty when there is none.
std::string set_aside_name(const std::string& dir, const std::string& file) {
  for (const std::string& name : test_names_in(dir)) {
    if (name.rfind(file + ".damaged-", 0) == 0) return name;
  }
  return "";
}

TEST_F(JsonStoreSizeTest, AnOversizedStoreIsSetAsideAsDamagedAndTheStoreStartsEmpty) {
  const std::string oversized = dictionary_text(kJsonStoreMaxBytes + 1);
  for (const JsonStoreKind& store : stores()) {
    SCOPED_TRACE(store.file);
    const std::string dir = path_join(folder.path(), store.what);
    ASSERT_TRUE(path_make_dirs(dir));
    const std::string path = path_join(dir, store.file);
    foundation_write_file(path, oversized);

    LogCapture log;
    EXPECT_FALSE(store.openAndSave(dir, path));
    EXPECT_TRUE(log.contains(std::string(store.what) + " file " + path + " is damaged (larger than 8 MiB)"));
    const std::string aside = set_aside_name(dir, store.file);
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(foundation_read_file(path_join(dir, aside)).size(), oversized.size());
  }
}

// What stands at a store's path is judged by what it is: a link to a device (whose size stat gives as
// 0, and which never ends), a pipe (which waits for a writer) or a folder is damage, set aside as it
// is, and the store starts empty and saves beside it.
TEST_F(JsonStoreSizeTest, AStoreThatIsNoRegularFileIsSetAsideAndTheStoreStartsEmpty) {
  struct Kind {
    const char* name;
    std::function<void(const std::string& path)> put;
    std::function<bool(const std::filesystem::path& aside)> kept;
  };
  namespace fs = std::filesystem;
  const Kind kinds[] = {
      {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
       [](const fs::path& aside) { return fs::is_symlink(aside) && fs::read_symlink(aside) == "/dev/zero"; }},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       [](const fs::path& aside) { return fs::is_fifo(aside); }},
      {"a folder", [](const std::string& path) { fs::create_directories(path + "/inside"); },
       [](const fs::path& aside) { return fs::is_directory(aside / "inside"); }},
  };
  for (const Kind& kind : kinds) {
    for (const JsonStoreKind& store : stores()) {
      SCOPED_TRACE(std::string(kind.name) + " as " + store.file);
      const std::string dir = path_join(folder.path(), std::string(kind.name) + " " + store.what);
      ASSERT_TRUE(path_make_dirs(dir));
      const std::string path = path_join(dir, store.file);
      kind.put(path);

      LogCapture log;
      EXPECT_FALSE(store.openAndSave(dir, path));
      EXPECT_TRUE(
          log.contains(std::string(store.what) + " file " + path + " is damaged (not a regular file)"));
      const std::string aside = set_aside_name(dir, store.file);
      ASSERT_FALSE(aside.empty());
      EXPECT_TRUE(kind.kept(path_join(dir, aside)));
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "saved afresh";
    }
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
