/*
 * Stores the ghost of a stage in a cloud record database through TDPlayer and fetches it back.
 * setGhost() writes a record named after the event and stage, loadGhostForStage() reads it, and
 * the result arrives as a notification that the fixture collects in fetched. The database works
 * apart from the loop, so a test first waits for it to go idle and then advances the loop; before
 * that nothing is delivered. The other tests cover a database without an account and the record
 * names that may become file names.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "app/player/td_player.h"
#include "platform/services/cloud_record_database.h"
#include "tests/support/fake_cloud_records.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_world.h"
#include "tests/support/temp_dir.h"

namespace {

class TDPlayerGhostsTest : public testing::Test {
 protected:
  // Installs a fresh current player on the given database, which may be null, and listens for
  // fetched ghosts. Call it before storing or loading anything.
  TDPlayer& makePlayer(CloudRecordDatabase* database) {
    PlayerServices services = world.services();
    services.cloudRecords = database;
    TDPlayer& player = TDPlayer::installCurrentPlayerForTesting(services);
    world.center.addObserver(observer, kPlayerGhostFetchedNotification, nullptr,
                             [this](const Notification& note) {
                               fetched.push_back(note.userInfo);
                               // Compares the delivering thread with the one that built the
                               // fixture, so a callback that skips the loop is noticed.
                               onMainThread = std::this_thread::get_id() == mainThread;
                             });
    return player;
  }
  // Lets the database finish and the loop run what it handed over.
  void settle() {
    // The order matters: the loop can only run what the database has already handed over.
    // Advancing first would leave the result queued.
    records.waitIdle();
    loop.advance(0.0);
  }

  ManualClockLoop loop;
  // The world is built on the loop, so the loop has to be declared first; it is then also
  // destroyed after the world.
  PlayerWorld world{loop};
  FakeCloudRecords records;
  std::shared_ptr<int> observer = std::make_shared<int>(0);
  std::vector<Json> fetched;
  bool onMainThread = false;
  const std::thread::id mainThread = std::this_thread::get_id();
  const Json stage{{"event_key", "ev1"}, {"stage_key", "st2"}, {"city", "Tora"}};
  // The replay holds an accented letter, a line break and a space, which must all survive the
  // round trip. "uploaded" is local state and is not stored.
  const Json ghost{{"car_data", {{"model", "T1C2"}, {"paint", "P3"}, {"rating", 412.5}}},
                   {"checkpoints", {1200, 2410}},
                   {"replay", "0:1,2;\u00e9\n 3:4"},
                   {"time", 3655},
                   {"uploaded", false}};
};

TEST_F(TDPlayerGhostsTest, KeyJoinsEventAndStage) {
  // The key is "tr" followed by the event key and the stage key. The city plays no part in it.
  EXPECT_EQ(TDPlayer::ghostKeyForStage(stage), "trev1st2");
}

TEST_F(TDPlayerGhostsTest, StoringCreatesThenOverwritesTheRecord) {
  TDPlayer& player = makePlayer(&records);
  player.setGhost(ghost, stage);
  settle();
  const Json first = records.stored("trev1st2");
  EXPECT_EQ(first["type"], "Ghost");
  // The nested car data is flattened into three fields, and the date comes from the world's clock.
  // Comparing the whole object also proves that no other field slips in.
  EXPECT_EQ(first["fields"], (Json{{"stage_key", "st2"},
                                   {"event_key", "ev1"},
                                   {"date", world.now},
                                   {"replay", ghost["replay"]},
                                   {"checkpoints", {1200, 2410}},
                                   {"car_model", "T1C2"},
                                   {"car_paint", "P3"},
                                   {"car_rating", 412.5},
                                   {"time", 3655}}));

  world.now += 60.0;
  Json faster = ghost;
  faster["time"] = 3500;
  faster["car_data"]["paint"] = "P4";
  player.setGhost(faster, stage);
  settle();
  const Json second = records.stored("trev1st2")["fields"];
  // Still nine fields under the same name: the second ghost replaces the values instead of adding
  // to the record.
  EXPECT_EQ(second.size(), 9u);
  EXPECT_EQ(second["time"], 3500);
  EXPECT_EQ(second["car_paint"], "P4");
  EXPECT_EQ(second["date"], world.now);
}

TEST_F(TDPlayerGhostsTest, FetchedGhostArrivesOnTheLoopUnchanged) {
  TDPlayer& player = makePlayer(&records);
  player.setGhost(ghost, stage);
  settle();
  player.loadGhostForStage(stage);
  records.waitIdle();
  EXPECT_TRUE(fetched.empty());  // nothing before the loop runs
  loop.advance(0.0);
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_TRUE(onMainThread);
  Json expected = ghost;
  expected.erase("uploaded");
  EXPECT_EQ(fetched[0], expected);
  EXPECT_EQ(fetched[0]["replay"].get<std::string>(), ghost["replay"].get<std::string>());
}

TEST_F(TDPlayerGhostsTest, NoRecordOrNoAccountPostsNothing) {
  SignedOutCloudRecordDatabase signedOut;
  // The first database works but holds no record for the stage that is loaded, since the ghost is
  // saved under ev9 and st9. The second has no account, and the third is missing altogether.
  for (CloudRecordDatabase* database : std::vector<CloudRecordDatabase*>{&records, &signedOut, nullptr}) {
    TDPlayer& player = makePlayer(database);
    LogCapture log;
    player.setGhost(ghost, {{"event_key", "ev9"}, {"stage_key", "st9"}});
    player.loadGhostForStage(stage);
    settle();
    EXPECT_TRUE(fetched.empty());
  }
  EXPECT_TRUE(records.stored("trev1st2").is_null());
}

TEST_F(TDPlayerGhostsTest, SignedOutDatabaseFailsEveryCall) {
  // The cast to a reference throws if the private database is of another type, so the test also
  // pins which one is in use here.
  SignedOutCloudRecordDatabase& database =
      dynamic_cast<SignedOutCloudRecordDatabase&>(CloudRecordDatabase::privateDatabase());
  std::string fetchError, saveError;
  database.fetchRecord("trev1st2", [&](const Json& record, const std::string& error) {
    EXPECT_TRUE(record.is_null());
    fetchError = error;
  });
  database.saveRecord("trev1st2", Json::object(), [&](const std::string& error) { saveError = error; });
  // Both errors are read without any waiting, so the callbacks have to run before the calls
  // return.
  EXPECT_FALSE(fetchError.empty());
  EXPECT_FALSE(saveError.empty());
}

// A name needs 1 to 64 characters, and letters, digits, underscore and hyphen pass. A dot, slash
// or space is refused, which rules out a path such as "../x".
TEST(CloudRecordNames, OnlyPlainBoundedNamesBecomeFiles) {
  const struct {
    std::string name;
    bool safe;
  } cases[] = {{"trev1st2", true},
               {"tr_A-9", true},
               {std::string(64, 'a'), true},
               {"", false},
               {std::string(65, 'a'), false},
               {"../x", false},
               {"tr/ev", false},
               {"tr.ev", false},
               {"tr ev", false}};
  for (const auto& c : cases) EXPECT_EQ(cloud_record_name_is_file_safe(c.name), c.safe) << c.name;
}

TEST(FakeCloudRecordsStore, RefusedNamesStayInsideTheFolder) {
  FakeCloudRecords records;
  std::string error;
  // The refusal is reported through the callback like any other failed save, and no file is left
  // in the folder.
  records.saveRecord("../escape", Json::object(), [&](const std::string& e) { error = e; });
  records.waitIdle();
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(test_names_in(records.folder()).empty());
}

}  // namespace
