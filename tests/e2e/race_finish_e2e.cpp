// `dustrek --headless --race` driven to its finish: the scripted controller starts the race and the
// reference driver drives it on a clock stepped 1/30 s a frame; the results stand-in shows the new
// record and the local records table of the kept data folder holds the run, not uploaded.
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
      "--race --frame-step 0.0333333 --frames 850 --setting iTorvandaControlType=0 --input-script '" +
          script + "' --last-frame '" + picture + "'",
      home.path());
  ASSERT_EQ(run.exit_code, 0) << run.printed.substr(run.printed.size() > 4000 ? run.printed.size() - 4000
                                                                              : 0);
  ASSERT_NE(run.printed.find("race finished: time "), std::string::npos) << "the race was not finished";
  EXPECT_NE(run.printed.find("did beat record"), std::string::npos);

  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  // RESTART in green on the left, QUIT in grey on the right, over the darkened race.
  const int restartGreen = mean_channel(*frame, 1, 0.22f, 0.58f, 0.46f, 0.66f);
  const int restartRed = mean_channel(*frame, 0, 0.22f, 0.58f, 0.46f, 0.66f);
  EXPECT_GT(restartGreen, restartRed + 50) << "the green RESTART button";
  const int quit = mean_channel(*frame, 0, 0.55f, 0.58f, 0.78f, 0.66f);
  EXPECT_NEAR(quit, mean_channel(*frame, 1, 0.55f, 0.58f, 0.78f, 0.66f), 12) << "the grey QUIT button";
  // The title's white letters stand out of the darkened race above them.
  EXPECT_GT(mean_channel(*frame, 0, 0.33f, 0.24f, 0.67f, 0.3f),
            mean_channel(*frame, 0, 0.33f, 0.05f, 0.67f, 0.1f) + 30)
      << "the NEW RECORD title";

  SqliteFile database(home.path() + "/data/dustrek/db.sqlite3");
  const auto rows = database.rows("SELECT time, reversed, uploaded FROM local_records");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(std::stoi(rows[0][0]), 1000) << "a time in hundredths";
  EXPECT_EQ(rows[0][1], "1");
  EXPECT_EQ(rows[0][2], "0");
}

}  // namespace race_finish
}  // namespace
