// The career's generated opponents and times, and its texts for locks and championships.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/player/td_career.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/log_capture.h"
#include "tests/support/rally_career.h"
#include "tests/support/temp_dir.h"

namespace {

// Lets a test build the career it needs, with chosen random draws and table size. The services
// keep pointers to settings_ and center_ and a lambda using this, so career_ is declared last and
// destroyed first. The settings in turn need the folder and the run loop declared before them.
class CareerDrawTest : public ::testing::Test {
 protected:
  // A career over `opponents` drivers whose coin flips and draws come from `random`.
  TDCareer& career(std::function<uint32_t()> random, int opponents = 9) {
    // The career goes before the bundle it was built over. References from an earlier call are
    // dead from here on, so a test must use the newly returned one.
    career_.reset();
    bundle_.reset();  // its end restores the bundle variable
    // Built only after the old bundle is gone. Assigning directly would create the new one first,
    // and the old one's end would then undo the variable the new one had just set.
    bundle_ = std::make_unique<RallyCareerBundle>(opponents);
    CareerServices services;
    // Reads unlocked_ at the time of the call, so a test can open an event after the career
    // exists.
    services.isEventUnlocked = [this](const std::string& key) { return unlocked_.count(key) > 0; };
    services.getMedalForStageKey = [](const std::string&) { return 0; };
    services.rallyBestPoints = [](const std::string&) { return std::optional<int>(); };
    services.settings = &settings_;
    services.center = &center_;
    services.random = std::move(random);
    career_ = std::make_unique<TDCareer>(services);
    return *career_;
  }

  // The least a stage needs for drawing times: its event, which decides the season, and the gold
  // time.
  static Json stage(const char* eventKey, int gold) {
    return {{"event_key", eventKey}, {"target_times", {{"gold", {{"time", gold}}}}}};
  }

  std::set<std::string> unlocked_;
  NotificationCenter center_;
  RunLoop loop_;
  TempDir settingsFolder_{"career_draw_"};
  UserDefaults settings_{settingsFolder_.path() + "/settings.json", loop_};
  std::unique_ptr<RallyCareerBundle> bundle_;
  std::unique_ptr<TDCareer> career_;
};

// A championship entry of the season with required place `place` and a briefing.
Json championship(int seasonIndex, int place) {
  // The additional braces around the value make objectives an array with one object, which is the
  // shape the mission reader expects.
  return {{"type", "CH"},
          {"season_index", seasonIndex},
          {"missions", {{"M1", {{"objectives", {{{"value", place}}}}, {"message", "Brief."}}}}}};
}

}  // namespace

// Each time builds on the one before it. For E1 the step is (14489 - 10500) / 7 = 569 and the
// jitter 569 / 7 = 81, so the first time is 10500 + 569 + 81 = 11150. From the fourth slot a
// factor applies to the running time: (12450 + 650) x 1.03 = 13493. Fractions are dropped. E9 has
// no factors, so its times rise evenly by 371 + 53 = 424.
TEST_F(CareerDrawTest, StageTimesFollowTheSeasonsPaceAndSlotFactors) {
  const struct {
    const char* event;  // seasons 0 to 3 of the fixture
    std::vector<int> times;
  } cases[] = {
      {"E1", {11150, 11800, 12450, 13493, 14850, 16895, 20176}},  // from 10500 to 14489
      {"E6", {10880, 11460, 12040, 12620, 13464, 14746, 16705}},
      {"E8", {10631, 11162, 11693, 12224, 12882, 13815, 14919}},
      {"E9", {10424, 10848, 11272, 11696, 12120, 12544, 12968}},  // to 12600: step 371, jitter 53
  };
  // A draw of 0 adds a single jitter in every slot, which keeps the expected times fixed.
  TDCareer& c = career(test_random_sequence({0}));
  for (const auto& row : cases) {
    SCOPED_TRACE(row.event);
    EXPECT_EQ(c.generateTimesForStage(stage(row.event, 10000), 7), Json(row.times));
  }
  // The field follows the gold time alone: the stage's silver and bronze are set from it.
  Json withMedals = stage("E9", 10000);
  withMedals["target_times"]["bronze"]["time"] = 20000;
  EXPECT_EQ(c.generateTimesForStage(withMedals, 7), Json(cases[3].times));
}

TEST_F(CareerDrawTest, EachSlotAddsStepAndOneOrTwoJitters) {
  // An odd draw adds two jitters and an even one adds one: 371 + 2 x 53 = 477 against 371 + 53 =
  // 424. E9 is used because no slot factor distorts its gaps.
  TDCareer& c = career(test_random_sequence({1, 0, 3, 2, 7, 4, 5}));
  Json times = c.generateTimesForStage(stage("E9", 10000), 7);
  std::vector<int> gaps;
  int previous = 10000;
  for (const Json& time : times) {
    gaps.push_back(time.get<int>() - previous);
    previous = time.get<int>();
  }
  EXPECT_EQ(gaps, (std::vector<int>{477, 424, 477, 424, 477, 424, 477}));

  // Season 0 in the exact jitter: step 569 and jitter 81 before the first factor.
  Json early = career(test_random_sequence({1})).generateTimesForStage(stage("E1", 10000), 7);
  EXPECT_EQ(early[0], 10500 + 569 + 2 * 81);
}

