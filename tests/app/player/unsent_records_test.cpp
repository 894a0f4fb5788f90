/*
 * Checks how locally stored records are sent again: which rows go to the server, in what order,
 * and which rows the database still lists as unsent afterwards. A typical test signs in, writes
 * rows with addRecord, scripts the answer to POST record and calls resend, then compares
 * sentTracks with unsentTracks. The two views are independent, one taken from the server's
 * received requests and one from the database, so a row that was sent but not marked shows up.
 * Requests pile up across rounds until clearRequests, and the database rows persist between rounds
 * of one test.
 */
#include "app/player/unsent_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "tests/support/online_player.h"

namespace {

class UnsentRecordsTest : public OnlinePlayerTest {
 protected:
  void SetUp() override {
    OnlinePlayerTest::SetUp();
    player->setServerID("5001");
    UnsentRecordsServices services;
    // A raw pointer into the base fixture's world, so `records` must not outlive that world.
    services.client = world->client.get();
    services.database = &Database::sharedDatabase();
    // Read through `this` at the time of the call, so a test can flip the flag between two rounds
    // without building the services again.
    services.reachable = [this] { return reachable; };
    services.identity = [this] { return player->serverIdentity(); };
    // Track id 1001 is the one id with a career stage; the others get nullptr and are uploaded as
    // plain tracks. It is unrelated to the social id "1001" that the tests sign in with.
    services.stageForServerId = [this](int64_t id) { return id == 1001 ? &stage : nullptr; };
    records = std::make_unique<UnsentRecords>(services);
  }
  void TearDown() override {
    // Must come before the base's TearDown, because the object holds the client pointer taken from
    // the base's world.
    records.reset();
    OnlinePlayerTest::TearDown();
  }
  // A record not yet uploaded on the track, with a ghost naming its car.
  int64_t addRecord(const std::string& track, int time) {
    // The car's model and rating exist nowhere else in the row, so the `car` and `car_rating`
    // fields of the upload have to be read out of this ghost.
    Json ghost = {{"time", time}, {"car_data", {{"model", "T1C2"}, {"rating", 420.5}}}};
    // The 2 comes back as the upload's `direction`, and false leaves the row unsent. The returned
    // row id is what the log lines name and what updateRecordWithId takes.
    return Database::sharedDatabase().setRecordOnTrack(track, time, ghost.dump(), 2, false);
  }
  std::vector<std::string> unsentTracks() const {
    std::vector<std::string> tracks;
    for (const Json& row : Database::sharedDatabase().getUnsentRecords()) tracks.push_back(row["track_id"]);
    return tracks;
  }
  std::vector<std::string> sentTracks() const {
    std::vector<std::string> tracks;
    for (const auto& request : server.requestsTo("record")) tracks.push_back(request.value("track_id"));
    return tracks;
  }
  void resend() {
    // One whole round: start it, run the loop until the sender is idle, then let the requests
    // settle, so the checks that follow see the final state of both server and database.
    records->resendUnsentRecords();
    EXPECT_TRUE(spinUntil([&] { return !records->isSending(); }));
    settleRequests();
  }

