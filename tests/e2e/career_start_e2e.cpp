// A new player's way into the career, as the game runs it headless: the splash runs out, home offers
// the career's start, a tap on that panel opens the garage, where the player takes the welcome funds,
// buys the first car of the event's class and races it: its RACE button opens the first stage's
// race, whose first frames are drawn with the cover gone; the rally of the first event is then in
// progress.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "platform/foundation/json_fwd.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/race_picture.h"
#include "tests/support/temp_dir.h"

namespace {
namespace career_start {

// In the 1280 x 720 frame of the default phone (667 x 375 points): the middle of the career-start
// panel (about 12 to 327 x 208 to 307 points); in the garage the welcome alert's "Continue" at the
// bottom middle, BUY CAR at the bottom right, the confirmation's "PURCHASE" right of the middle and
// the owned car's RACE.
constexpr int kCareerStartX = 325;
constexpr int kCareerStartY = 495;
constexpr int kContinueX = 638, kContinueY = 645;
constexpr int kBuyCarX = 1065, kBuyCarY = 645;
constexpr int kPurchaseX = 850, kPurchaseY = 655;
constexpr int kRaceButtonX = 1145, kRaceButtonY = 641;

// The profile's saved career, from the settings store the run left.
Json saved_career(const std::string& configHome) {
  std::ifstream file(configHome + "/dustrek/settings.json");
  const Json settings = Json::parse(file, nullptr, false);
  if (!settings.is_object() || !settings.contains("sgs") || !settings["sgs"].is_string()) return nullptr;
  const Json record = Json::parse(settings["sgs"].get<std::string>(), nullptr, false);
  return record.is_object() ? record.value("kGameStateCareer", Json()) : Json();
}

TEST(CareerStart, HomesCareerStartPanelLeadsThroughTheGarageIntoTheFirstStagesRace) {
  TempDir home("career_start_e2e");
  // Times count from the first frame on the stepped clock (a frame is 1/30 s however long it takes
  // to draw), so the taps meet the same screens on a loaded machine; home comes about 3 s in.
  const Json script = Json::array({
      {{"at", 6.0}, {"type", "tap"}, {"x", kCareerStartX}, {"y", kCareerStartY}},
      {{"at", 11.0}, {"type", "tap"}, {"x", kContinueX}, {"y", kContinueY}},
      {{"at", 12.5}, {"type", "tap"}, {"x", kBuyCarX}, {"y", kBuyCarY}},
      {{"at", 14.0}, {"type", "tap"}, {"x", kPurchaseX}, {"y", kPurchaseY}},
      {{"at", 16.0}, {"type", "tap"}, {"x", kRaceButtonX}, {"y", kRaceButtonY}},
  });
  const std::string script_path = home.path() + "/input.json";
  std::ofstream(script_path) << script.dump();
  // Next to the test's output, where it stays to be looked at.
  const std::string picture = "career_start_race.png";

  const ProgramOutput run = run_headless_game("--frame-step 0.0333333 --frames 690 --input-script '" +
                                                  script_path + "' --last-frame '" + picture + "'",
                                              home.path());
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  const std::string& log = run.printed;
  // Home, then the garage (gone before the race is made), then the race prepared.
  const size_t home_shown = log.find("home shown");
  const size_t garage_gone = log.find("garage dealloc");
  const size_t prepared = log.find("RACE_PREPARE");
  ASSERT_NE(home_shown, std::string::npos) << log;
  ASSERT_NE(garage_gone, std::string::npos) << "the panel did not open the garage, or RACE was not tapped\n"
                                            << log;
  ASSERT_NE(prepared, std::string::npos) << log;
  EXPECT_LT(home_shown, garage_gone) << log;
  EXPECT_LT(garage_gone, prepared) << log;
  EXPECT_EQ(log.find("race: the track cannot be raced"), std::string::npos) << log;

  // The race of the first event's rally.
  const Json career = saved_career(home.path() + "/config");
  ASSERT_TRUE(career.is_object()) << "no saved profile";
  EXPECT_EQ(career.value("kGameRallyEventInProgress", ""), "E1") << career.dump();

  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  EXPECT_GT(race_picture_colours(*frame), 200) << "the race's scene, not the cover, home or the garage";
}

}  // namespace career_start
}  // namespace
