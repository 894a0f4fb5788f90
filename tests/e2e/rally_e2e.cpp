// The first rally of the career as the game runs it headless: home's career start, the garage's
// welcome funds and first car, then each stage started from its pre-race view and driven by the
// reference driver; each stage ends on the rally stage results, NEXT STAGE starts the next, END RALLY
// on the last opens the rally completed view, whose rewards are credited, and CONTINUE leaves for the
// season's championships. The saved profile holds the rally finished with its rewards claimed.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/e2e/headless_game.h"
#include "tests/support/temp_dir.h"

namespace {
namespace rally_e2e {

// In the 1280 x 720 frame of the default phone: the career-start panel, the garage's welcome
// "Continue", BUY CAR, "PURCHASE" and RACE (as the career start e2e); then NEXT STAGE (END RALLY,
// and CONTINUE of the completed view lie under the same point) and the level-up alert's SUPER!.
constexpr int kCareerStartX = 325, kCareerStartY = 495;
constexpr int kContinueX = 638, kContinueY = 645;
constexpr int kBuyCarX = 1065, kBuyCarY = 645;
constexpr int kPurchaseX = 850, kPurchaseY = 655;
constexpr int kRaceButtonX = 1145, kRaceButtonY = 641;
constexpr int kNextX = 1122, kNextY = 656;
constexpr int kSuperX = 640, kSuperY = 652;

TEST(RallyE2E, TheFirstRallyIsDrivenStageByStageThroughBothResultsViewsAndClaimed) {
  TempDir home("rally_e2e");
  // Times count on the stepped clock (0.2 s a frame, as the walks step it). After the first stage has
  // begun, the results' buttons, the pre-race view's START (the controller's A) and the level-up's
  // SUPER! are pressed in turn every 4.5 s: a press that meets another screen (the race under way)
  // does nothing lasting.
  Json script = Json::array({
      {{"at", 6.0}, {"type", "tap"}, {"x", kCareerStartX}, {"y", kCareerStartY}},
      {{"at", 11.0}, {"type", "tap"}, {"x", kContinueX}, {"y", kContinueY}},
      {{"at", 12.5}, {"type", "tap"}, {"x", kBuyCarX}, {"y", kBuyCarY}},
      {{"at", 14.0}, {"type", "tap"}, {"x", kPurchaseX}, {"y", kPurchaseY}},
      {{"at", 16.0}, {"type", "tap"}, {"x", kRaceButtonX}, {"y", kRaceButtonY}},
      {{"at", 19.0}, {"type", "pad_attach"}},
      {{"at", 21.0}, {"type", "pad_press"}, {"button", "a"}},
      {{"at", 21.5}, {"type", "pad_press"}, {"button", "a"}},
      {{"at", 22.0}, {"type", "pad_driver"}},
  });
  for (double at = 80; at < 330; at += 4.5) {
    script.push_back({{"at", at}, {"type", "tap"}, {"x", kNextX}, {"y", kNextY}});
    script.push_back({{"at", at + 1.5}, {"type", "pad_press"}, {"button", "a"}});
    script.push_back({{"at", at + 3.0}, {"type", "tap"}, {"x", kSuperX}, {"y", kSuperY}});
  }
  const std::string scriptPath = home.path() + "/input.json";
  std::ofstream(scriptPath) << script.dump();
  const std::string picture = "rally_e2e_last.png";

  const ProgramOutput run =
      run_headless_game("--frame-step 0.2 --frames 1700 --setting iTorvandaControlType=0 --input-script '" +
                            scriptPath + "' --last-frame '" + picture + "'",
                        home.path());
  const std::string& log = run.printed;
  ASSERT_EQ(run.exit_code, 0) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_EQ(count_of(log, "race finished: time"), 3u) << "three stages driven";
  EXPECT_EQ(count_of(log, "show rally post race"), 3u) << "each on its results";

  const Json record = saved_profile(home.path());
  ASSERT_TRUE(record.is_object()) << "no saved profile";
  const Json& career = record["kGameStateCareer"];
  EXPECT_FALSE(career.contains("kGameRallyEventInProgress")) << career.dump();
  const Json& completed = career["events"]["E1"]["completed"];
  ASSERT_TRUE(completed.is_array()) << career.dump();
  ASSERT_EQ(completed.size(), 1u) << "recorded once";
  EXPECT_EQ(completed[0]["rewards_claimed"], true);
  EXPECT_GT(record.value("kGameStateFame", 0), 0) << "the rally's experience";
}

}  // namespace rally_e2e
}  // namespace
