// The runs the race borrows for opponents that have only a time: the stretch factor by race and
// ghost type, the record built from the track's own runs, the stage's target times and drivers, and
// the car an opponent drives.
#include "app/race/race_ghost_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_fleet.h"
#include "tests/support/player_world.h"
#include "tests/support/ui_screen_test.h"

namespace {
namespace ghost_records {

// Builds small JSON tracks, one fixed stage and a few challenges, hands them to RaceGhostRecords
// and checks what it derives. The track holds the runs that can be borrowed, the stage holds
// target times and drivers, and the ghost and race numbers choose between them. A stretch factor
// is the wanted time divided by the borrowed run's time, and the same factor scales the
// checkpoints of the record. The inputs are named objects that outlive the records object, because
// it reads them in place.
constexpr const char* kReplay = R"([4,3,"AAAA"])";

// The replay goes in as a parsed JSON array, and the record built from it later carries it as text
// again. Without a car model the car_data key is left out altogether, as in the medal runs.
Json run(int time, const Json& checkpoints, const char* carModel = nullptr) {
  Json r = {{"time", time}, {"checkpoints", checkpoints}, {"replay", Json::parse(kReplay)}};
  if (carModel) r["car_data"] = {{"model", carModel}, {"paint", "default"}, {"rating", 2}};
  return r;
}

// A downloaded track: the author's record, its run of `authorRunTime`.
Json user_track(int authorTime, int authorRunTime = 0) {
  // A run time of 0 stands for a run without a time of its own; the author's time then becomes the
  // divisor, so a target of 9450 over 9000 gives 1.05.
  return {{"author_record", {{"time", authorTime}, {"ghost", run(authorRunTime, {3000, 6000}, "T1C2")}}}};
}

// A shipped track with medal runs and an author's record.
Json shipped_track(int gold, int silver, int bronze, int author, int authorRunTime) {
  Json track = user_track(author, authorRunTime);
  // The bronze run has one checkpoint and the author's has two, so the count tells which of them a
  // record borrowed.
  track["ghosts"] = {
      {"gold", run(gold, {4000, 6000})}, {"silver", run(silver, {4500})}, {"bronze", run(bronze, {5000})}};
  return track;
}

// The career knows no driver called nobody, so bronze has a target time but no driver. The allowed
// class decides which of a driver's cars the opponent gets.
const Json kStage = {{"car_class_allowed", "A"},
                     {"target_times",
                      {{"gold", {{"time", 9000}, {"driver", "aled"}}},
                       {"silver", {{"time", 9500}, {"driver", "hana"}}},
                       {"bronze", {{"time", 11000}, {"driver", "nobody"}}},
                       {"duel", {{"time", 8800}, {"driver", "ilse"}}}}}};

class RaceGhostRecordsTest : public UiScreenTest {
 protected:
  // Members are built before this body runs, so the world's services exist when the player is
  // installed.
  RaceGhostRecordsTest() {
    TDPlayer::installCurrentPlayerForTesting(world.services());
    TDFleet::resetFleetForTesting();
  }
  PlayerWorld world{loop};
  // An empty object means no challenge. It is a member so that it outlives the records objects of
  // a test.
  Json noChallenge = Json::object();
};

// The gold run of 8000 against 9000 would give 1.125 in a fame race, but without an author_record
// the factor stays 1.0 for each pair tried.
TEST_F(RaceGhostRecordsTest, WithoutAnAuthorRecordNoRunIsStretched) {
  const Json track = {{"ghosts", {{"gold", run(8000, {4000})}}}};
  const RaceGhostRecords records(track, kStage, noChallenge);
  for (int race : {1, 2, 3, 5, 6, 7, 8, 10}) {
    for (int ghost = 1; ghost <= 12; ++ghost) {
      EXPECT_DOUBLE_EQ(records.timeAdjust(ghost, race, nullptr, 9000), 1.0) << race << " " << ghost;
    }
  }
}

TEST_F(RaceGhostRecordsTest, TheStretchFollowsTheRaceTypeAndTheRunItBorrows) {
  struct Case {
    const char* what;
    Json track;
    int ghost, race, time;
    // Above 1 the ghost is slower than the run it borrows.
    double factor;
  };
  // The value of a speed challenge is not a time, so it must not be divided by a run's time.
  const Json speed = {{"type", "speed"}, {"value", 120}};
  // Under the bronze rule a target of 9500 is faster than the bronze run of 10000, and the
  // author's 9000 beat it too, so the author's run of 9200 is stretched instead. A test race
  // ignores the asked time and uses fixed factors for the medals. A zero author or target time
  // gives 1.0, which avoids a division by zero or a ghost without duration.
  const Case cases[] = {
      {"user track, author's run at its own time", user_track(9000), 1, 2, 0, 1.0},
      {"user track, a time asked for", user_track(9000), 1, 2, 9900, 1.1},
      {"fame race, gold 9000 against a gold run of 8000", shipped_track(8000, 8500, 10000, 9000, 9200), 2, 5,
       9000, 1.125},
      {"fame race, silver run", shipped_track(8000, 9000, 10000, 9000, 9200), 3, 5, 9900, 1.1},
      {"bronze rule: under bronze, author beat bronze", shipped_track(8000, 8500, 10000, 9000, 9200), 4, 5,
       9500, 9500.0 / 9200.0},
      {"bronze rule: at bronze, the bronze run", shipped_track(8000, 8500, 10000, 9000, 9200), 4, 5, 10000,
       1.0},
      {"bronze rule: a run without its own time takes the author's time",
       shipped_track(8000, 8500, 10000, 9000, 0), 4, 5, 9450, 1.05},
      {"fame race without medal runs stretches the author's time", user_track(9000), 2, 5, 9900, 1.1},
      {"rally stage, own best", shipped_track(8000, 8500, 10000, 9000, 9200), 6, 8, 9000, 1.0},
      {"test race, gold", user_track(9000), 2, 1, 0, 1.05},
      {"test race, silver", user_track(9000), 3, 1, 0, 1.1},
      {"test race, bronze", user_track(9000), 4, 1, 0, 1.25},
      {"test race, the author", user_track(9000), 1, 1, 0, 1.0},
      {"an author time of 0", user_track(0), 1, 2, 500, 1.0},
      {"a target time of 0", shipped_track(8000, 8500, 10000, 9000, 9200), 2, 5, 0, 1.0},
      {"a challenge without a gold run", user_track(9000), 12, 7, 0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RaceGhostRecords records(c.track, kStage, noChallenge);
    // The factor is a quotient such as 9900 / 9000, so it is compared with a small tolerance.
    EXPECT_NEAR(records.timeAdjust(c.ghost, c.race, nullptr, c.time), c.factor, 1e-9);
  }
  // The rules read the track, stage and challenge where they are.
  const Json shipped = shipped_track(8000, 8500, 10000, 9000, 9200);
  const Json user = user_track(9000);
  const RaceGhostRecords speedRecords(shipped, kStage, speed);
  EXPECT_DOUBLE_EQ(speedRecords.timeAdjust(12, 7, nullptr, 0), 1.0);
  // A time challenge brings its own target: 8800 over the gold run of 8000 gives 1.1, although the
  // time passed in is 0.
  const Json timed = {{"type", "time"}, {"value", 8800}};
  const RaceGhostRecords timedRecords(shipped, kStage, timed);
  EXPECT_DOUBLE_EQ(timedRecords.timeAdjust(12, 7, nullptr, 0), 1.1)
      << "the challenge's target over the gold run";
  EXPECT_DOUBLE_EQ(RaceGhostRecords(user, kStage, timed).timeAdjust(12, 7, nullptr, 0), 1.0)
      << "a challenge on a track without a gold run";
  const Json withReplay = {{"replay", kReplay}, {"time", 5000}};
  EXPECT_DOUBLE_EQ(RaceGhostRecords(user, kStage, noChallenge).timeAdjust(8, 5, &withReplay, 0), 1.0)
      << "a live run drives as recorded";
  // With no replay of its own the entry borrows the author's run, and its own time is the target:
  // 9900 / 9000 = 1.1.
  const Json withoutReplay = {{"time", 9900}};
  EXPECT_DOUBLE_EQ(RaceGhostRecords(user, kStage, noChallenge).timeAdjust(8, 5, &withoutReplay, 0), 1.1);
}

TEST_F(RaceGhostRecordsTest, ARecordFromTheTrackIsTheBorrowedRunStretched) {
  {
    SCOPED_TRACE("a user track's author run, unchanged");
    const Json track = user_track(9000, 9000);
    const Json record = RaceGhostRecords(track, kStage, noChallenge).recordFromTrackData(1, 2, 0);
    EXPECT_EQ(record["time"], 9000.0);
    EXPECT_EQ(record["checkpoints"], (Json{3000.0, 6000.0}));
    // The track's replay array comes back as the same compact text it was parsed from.
    EXPECT_EQ(record["replay"], kReplay);
    EXPECT_EQ(record["uploaded"], false);
    EXPECT_EQ(record["car_data"]["model"], "T1C2");
  }
  {
    SCOPED_TRACE("a fame race's gold target over the gold run");
    const Json track = shipped_track(8000, 8500, 10000, 9000, 9200);
    const Json record = RaceGhostRecords(track, kStage, noChallenge).recordFromTrackData(2, 5, 9000);
    // The gold run's first checkpoint of 4000 times 9000 / 8000 is 4500.
    EXPECT_EQ(record["checkpoints"][0], 4500.0);
    EXPECT_EQ(record["time"], 9000) << "the stage's official gold time";
    EXPECT_FALSE(record.contains("car_data"));
  }
  {
    SCOPED_TRACE("bronze rule picks the author's run under bronze");
    const Json track = shipped_track(8000, 8500, 10000, 9000, 9200);
    const RaceGhostRecords records(track, kStage, noChallenge);
    EXPECT_EQ(records.recordFromTrackData(4, 8, 9500)["checkpoints"].size(), 2u) << "the author's run";
    EXPECT_EQ(records.recordFromTrackData(4, 8, 10000)["checkpoints"], (Json{5000.0})) << "the bronze run";
    // The record takes the time asked for, not the stage's bronze target of 11000.
    EXPECT_EQ(records.recordFromTrackData(4, 8, 9500)["time"], 9500);
  }
  {
    SCOPED_TRACE("a speed challenge drives the bronze run as recorded");
    const Json speed = {{"type", "speed"}, {"value", 120}};
    const Json track = shipped_track(8000, 8500, 10000, 9000, 9200);
    // The speed challenge borrows bronze here, and the checkpoint stays at 5000 because the factor
    // is 1.0.
    const Json record = RaceGhostRecords(track, kStage, speed).recordFromTrackData(12, 7, 0);
    EXPECT_EQ(record["checkpoints"], (Json{5000.0}));
  }
  const Json empty = Json::object();
  // A track with nothing to borrow gives null rather than an empty record.
  EXPECT_TRUE(RaceGhostRecords(empty, kStage, noChallenge).recordFromTrackData(1, 2, 0).is_null());
}

TEST_F(RaceGhostRecordsTest, TargetTimesAndDriversComeFromTheStage) {
  const Json track = Json::object();
  const RaceGhostRecords records(track, kStage, noChallenge);
  // Ghost types 2, 3, 4 and 10 map to gold, silver, bronze and duel; a type without a target, such
  // as 6, gives 0.
  EXPECT_EQ(records.officialOpponentTime(2), 9000);
  EXPECT_EQ(records.officialOpponentTime(3), 9500);
  EXPECT_EQ(records.officialOpponentTime(4), 11000);
  EXPECT_EQ(records.officialOpponentTime(10), 8800);
  EXPECT_EQ(records.officialOpponentTime(6), 0);
  EXPECT_EQ(records.officialOpponentTime(12), 0) << "a challenge without a value";
  const Json speed = {{"type", "speed"}, {"value", 120}};
  EXPECT_EQ(RaceGhostRecords(track, kStage, speed).officialOpponentTime(12), 8800) << "the duel target";
  // The pointer is null for an unknown driver or a type without one, so it is checked before it is
  // read.
  ASSERT_NE(records.officialOpponent(2), nullptr);
  EXPECT_EQ((*records.officialOpponent(2))["first_name"], "Aled");
  EXPECT_EQ(records.officialOpponent(4), nullptr) << "a driver the career does not know";
  EXPECT_EQ(records.officialOpponent(1), nullptr);
}

TEST_F(RaceGhostRecordsTest, AnOpponentDrivesItsRecordedCarOrTheDefaultOne) {
  const Json track = Json::object();
  const RaceGhostRecords records(track, kStage, noChallenge);
  const Json& cars = TDFleet::fleet().cars();
  struct Case {
    const char* what;
    Json entry;
    int ghost, race;
    const char* model;
    const char* paint;
  };
  // Recorded car data counts only as a whole: an unknown model, or no paint or rating, discards
  // the rest, so T2C1 without paint becomes T1C1. With no car data, only the fame race cases look
  // up the stage's driver.
  const Case cases[] = {
      {"its recorded car",
       {{"car_data", {{"model", "T2C1"}, {"paint", "blue"}, {"rating", 4}}}},
       5,
       2,
       "T2C1",
       "blue"},
      {"no car data in a single race", Json::object(), 5, 2, "T1C1", "default"},
      {"a model the fleet lacks",
       {{"car_data", {{"model", "ZZ9"}, {"paint", "red"}, {"rating", 4}}}},
       5,
       2,
       "T1C1",
       "default"},
      {"no paint", {{"car_data", {{"model", "T2C1"}, {"rating", 4}}}}, 5, 2, "T1C1", "default"},
      {"no rating", {{"car_data", {{"model", "T2C1"}, {"paint", "blue"}}}}, 5, 2, "T1C1", "default"},
      {"the silver driver's car of the class", Json::object(), 3, 5, "T1C2", "works"},
      {"the duel driver's car of the class", Json::object(), 10, 5, "T1C3", "default"},
      {"the silver driver outside a fame race", Json::object(), 3, 2, "T1C1", "default"},
      {"a driver the career does not know", Json::object(), 4, 5, "T1C1", "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json look = records.carModelAndPaintOfEntry(c.entry, c.ghost, c.race);
    // Looking up an absent key in a const Json is undefined, so each expected model must be in the
    // fleet.
    EXPECT_EQ(look["car"], cars[c.model]);
    EXPECT_EQ(look["active_paint"], c.paint);
  }
  EXPECT_EQ(race_default_car_look()["rating"], cars["T1C1"]["rating"]);
}

}  // namespace ghost_records
}  // namespace
