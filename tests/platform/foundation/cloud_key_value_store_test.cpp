/*
 * Runs CloudKeyValueStore against real files in a temporary folder, with a RunLoop on a manual
 * clock, so the store's timed work runs when a test calls loop.advance. Tests change the file
 * through the store itself, a second store, a child process or a file renamed into place, then
 * check the values held, the text on disk and the notifications posted. The fixture's observer
 * gathers the userInfo of each change notification in changes, and stores that share the fixture's
 * center all report there.
 */
#include "platform/foundation/cloud_key_value_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "tests/platform/foundation/foundation_test_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/override_rights.h"

namespace {

class CloudKeyValueStoreTest : public testing::Test {
 protected:
  // The cloud folder is named here but not made, so a store opened on path has to create it before
  // its first save can succeed.
  void SetUp() override {
    loop.useManualClock();
    path = path_join(path_join(folder.path(), "cloud"), "kvstore.json");
    center.addObserver(observer, kCloudKeyValueStoreDidChangeExternallyNotification, nullptr,
                       [this](const Notification& n) { changes.push_back(n.userInfo); });
  }

  RunLoop loop;
  NotificationCenter center;
  TempDir folder{"foundation_"};
  std::string path;
  // Stands as the owner of the observer added in SetUp. The center drops observers whose owner has
  // died, so this pointer must be held for as long as a test reads changes.
  std::shared_ptr<int> observer = std::make_shared<int>(0);
  std::vector<Json> changes;
};

TEST_F(CloudKeyValueStoreTest, AnotherProcessWritingTheFilePostsTheChangeNotification) {
  CloudKeyValueStore store(path, loop, center);
  store.setString("local", "sgs");
  ASSERT_TRUE(store.synchronize());
  loop.advance(2.0);
  EXPECT_TRUE(changes.empty()) << "own writes are not outside changes";

  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child shares nothing with the parent's store but the file: it has its own loop and center,
  // so the parent can learn of the write only by looking at the disk.
  if (child == 0) {
    RunLoop child_loop;
    NotificationCenter child_center;
    CloudKeyValueStore other(path, child_loop, child_center);
    other.setString("from another device", "sgs");
    other.setString("c0ffee", "sgch");
    // _exit ends the child at once, without destructors or exit handlers, so it neither runs on
    // into the parent's checks nor cleans up what the parent still uses. The exit code carries the
    // result of the save.
    _exit(other.synchronize() ? 0 : 1);
  }
  int status = 0;
  // Waiting for the child makes sure its write is finished before the store's watch looks at the
  // file.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(store.stringForKey("sgs"), "local") << "nothing is taken in before the watch looks";
  loop.advance(1.0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0][kCloudKeyValueStoreChangeReasonKey], kCloudKeyValueStoreServerChange);
  // The child set sgs before sgch, yet the list starts with sgch: the keys are compared as a JSON
  // array in sorted order.
  EXPECT_EQ(changes[0][kCloudKeyValueStoreChangedKeysKey], (Json{"sgch", "sgs"}));
  EXPECT_EQ(store.stringForKey("sgs"), "from another device");
  EXPECT_EQ(store.stringForKey("sgch"), "c0ffee");