TEST_F(CareerDrawTest, NoSlotOrOneSlot) {
  TDCareer& c = career(test_random_sequence({0}));
  EXPECT_EQ(c.generateTimesForStage(stage("E9", 10000), 0), Json::array());
  // Step and jitter are both divided by the number of slots, so a single slot gets 2600 for each:
  // 10000 + 2600 + 2600 = 15200. The odd draw below adds another 2600.
  EXPECT_EQ(c.generateTimesForStage(stage("E9", 10000), 1), Json::array({15200}));
  TDCareer& odd = career(test_random_sequence({1}));
  EXPECT_EQ(odd.generateTimesForStage(stage("E9", 10000), 1), Json::array({17800}));
  // Without target times the gold counts as 0, and every slot follows as 0 instead of failing.
  EXPECT_EQ(odd.generateTimesForStage(Json::object(), 3), Json::array({0, 0, 0}));

  Json none = odd.generateTimesForEvent("E1", 0);
  EXPECT_EQ(none["opponents"], Json::array());
  EXPECT_EQ(none["total"], Json::array());
  // The stages keep their keys and hold empty lists, so a reader can still look each of them up.
  for (const auto& [key, times] : none["stage_times"].items()) EXPECT_EQ(times, Json::array()) << key;
}

TEST_F(CareerDrawTest, EventTimesGiveEachSlotItsOwnDifferentOpponentAndTotal) {
  // Repeated draws of the same key, and the index of the last key, which is never offered.
  TDCareer& c = career(test_random_sequence({0, 0, 8, 1, 1, 2, 3, 17, 4, 5, 6, 7, 9, 11}));
  Json times = c.generateTimesForEvent("E1", 7);
  std::set<std::string> keys;
  for (const Json& key : times["opponents"]) keys.insert(key.get<std::string>());
  EXPECT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys.count("drv9"), 0u);  // the last of the table
  ASSERT_EQ(times["stage_times"].size(), 4u);
  for (int slot = 0; slot < 7; ++slot) {
    int sum = 0;
    // A slot number means the same driver in opponents, in total and in every stage's list, so the
    // total is the sum of that slot over the four stages.
    for (const auto& [key, list] : times["stage_times"].items()) sum += list[slot].get<int>();
    EXPECT_EQ(times["total"][slot], sum);
  }
  EXPECT_EQ(c.opponentForKey("drv3")->at("name"), "Driver 3");
  EXPECT_EQ(c.opponentForKey("nobody"), nullptr);
}

// The last key is held back, so a table of three offers two drivers. A table of one still gives
// its only driver, as the field would otherwise be empty.
TEST_F(CareerDrawTest, ATableTooShortForTheFieldGivesWhatItHas) {
  const struct {
    int table;
    int asked;
    std::set<std::string> drawn;
  } cases[] = {
      {1, 1, {"drv1"}},
      {1, 7, {"drv1"}},
      {3, 7, {"drv1", "drv2"}},
      {3, 2, {"drv1", "drv2"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(testing::Message() << row.table << " for " << row.asked);
    // A new capture for each row, so a warning from an earlier row can't count for this one.
    LogCapture log;
    TDCareer& c = career(test_random_sequence({0, 1, 2, 3}), row.table);
    std::vector<std::string> keys = c.generateOpponents(row.asked);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), row.drawn);
    // The same size as the set means that no driver was drawn twice.
    EXPECT_EQ(keys.size(), row.drawn.size());
    // The warning is expected exactly when fewer were drawn than asked: for 1 of 7 and 2 of 7, but
    // not for 2 of 2.
    EXPECT_EQ(log.contains("opponents can be drawn"), static_cast<int>(row.drawn.size()) < row.asked);
  }
  TDCareer& c = career(test_random_sequence({0, 1}), 3);
  Json times = c.generateTimesForEvent("E1", 7);
  // Times are cut to the drivers found, so no slot is left with a time and no opponent.
  EXPECT_EQ(times["total"].size(), 2u);
  EXPECT_EQ(times["stage_times"]["E1S1"].size(), 2u);
}

TEST_F(CareerDrawTest, MedalTimesPassUnchanged) {
  for (const char* medal : {"gold", "silver", "bronze", "other"})
    EXPECT_EQ(TDCareer::calculateMedalTime(6123, medal), 6123) << medal;
}