  bool reachable = true;
  Json stage = {{"stage_key", "E1S1"}};
  std::unique_ptr<UnsentRecords> records;
};

TEST_F(UnsentRecordsTest, RecordsGoFromTheLastRowWithStagesSentAsOfficial) {
  signIn("1001");
  addRecord("41", 5000);
  addRecord("1001", 6100);
  resend();
  // Track 41 was written first and 1001 second, so sending from the last row gives 1001, then 41.
  ASSERT_EQ(sentTracks(), (std::vector<std::string>{"1001", "41"}));
  const ReceivedRequest stageRecord = server.requestsTo("record")[0];
  EXPECT_EQ(stageRecord.method, "POST");
  EXPECT_EQ(stageRecord.value("stage_key"), "E1S1");
  EXPECT_EQ(stageRecord.value("official"), "1");
  EXPECT_EQ(stageRecord.value("time"), "6100");
  EXPECT_EQ(stageRecord.value("direction"), "2");
  EXPECT_EQ(stageRecord.value("car"), "T1C2");
  EXPECT_EQ(stageRecord.value("car_rating"), "420.5");
  EXPECT_EQ(stageRecord.value("player_id"), "5001");
  EXPECT_EQ(stageRecord.value("player_fbid"), test_hashed_social_id("1001"));
  EXPECT_EQ(stageRecord.value("fbt"), "tok-SECRET-1");
  EXPECT_EQ(Json::parse(stageRecord.value("ghost"))["time"], 6100);
  const ReceivedRequest trackRecord = server.requestsTo("record")[1];
  EXPECT_EQ(trackRecord.value("official"), "0");
  EXPECT_FALSE(trackRecord.has("stage_key"));
  EXPECT_TRUE(unsentTracks().empty());

  // The count guards the check on hidden values: without it the loop would also pass if no upload
  // line had been logged.
  int uploading = 0;
  for (const std::string& line : log.lines()) {
    if (line.find("uploading unsent record") == std::string::npos) continue;
    ++uploading;
    for (const std::string& hidden : {std::string("fbt"), std::string("auth_key"), std::string("server_auth"),
                                      std::string("tok-SECRET-1"), test_hashed_social_id("1001")}) {
      EXPECT_EQ(line.find(hidden), std::string::npos) << hidden;
    }
  }
  EXPECT_EQ(uploading, 2);
}

TEST_F(UnsentRecordsTest, ATrackIdBelowOneIsDroppedAndStaysUnsent) {
  signIn("1001");
  addRecord("41", 5000);
  addRecord("0", 5000);
  // The rows are tried from the last, so "abc", "-3" and "0" are passed over before 41 is reached;
  // a dropped row must not end the round.
  addRecord("-3", 5000);
  addRecord("abc", 5000);
  resend();
  EXPECT_EQ(sentTracks(), (std::vector<std::string>{"41"}));
  EXPECT_TRUE(log.contains("neuploaduji rekord s podezrelym track_id ! -3"));
  EXPECT_EQ(unsentTracks(), (std::vector<std::string>{"0", "-3", "abc"}));
}

TEST_F(UnsentRecordsTest, ATransportFailureStopsAndTheNextTriggerResumes) {
  signIn("1001");
  for (const char* track : {"41", "42", "43"}) addRecord(track, 5000);
  server.script("POST", "record", {ScriptedAnswer::Kind::ServerError});
  resend();
  // Track 43 is the last row and so goes first; its failure ends the round before 42 and 41 are
  // tried.
  EXPECT_EQ(sentTracks(), (std::vector<std::string>{"43"}));
  EXPECT_TRUE(log.contains("record upload failed"));
  EXPECT_EQ(unsentTracks().size(), 3u);

  server.script("POST", "record", {ScriptedAnswer::Kind::Code, 0});
  resend();
  // The list was not cleared, so the first 43 is the failed attempt and the other three are the
  // new round, which starts again from the last row.
  EXPECT_EQ(sentTracks(), (std::vector<std::string>{"43", "43", "42", "41"}));
  EXPECT_TRUE(unsentTracks().empty());
}

TEST_F(UnsentRecordsTest, OnlyAnAnswerThatStoredTheRecordMarksItsRow) {
  signIn("1001");
  addRecord("41", 5000);
  addRecord("42", 5000);
  const ScriptedAnswer notStored[] = {
      {ScriptedAnswer::Kind::Code, 5}, {ScriptedAnswer::Kind::NotJson}, {ScriptedAnswer::Kind::JsonArray}};
  for (const ScriptedAnswer& answer : notStored) {
    // Clears the log of requests so that the list below holds this round alone.
    server.clearRequests();
    server.script("POST", "record", answer);
    resend();
    // Every row is tried, none is marked.
    EXPECT_EQ(sentTracks(), (std::vector<std::string>{"42", "41"}));
    EXPECT_EQ(unsentTracks().size(), 2u);
  }
  // A code of -1 marks the row as stored just as 0 does, while the 5 above does not.
  server.script("POST", "record", {ScriptedAnswer::Kind::Code, -1});
  resend();
  EXPECT_TRUE(unsentTracks().empty());
}

TEST_F(UnsentRecordsTest, ARecordRefusedThreeTimesIsSetAsideWhileFailuresKeepIt) {
  signIn("1001");
  addRecord("41", 5000);
  const int64_t refused = addRecord("42", 5000);
  const ScriptedAnswer failures[] = {
      {ScriptedAnswer::Kind::ServerError}, {ScriptedAnswer::Kind::Drop}, {ScriptedAnswer::Kind::NotJson}};
  const ScriptedAnswer refusal = {ScriptedAnswer::Kind::Code, 5};
  // Transport failures and answers that are no answer count for nothing, however often.
  for (int round = 0; round < 2; ++round) {
    // Six failed rounds in all, twice the limit of three. Had they counted as refusals, the rows
    // would be gone before the refusals below begin.
    for (const ScriptedAnswer& failure : failures) {
      server.script("POST", "record", failure);
      resend();
    }
  }
  // Definite refusals: the record goes again after the first two, never after the third.
  for (int round = 0; round < 3; ++round) {
    server.clearRequests();
    server.script("POST", "record", refusal);
    resend();
    EXPECT_EQ(sentTracks(), (std::vector<std::string>{"42", "41"})) << round;
  }
  EXPECT_TRUE(log.contains("record " + std::to_string(refused) + " refused by the server 3 times"));
  EXPECT_TRUE(unsentTracks().empty());
  server.clearRequests();
  // The server would accept the rows now, so an empty list shows that they are no longer offered,
  // not that they were turned down again.
  server.script("POST", "record", {ScriptedAnswer::Kind::Code, 0});
  resend();
  EXPECT_TRUE(sentTracks().empty());
  // Set aside is not stored: a better time on the row is sent afresh.
  ASSERT_TRUE(
      Database::sharedDatabase().updateRecordWithId(static_cast<int32_t>(refused), 4900, "{}", false));
  resend();
  // The new time brings back its own row alone; track 41, refused just as often, stays set aside.
  EXPECT_EQ(sentTracks(), (std::vector<std::string>{"42"}));
  EXPECT_TRUE(unsentTracks().empty());
}

// A record the server will never take as sent (too large, malformed) is set aside at the first such
// answer and the others go on; an answer that may pass later stops the round and keeps them all.
TEST_F(UnsentRecordsTest, ARecordTheServerWillNeverTakeIsSetAsideAtOnceAndTheOthersGoOn) {
  signIn("1001");
  addRecord("41", 5000);
  const int64_t tooLarge = addRecord("42", 5000);
  server.script("POST", "record", {ScriptedAnswer::Kind::Status, 503});
  resend();
  // A 503 ends the round at the first row, so 41 is not even tried.
  EXPECT_EQ(sentTracks(), (std::vector<std::string>{"42"}));
  EXPECT_EQ(unsentTracks().size(), 2u) << "a server that fails for the moment";

  server.clearRequests();
  server.script("POST", "record", {ScriptedAnswer::Kind::Status, 413});
  resend();
  // A 413 does not end the round: 42 is set aside, then 41 is sent and meets the same scripted
  // answer.
  EXPECT_EQ(sentTracks(), (std::vector<std::string>{"42", "41"}));
  EXPECT_TRUE(
      log.contains("record " + std::to_string(tooLarge) +
                   " refused for good by the server (HTTP status 413); set aside, it is not sent again"));
  EXPECT_TRUE(unsentTracks().empty()) << "each refused for good";

  server.clearRequests();
  server.script("POST", "record", {ScriptedAnswer::Kind::Code, 0});
  resend();
  EXPECT_TRUE(sentTracks().empty()) << "never sent again";
}

TEST_F(UnsentRecordsTest, NothingGoesWhileUnreachableOrSignedOut) {
  // Written before signing in, so this first round has a row to send and is held back by the
  // missing identity alone.
  addRecord("41", 5000);
  resend();
  EXPECT_TRUE(server.requests().empty());
  signIn("1001");
  reachable = false;
  resend();
  EXPECT_TRUE(server.requests().empty());
  reachable = true;
  // The row has outlasted two blocked rounds and goes as soon as both conditions hold.
  resend();
  EXPECT_EQ(sentTracks(), (std::vector<std::string>{"41"}));
}

}  // namespace