  // A change is reported once. Further looks at the same file must stay silent.
  loop.advance(5.0);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(CloudKeyValueStoreTest, WritersKeepEachOthersKeysAndSeeRemovals) {
  CloudKeyValueStore first(path, loop, center);
  CloudKeyValueStore second(path, loop, center);
  first.setString("1234", "signedInPlayerId");
  ASSERT_TRUE(first.synchronize());
  second.setString("secret", "signedInPlayerAuth");
  // second was opened before first saved, so synchronize has to merge the file in before it
  // writes. The notification is posted within the call, since the clock does not move before
  // changes is checked.
  ASSERT_TRUE(second.synchronize());

  // The second writer wrote over a file it had not yet seen change: the first one's key stays.
  Json on_disk = Json::parse(foundation_read_file(path));
  EXPECT_EQ(on_disk["signedInPlayerId"], "1234");
  EXPECT_EQ(on_disk["signedInPlayerAuth"], "secret");
  ASSERT_EQ(changes.size(), 1u);  // the second store was told of the first one's key
  EXPECT_EQ(changes[0][kCloudKeyValueStoreChangedKeysKey], (Json{"signedInPlayerId"}));

  second.removeObjectForKey("signedInPlayerId");
  ASSERT_TRUE(second.synchronize());
  // first has not looked since its own save, so one look covers both of second's writes. It held
  // only signedInPlayerId and the file now holds only signedInPlayerAuth, so one notification
  // names both keys, the removed one as well as the new one.
  loop.advance(1.0);
  EXPECT_FALSE(first.hasKey("signedInPlayerId"));
  EXPECT_EQ(first.stringForKey("signedInPlayerAuth"), "secret");
  EXPECT_EQ(changes.back()[kCloudKeyValueStoreChangedKeysKey],
            (Json{"signedInPlayerAuth", "signedInPlayerId"}));
}

TEST_F(CloudKeyValueStoreTest, ValuesSurviveARestartAndPendingChangesAreWritten) {
  {
    CloudKeyValueStore store(path, loop, center);
    store.setObject(Json{{"kGameStateFame", 1200}}, "profile");
    loop.advance(2.0);  // written without synchronize
    // The clock does not move after this, so the value can reach the file only if the store writes
    // its pending changes as it is destroyed at the end of the scope.
    store.setInteger(7, "pending");
  }
  CloudKeyValueStore reopened(path, loop, center);
  EXPECT_EQ(reopened.dictionaryForKey("profile")["kGameStateFame"], 1200);
  EXPECT_EQ(reopened.integerForKey("pending"), 7);
  // Values loaded when a store opens are not reported as outside changes.
  EXPECT_TRUE(changes.empty());
}

TEST_F(CloudKeyValueStoreTest, AFileItCannotReadOrSetAsideIsNeverWrittenOver) {
  const std::string dir = path_join(folder.path(), "cloud");
  ASSERT_TRUE(path_make_dirs(dir));
  for (const UnwritableStoreFile& c : foundation_unwritable_store_files()) {
    SCOPED_TRACE(c.what);
    const std::string case_path = path_join(dir, c.name);
    foundation_put_unwritable(c, case_path);
    {
      // Declared first so that it is released last: the store's destructor, too, runs without the
      // override rights. The scope closes before the file is read back, because a file with no
      // read rights cannot be opened until they return.
      ScopedWithoutOverrideRights player_rights;
      // The capture must start before the store is built, as the refusal is logged while it opens.
      LogCapture log;
      CloudKeyValueStore store(case_path, loop, center);
      EXPECT_TRUE(log.contains(c.logged));
      store.setString("local", "sgs");
      EXPECT_FALSE(store.synchronize());
      EXPECT_TRUE(log.contains("cloud store not saved: " + case_path + " is kept as it is"));
    }
    EXPECT_TRUE(foundation_unwritable_kept(case_path));
    std::filesystem::remove_all(case_path);
  }
  EXPECT_TRUE(changes.empty());
}

// The file closed to the game for a moment (another writer's copy with no read rights): the store
// keeps its values, tells nobody, and saves again once the file reads.
TEST_F(CloudKeyValueStoreTest, AReadFailureKeepsTheValuesUntilTheFileReadsAgain) {
  CloudKeyValueStore store(path, loop, center);
  store.setString("1234", "signedInPlayerId");
  ASSERT_TRUE(store.synchronize());

  const std::string kept = foundation_read_file(path);
  const std::string closed = path + ".closed";
  foundation_write_file(closed, kept);
  // The rights are taken from the copy before the rename, so path goes in one step from a readable
  // file to a closed one.
  std::filesystem::permissions(closed, std::filesystem::perms::none);
  ASSERT_EQ(std::rename(closed.c_str(), path.c_str()), 0);
  {
    ScopedWithoutOverrideRights player_rights;
    LogCapture log;
    loop.advance(1.0);
    EXPECT_TRUE(log.contains("cannot be read"));
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(store.stringForKey("signedInPlayerId"), "1234");
    // The save is refused but the value stays in the store, to be written once the file can be
    // read again.
    store.setString("5678", "signedInPlayerAuth");
    EXPECT_FALSE(store.synchronize());
  }

  // The rename moved the closed copy away, so this creates a new file with ordinary rights.
  foundation_write_file(closed, kept);
  ASSERT_EQ(std::rename(closed.c_str(), path.c_str()), 0);
  loop.advance(1.0);
  // The file lacks signedInPlayerAuth, which is still unsaved here. That must not be taken for a
  // removal by another writer.
  EXPECT_TRUE(changes.empty()) << "the file holds what the store already had";
  ASSERT_TRUE(store.synchronize());
  Json on_disk = Json::parse(foundation_read_file(path));
  EXPECT_EQ(on_disk["signedInPlayerId"], "1234");
  EXPECT_EQ(on_disk["signedInPlayerAuth"], "5678");
}

}  // namespace
