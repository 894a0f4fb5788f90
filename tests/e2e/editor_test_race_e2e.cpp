// `dustrek --editor` test-racing its track as a player would: T saves the track and asks for the
// garage, where a new player takes the welcome funds, buys the first car and races it; each screen
// comes only after the one before has gone, and the race's first frames show its pre-race view over
// the still race with the cover gone.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "platform/foundation/json_fwd.h"
#include "tests/e2e/race_picture.h"
#include "tests/support/program_output.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

// The garage in the 1280 x 720 window the program opens (the phone's 667 x 375 points stretched over
// it): a new player's welcome alert ("Continue" at the bottom middle), the first car's BUY CAR at the
// bottom right, the confirmation's "PURCHASE" right of the middle, then the owned car's RACE.
constexpr int kContinueX = 638, kContinueY = 645;
constexpr int kBuyCarX = 1065, kBuyCarY = 645;
constexpr int kPurchaseX = 850, kPurchaseY = 655;
constexpr int kRaceButtonX = 1145, kRaceButtonY = 641;

TEST(EditorTestRace, TheEditorsTrackIsRacedThroughTheGarageOneScreenAfterTheOther) {
  TempDir home("editor_test_race_e2e");
  const Json script = Json::array({
      // Times count from the editor showing its track, on the stepped clock (a frame is 1/30 s
      // however long it takes to draw), so each tap meets the same screen on a loaded machine.
      {{"at", 0.5}, {"type", "key"}, {"key", "T"}},
      // When the garage and its welcome are up.
      {{"at", 8.0}, {"type", "tap"}, {"x", kContinueX}, {"y", kContinueY}},
      {{"at", 9.5}, {"type", "tap"}, {"x", kBuyCarX}, {"y", kBuyCarY}},
      {{"at", 11.0}, {"type", "tap"}, {"x", kPurchaseX}, {"y", kPurchaseY}},
      {{"at", 13.0}, {"type", "tap"}, {"x", kRaceButtonX}, {"y", kRaceButtonY}},
  });
  const std::string script_path = home.path() + "/input.json";
  std::ofstream(script_path) << script.dump();
  // Next to the test's output, where it stays to be looked at.
  const std::string picture = "editor_test_race.png";

  ProgramOutput run;
  {
    ScopedEnv config("XDG_CONFIG_HOME", home.path() + "/config");
    ScopedEnv data("XDG_DATA_HOME", home.path() + "/data");
    ScopedEnv cache("XDG_CACHE_HOME", home.path() + "/cache");
    ScopedEnv asan("ASAN_OPTIONS", "detect_leaks=0");
    run = program_output(std::string(DUSTREK_PROGRAM) +
                         " --editor --frame-step 0.0333333 --frames 600 --input-script '" + script_path +
                         "' --last-frame '" + picture + "' 2>&1");
  }
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  const std::string& log = run.printed;
  // The editor goes before the garage is made, the garage before the race.
  const size_t editor_gone = log.find("editor dealloc");
  const size_t garage_gone = log.find("garage dealloc");
  const size_t raced = log.find("load track from database: title:");
  const size_t prepared = log.find("RACE_PREPARE");
  ASSERT_NE(editor_gone, std::string::npos) << log;
  ASSERT_NE(garage_gone, std::string::npos) << log;
  ASSERT_NE(raced, std::string::npos) << log;
  ASSERT_NE(prepared, std::string::npos) << log;
  EXPECT_LT(editor_gone, garage_gone) << log;
  EXPECT_LT(garage_gone, raced) << log;
  EXPECT_EQ(log.find("closing the editor"), std::string::npos) << "the test race does not end the run\n"
                                                               << log;

  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  EXPECT_GT(race_picture_colours(*frame), 200) << "the race's scene, not the cover or the garage";
  // The test race waits on its pre-race view: the blue START NOW at the top right, under its title.
  const Rgb start = race_picture_at(*frame, 0.86f, 0.285f);
  EXPECT_GT(start.b, start.r + 40) << "START NOW";
  EXPECT_GT(start.b, start.g + 40) << "START NOW";
}

}  // namespace
