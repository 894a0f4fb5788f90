// The career as a player meets it, headless: the first event's first two stages driven before the
// run through the profile's own rally operations, then home, the career (opened on the rally in
// progress), back to the seasons, the first season, the first event's screen and its CONTINUE into
// the garage, where the welcome funds buy the first car and its first upgrade step, and RACE; the
// stage that completes the rally driven to the finish by the reference driver; the rally's results
// and the rally completed view with its medal; the championships left for the career, which opens on
// the next event and announces it; the first event's screen with its medal. After a restart the
// saved profile holds the car, the upgrade step, the rally's result and the unlock, each once.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/race_picture.h"
#include "tests/support/player_world.h"
#include "tests/support/temp_dir.h"

namespace {
namespace career_e2e {

// In the 1280 x 720 frame of the default phone (667 x 375 points): home's CAREER; the status bar's
// back; the first card of the career's list (the first season, then its first event); the event
// screen's rally button; the garage's welcome "Continue", BUY CAR, the confirmations' "PURCHASE",
// UPGRADE, the first step's PURCHASE and RACE; the results' right button (END RALLY, the completed
// view's CONTINUE and the championships' CONTINUE lie under it); the alerts' SUPER!; home's trophy
// button.
constexpr int kCareerX = 130, kCareerY = 650;
constexpr int kBackX = 40, kBackY = 30;
constexpr int kFirstCardX = 210, kFirstCardY = 400;
constexpr int kRallyButtonX = 1083, kRallyButtonY = 657;
constexpr int kContinueX = 638, kContinueY = 645;
constexpr int kBuyCarX = 1065, kBuyCarY = 645;
constexpr int kPurchaseX = 850, kPurchaseY = 655;
constexpr int kUpgradeX = 672, kUpgradeY = 640;
constexpr int kStepPurchaseX = 1065, kStepPurchaseY = 525;
constexpr int kRaceButtonX = 1145, kRaceButtonY = 641;
constexpr int kResultsRightX = 1122, kResultsRightY = 656;
constexpr int kSuperX = 640, kSuperY = 645;
constexpr int kTrophiesX = 1054, kTrophiesY = 650;

Json tap(double at, int x, int y) { return {{"at", at}, {"type", "tap"}, {"x", x}, {"y", y}}; }
Json pad(double at, const char* type) { return {{"at", at}, {"type", type}}; }
Json press_a(double at) { return {{"at", at}, {"type", "pad_press"}, {"button", "a"}}; }
Json take_picture(double at, const std::string& file) {
  return {{"at", at}, {"type", "picture"}, {"file", file}};
}

// The first event's rally under way in a profile of the run's home, as the results screens leave it
// after two stages: its first two stages driven in their gold times through the profile's rally
// operations, the third in progress.
void seed_first_rally(const std::string& home) {
  ManualClockLoop loop;
  PlayerWorld world(loop, "", home);
  TDFleet::installFleetForTesting();
  TDPlayer& player = world.makePlayer();
  TDCareer::installCareerForTesting(CareerServices::ofCurrentPlayer(*world.settings, world.center));
  const std::vector<const Json*> stages = TDCareer::career().sortedStagesForEventKey("E1");
  ASSERT_EQ(stages.size(), 3u);
  player.startRallyEvent("E1");
  for (size_t i = 0; i < 2; ++i) {
    const std::string key = stages[i]->at("stage_key");
    player.startRallyStage(key);
    player.savePlayerTimeOnStageInProgress(key,
                                           stages[i]->at("target_times").at("gold").at("time").get<int>());
  }
  player.startRallyStage(stages[2]->at("stage_key"));
  loop.advance(0.0);
  world.settings->synchronize();
}

std::string tail_of(const std::string& log) { return log.substr(log.size() > 6000 ? log.size() - 6000 : 0); }

std::optional<Image> picture_at(const std::string& path) {
  return image_decode(utils_read_file(path), path.c_str());
}

bool gold(const Rgb& p) { return p.r > 200 && p.g > 140 && p.g < 215 && p.b < 90; }
bool light_blue(const Rgb& p) { return p.b > 200 && p.g > 150 && p.r < 120; }
bool pale_yellow(const Rgb& p) { return p.r > 190 && p.g > 175 && p.b > 70 && p.b < 130; }

TEST(CareerE2E, TheStageThatCompletesTheFirstRallyIsDrivenFromTheCareerAndItsMedalStays) {
  TempDir home("career_e2e");
  seed_first_rally(home.path());
  if (HasFatalFailure()) return;

  // Pictures of the way, next to the test's output where they stay to be looked at.
  const std::string results = "career_e2e_results.png";
  const std::string completed = "career_e2e_completed.png";
  const std::string announced = "career_e2e_announced.png";
  const std::string picture = "career_e2e_event.png";
  // Times count on the stepped clock (0.2 s a frame), so each step meets the same screen however
  // loaded the machine is: the career about 7 s in, the garage 17 s, the race's START 35 s, its
  // finish about 74 s, the rally's results from 80 s.
  const Json script = Json::array({
      tap(6, kCareerX, kCareerY),
      tap(8.5, kBackX, kBackY),
      tap(10.5, kFirstCardX, kFirstCardY),
      tap(12.5, kFirstCardX, kFirstCardY),
      tap(16, kRallyButtonX, kRallyButtonY),
      tap(21, kContinueX, kContinueY),
      tap(22.5, kBuyCarX, kBuyCarY),
      tap(24, kPurchaseX, kPurchaseY),
      tap(26, kUpgradeX, kUpgradeY),
      tap(28, kStepPurchaseX, kStepPurchaseY),
      tap(29.5, kPurchaseX, kPurchaseY),
      tap(31.5, kBackX, kBackY),  // closes the upgrade panel
      tap(33.5, kRaceButtonX, kRaceButtonY),
      pad(36.5, "pad_attach"),
      press_a(39.5),
      press_a(40),
      pad(40.5, "pad_driver"),
      take_picture(92, results),
      tap(95, kResultsRightX, kResultsRightY),  // END RALLY
      tap(101, kSuperX, kSuperY),               // the level-up's SUPER!
      take_picture(103, completed),
      tap(105, kResultsRightX, kResultsRightY),  // the completed view's CONTINUE
      tap(110, kResultsRightX, kResultsRightY),  // the championships' CONTINUE
      take_picture(116, announced),
      tap(117, kSuperX, kSuperY),  // the announcement's SUPER!
      tap(120, kFirstCardX, kFirstCardY),
  });
  const std::string scriptPath = home.path() + "/input.json";
  std::ofstream(scriptPath) << script.dump();
  const ProgramOutput run =
      run_headless_game("--frame-step 0.2 --frames 630 --setting iTorvandaControlType=0 --input-script '" +
                            scriptPath + "' --last-frame '" + picture + "'",
                        home.path());
  const std::string& log = run.printed;
  ASSERT_EQ(run.exit_code, 0) << tail_of(log);

  // The career opened on the rally in progress, the first event's screen before and after it, and
  // the career opened on the event its result unlocked, announcing it once.
  EXPECT_EQ(count_of(log, "career shown at E1"), 1u) << tail_of(log);
  EXPECT_EQ(count_of(log, "career event screen E1 shown"), 2u) << tail_of(log);
  EXPECT_EQ(count_of(log, "race finished: time"), 1u) << tail_of(log);
  // The stage's place is the reference driver's (about the middle of the field); the two gold stages
  // before it win the rally.
  EXPECT_EQ(count_of(log, "show rally post race: "), 1u) << tail_of(log);
  EXPECT_EQ(count_of(log, "rally completed: 1ST PLACE, race_medal_gold_big"), 1u) << tail_of(log);
  EXPECT_EQ(count_of(log, "career shown at E2"), 1u) << tail_of(log);
  EXPECT_EQ(count_of(log, "career announces E2"), 1u) << tail_of(log);

  // The rally's standings with the player first, in the blue of the player's row.
  std::optional<Image> frame = picture_at(results);
  ASSERT_TRUE(frame.has_value()) << "no picture at " << results;
  EXPECT_GT(race_picture_count(*frame, 0.13f, 0.48f, 0.21f, 0.53f, light_blue), 100) << "the player first";
  EXPECT_EQ(race_picture_count(*frame, 0.13f, 0.54f, 0.21f, 0.59f, light_blue), 0) << "no one else in blue";
  // The rally completed view's gold medal, right of its place.
  frame = picture_at(completed);
  ASSERT_TRUE(frame.has_value()) << "no picture at " << completed;
  EXPECT_GT(race_picture_count(*frame, 0.68f, 0.2f, 0.97f, 0.65f, gold), 20000) << "the gold medal";
  // The announcement: the next event's title on its yellow plate.
  frame = picture_at(announced);
  ASSERT_TRUE(frame.has_value()) << "no picture at " << announced;
  EXPECT_GT(race_picture_count(*frame, 0.22f, 0.57f, 0.78f, 0.68f, pale_yellow), 25000) << "the title plate";
  // The first event's screen with the rally's gold medal in its result badge.
  frame = picture_at(picture);
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  EXPECT_GT(race_picture_count(*frame, 0.7f, 0.0f, 1.0f, 0.5f, gold), 3000) << "the medal of the best result";

  // A restart loads the profile and keeps it: the car, its first step, the rally's result and the
  // next event's unlock, each once. Home's trophy button opens the achievements the game centre of
  // this machine kept from the rally.
  const std::string achievements = "career_e2e_achievements.png";
  const std::string trophiesPath = home.path() + "/trophies.json";
  std::ofstream(trophiesPath)
      << Json::array({tap(5, kTrophiesX, kTrophiesY), take_picture(9, achievements)}).dump();
  const ProgramOutput restart =
      run_headless_game("--frame-step 0.2 --frames 50 --input-script '" + trophiesPath + "'", home.path());
  ASSERT_EQ(restart.exit_code, 0) << tail_of(restart.printed);
  EXPECT_EQ(count_of(restart.printed, "home shown"), 1u) << tail_of(restart.printed);
  const size_t shown = restart.printed.find("achievements shown: COMPLETED ");
  ASSERT_NE(shown, std::string::npos) << tail_of(restart.printed);
  EXPECT_EQ(restart.printed.find("achievements shown: COMPLETED 0 /"), std::string::npos)
      << "the rally's achievements are kept: " << restart.printed.substr(shown, 60);
  Json record = saved_profile(home.path());
  ASSERT_TRUE(record.is_object()) << "no saved profile";
  const std::string dump = record.dump();
  Json& garage = record["kGameStateGarage"];
  ASSERT_TRUE(garage.is_object()) << dump;
  ASSERT_EQ(garage.size(), 1u) << dump;
  const std::string car = garage.begin().key();
  EXPECT_EQ(record.value("kGameStateActiveCar", ""), car) << dump;
  Json& groups = garage[car]["upgrade_groups"];
  ASSERT_TRUE(groups.is_array()) << dump;
  ASSERT_FALSE(groups.empty()) << dump;
  EXPECT_TRUE(groups[0].contains("purchase")) << "the first step bought";
  for (size_t i = 1; i < groups.size(); ++i) EXPECT_FALSE(groups[i].contains("purchase")) << dump;
  Json& career = record["kGameStateCareer"];
  EXPECT_FALSE(career.contains("kGameRallyEventInProgress")) << dump;
  Json& rallies = career["events"]["E1"]["completed"];
  ASSERT_TRUE(rallies.is_array()) << dump;
  ASSERT_EQ(rallies.size(), 1u) << dump;
  EXPECT_EQ(rallies[0].value("position", -1), 0) << dump;
  EXPECT_EQ(rallies[0].value("rewards_claimed", false), true) << dump;
  Json& stageRecords = career["records"];
  ASSERT_TRUE(stageRecords.is_object()) << dump;
  ASSERT_EQ(stageRecords.size(), 1u) << "only the driven stage";
  EXPECT_EQ(stageRecords.value("E1S3", Json())[0], career["events"]["E1"]["times"]["player"]["E1S3"]) << dump;
  Json& unlocks = career["evlock"];
  ASSERT_TRUE(unlocks.is_object()) << dump;
  EXPECT_EQ(unlocks.size(), 1u) << dump;
  EXPECT_TRUE(unlocks.contains("E2")) << dump;
}

}  // namespace career_e2e
}  // namespace
