// `dustrek --headless --race` driven to its finish: the scripted controller starts the race and the
// reference driver drives it on a clock stepped 0.2 s a frame; the results show the player's row
// with "PB!" and the local records table of the kept data folder holds the run, not uploaded.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/e2e/headless_game.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace {
namespace race_finish {

constexpr const char* kDrive = R"([
  {"at": 0.5, "type": "pad_attach"},
  {"at": 1.0, "type": "pad_press", "button": "a"},
  {"at": 1.5, "type": "pad_press", "button": "a"},
  {"at": 2.0, "type": "pad_driver"}
])";

// The mean of one channel over a box given in fractions of the picture.
int mean_channel(const Image& image, int channel, float x0, float y0, float x1, float y1) {
  long sum = 0, count = 0;
  for (int y = static_cast<int>(y0 * static_cast<float>(image.height));
       y < static_cast<int>(y1 * static_cast<float>(image.height)); ++y) {
    for (int x = static_cast<int>(x0 * static_cast<float>(image.width));
         x < static_cast<int>(x1 * static_cast<float>(image.width)); ++x) {
      sum += image.pixels.data[(static_cast<size_t>(y) * image.width + x) * 4 + channel];
      ++count;
    }
  }
  return count ? static_cast<int>(sum / count) : 0;
}

TEST(RaceFinish, TheDrivenRaceEndsOnItsResultsAndItsRecordIsKeptUnsent) {
  TempDir home("race_finish_e2e");
  const std::string script = home.path() + "/drive.json";
  std::ofstream(script) << kDrive;
  // Next to the test's output, where it stays to be looked at.
  const std::string picture = "race_finish_results.png";
  const ProgramOutput run = run_headless_game(
      "--race --frame-step 0.2 --frames 142 --setting iTorvandaControlType=0 --input-script '" +
          script + "' --last-frame '" + picture + "'",
      home.path());
  ASSERT_EQ(run.exit_code, 0) << run.printed.substr(run.printed.size() > 4000 ? run.printed.size() - 4000
                                                                              : 0);
  ASSERT_NE(run.printed.find("race finished: time "), std::string::npos) << "the race was not finished";
  EXPECT_NE(run.printed.find("did beat record"), std::string::npos);

  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  // QUIT in grey on the left and RESTART in blue on the right along the bottom, over the darkened race.
  const int quitRed = mean_channel(*frame, 0, 0.26f, 0.86f, 0.46f, 0.95f);
  EXPECT_GT(quitRed, 150) << "the light grey QUIT button";
  EXPECT_NEAR(quitRed, mean_channel(*frame, 2, 0.26f, 0.86f, 0.46f, 0.95f), 25) << "grey";
  EXPECT_GT(mean_channel(*frame, 2, 0.53f, 0.86f, 0.75f, 0.95f),
            mean_channel(*frame, 0, 0.53f, 0.86f, 0.75f, 0.95f) + 50)
      << "the blue RESTART button";
  // The white RESULTS stands out of the darkened race; under it the player's row: its place in the
  // player's blue and "PB!" in yellow right of it.
  EXPECT_GT(mean_channel(*frame, 0, 0.40f, 0.13f, 0.60f, 0.20f),
            mean_channel(*frame, 0, 0.40f, 0.40f, 0.60f, 0.47f) + 30)
      << "the RESULTS caption";
  EXPECT_GT(mean_channel(*frame, 2, 0.185f, 0.27f, 0.225f, 0.33f),
            mean_channel(*frame, 0, 0.185f, 0.27f, 0.225f, 0.33f) + 80)
      << "the player's place";
  EXPECT_GT(mean_channel(*frame, 0, 0.82f, 0.27f, 0.87f, 0.33f),
            mean_channel(*frame, 2, 0.82f, 0.27f, 0.87f, 0.33f) + 60)
      << "PB!";

  SqliteFile database(home.path() + "/data/dustrek/db.sqlite3");
  const auto rows = database.rows("SELECT time, reversed, uploaded FROM local_records");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(std::stoi(rows[0][0]), 1000) << "a time in hundredths";
  EXPECT_EQ(rows[0][1], "1");
  EXPECT_EQ(rows[0][2], "0");
}

}  // namespace race_finish
}  // namespace