// Positions count from 0 and the required place from 1, so position 2 meets place 3 and position 3
// just misses it. Before the race the mission's own message comes first. Season 3 with place 1
// uses the world champion lines. Places of 1 or less read as "1st", without "or better".
TEST_F(CareerDrawTest, ChampionshipTexts) {
  const std::string w = "Will you win and become the world champion?";
  // The first lead is used once the race is completed and the second while it is still running.
  // Completed races that qualify drop the lead and only congratulate.
  const std::string lead3 = "You'd have to be 3rd or better to qualify for the next season.";
  const std::string race3 = "We need to finish 3rd or better to qualify for the next season.";
  const struct {
    int season;
    int place;
    bool inRace;
    int position;
    bool completed;
    std::string text;
  } cases[] = {
      {3, 1, false, 0, false, "Brief. " + w},
      {3, 1, true, 5, true, w + " It doesn't seem that way."},
      {3, 1, true, 4, false, w + " Hurry up mate, this doesn't look good."},
      {3, 1, true, 3, true, w + " You're close, let's try again!"},
      {3, 1, true, 2, false, w + " Well you might have some chance."},
      {3, 1, true, 1, true, w + " If you try one more time, you'll make it!"},
      {3, 1, true, 1, false, w + " You are so close, just one more step!"},
      {3, 1, true, 0, true, "Awesome, you've done it mate! Let's celebrate!"},
      {3, 1, true, 0, false, w + " I know a winner when I see one!"},
      {3, 3, true, -1, false, race3 + " It looks good from where I'm standing..."},  // falls through
      {0, 3, false, 0, false, "Brief. You must finish 3rd or better to qualify for the next season!"},
      {1, 2, false, 0, false, "Brief. You must finish 2nd or better to qualify for the next season!"},
      {2, 5, false, 0, false, "Brief. You must finish 5th or better to qualify for the next season!"},
      {0, 1, false, 0, false, "Brief. You must finish 1st to qualify for the next season!"},
      {0, 0, false, 0, false, "Brief. You must finish 1st to qualify for the next season!"},
      {0, -2, false, 0, false, "Brief. You must finish 1st to qualify for the next season!"},
      {0, 3, true, 5, true, lead3 + " We've lost this one. Let's try again."},
      {0, 3, true, 6, false, race3 + " Hurry up, we're losing bigtime here."},
      {0, 3, true, 4, true, lead3 + " Come on, I bet you can do better!"},
      {0, 3, true, 4, false, race3 + " Come on, I bet you can do better!"},
      {0, 3, true, 3, true, lead3 + " Let's try again, you can do it!"},
      {0, 3, true, 3, false, race3 + " Hurry up, you're not too far behind!"},
      {0, 3, true, 2, true, "Good enough! You have just qualified. Congrats!"},
      {0, 3, true, 2, false, race3 + " You're doing fine, just be cautious!"},
      {0, 3, true, 0, true, "That's even better than I expected! You have safely qualified. Congrats!"},
      {0, 3, true, 1, false, race3 + " It looks good from where I'm standing..."},
  };
  TDCareer& c = career(test_random_sequence({0}));
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(c.textForChampionshipMission(championship(row.season, row.place), row.inRace, row.position,
                                           row.completed),
              row.text);
  }
}

TEST_F(CareerDrawTest, LockTexts) {
  TDCareer& c = career(test_random_sequence({0}));
  // Belongs to the career, so it stays usable only as long as no other career is created in this
  // test.
  const Json& events = c.events();
  const struct {
    const char* event;
    // Chooses between the text for the locked event and the one shown at the event itself, so most
    // events are asked both ways.
    bool selfName;
    const char* text;
  } cases[] = {
      {"E5", false, "Complete previous season championships to qualify."},
      {"E5", true, "You are not yet qualified for the championships"},
      {"E3", false, "Complete rally Event E3 to unlock this event"},  // after the duel E2
      {"E3", true, "Beat duel opponent here to unlock next event"},
      {"E4", false, "Beat time trial on all stages Event E4 to unlock this event"},  // after E3
      {"E4", true, "Beat time trial here to unlock next event"},
      {"E2", false, "Complete Event E2 to unlock this event"},  // after the rally E1
      {"E2", true, "Get bronze here to unlock next event"},
      {"E1", false, "Complete Event E1 to unlock this event"},  // unlocked from nothing
  };
  for (const auto& row : cases)
    EXPECT_EQ(c.requirementMessageForEvent(events[row.event], row.selfName), row.text) << row.event;

  // The first season has nothing before it, so there is no text at all, which differs from an
  // empty one.
  EXPECT_EQ(c.requirementMessageForSeason(0), std::nullopt);
  EXPECT_EQ(c.requirementMessageForSeason(1),
            "Season Two season will unlock after you complete Season One season championships. First, you "
            "need to qualify for it though!");
  // Opening E5, the championship of the first season, changes the advice from qualifying for it to
  // finishing in its top three.
  unlocked_ = {"E5"};
  EXPECT_EQ(c.requirementMessageForSeason(1),
            "You must finish in TOP 3 in Season One season championships to qualify for Season Two season.");
}

TEST(CareerChampionship, SuccessNeedsAPlaceAboveTheRequiredOne) {
  Json third = championship(0, 3);
  EXPECT_EQ(TDCareer::championshipObjectivePosition(third), 3);
  // For place 3 the positions 0, 1 and 2 succeed, while 3, the fourth place, is the first to fail.
  for (int position = -1; position <= 5; ++position)
    EXPECT_EQ(TDCareer::championshipSuccessStatus(third, position), position < 3) << position;
}
