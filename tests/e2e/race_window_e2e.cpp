// `dustrek --race [track]`: the developer's race prepares the default track, waits on its pre-race
// view until START is pressed, and is drawn again and again, and once its countdown is over the last frame
// shows the road, the car and the HUD; a track that cannot be read ends the program at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/e2e/headless_game.h"
#include "tests/e2e/race_picture.h"
#include "tests/support/temp_dir.h"

namespace {

// Return focuses START on the pre-race view and presses it, then the first scheme of the picker (full
// throttle); a tap of Down in the countdown hands the car to the keyboard, which holds it at the start.
constexpr const char* kStartScript = R"([{"at": 1.0, "type": "key", "key": "Return"},
  {"at": 1.3, "type": "key", "key": "Return"}, {"at": 1.6, "type": "key", "key": "Return"},
  {"at": 1.9, "type": "key", "key": "Return"}, {"at": 2.5, "type": "key", "key": "Down"}])";

// A device profile's screen over the window of its shape: where the car, the road, the pause button
// and the minimap's track (below its progress figure) of its layout fall, as fractions of the window's
// width and height.
struct Profile {
  const char* name;
  const char* arguments;
  float pause_x, pause_y;
  float map_x0, map_y0, map_x1, map_y1;
};

class RaceWindowProfile : public testing::TestWithParam<Profile> {};

TEST_P(RaceWindowProfile, TheDefaultTrackIsPreparedStartedAndShownWithRoadCarAndHudAfterTheCountdown) {
  const Profile& profile = GetParam();
  // Next to the test's output, where it stays to be looked at.
  const std::string picture = std::string("race_window_") + profile.name + ".png";
  // Started through the pre-race view and the picker a first launch shows. 9 seconds on the stepped
  // clock (a frame is 1/30 s however long it takes to draw): the start, the countdown's three and the
  // chasing camera settling.
  TempDir dir("race_window_e2e_start");
  const std::string script = dir.path() + "/start.json";
  std::ofstream(script) << kStartScript;
  const ProgramOutput run =
      run_headless_game(std::string("--frame-step 0.0333333 --frames 270 ") + profile.arguments +
                        " --race --input-script '" + script + "' --last-frame '" + picture + "'");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  EXPECT_NE(run.printed.find("RACE_PREPARE"), std::string::npos) << run.printed;
  // A still screen is drawn once; the race is drawn again while it runs.
  EXPECT_GT(frames_drawn(run.printed).value_or(0), 1) << run.printed;

  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  EXPECT_GT(race_picture_colours(*frame), 200) << "a whole scene, not one colour";
  // The painted car in the lower middle on the grey road (the chasing camera still settles, so the
  // car is looked for in a band), the blue pause button in the top right corner, no countdown digit
  // in the middle any more.
  const Rgb road = race_picture_at(*frame, 0.42f, 0.9f);
  const Rgb pause = race_picture_at(*frame, profile.pause_x, profile.pause_y),
            middle = race_picture_at(*frame, 0.5f, 0.5f);
  const int car_band = race_picture_painted(*frame, 0.45f, 0.5f, 0.55f, 0.72f);
  EXPECT_GT(car_band, frame->width * frame->height / 1000) << "the car's paint on the road";
  EXPECT_LT(race_picture_painted(*frame, 0.4f, 0.8f, 0.45f, 0.95f), frame->width * frame->height / 4000)
      << "no paint on the road beside the car";
  EXPECT_LT(road.spread(), 25) << "grey road";
  EXPECT_GT(pause.b, pause.r + 40) << "the pause button";
  EXPECT_LT(std::min({middle.r, middle.g, middle.b}), 220) << "the countdown is over";
  const int track_line =
      race_picture_count(*frame, profile.map_x0, profile.map_y0, profile.map_x1, profile.map_y1,
                         [](const Rgb& p) { return p.r > 170 && p.g > 160 && p.b > 120 && p.r > p.b + 15; });
  EXPECT_GT(track_line, 40) << "the minimap's cream track line in its corner";
}

// The default phone (667 x 375 points) and a tablet (1024 x 768), the pause button 35 points in from
// the top right corner, the minimap (140 points on the phone, 170 on the tablet) 75 points down the
// left edge.
INSTANTIATE_TEST_SUITE_P(
    Profiles, RaceWindowProfile,
    testing::Values(Profile{"phone", "", 632.0f / 667, 35.0f / 375, 0, 0.3f, 0.21f, 0.55f},
                    Profile{"tablet", "--device iPad7,5", 989.0f / 1024, 35.0f / 768, 0, 0.15f, 0.166f,
                            0.31f}),
    [](const testing::TestParamInfo<Profile>& info) { return std::string(info.param.name); });

TEST(RaceWindow, AScriptedGameControllerStartsDrivesAndPausesTheRace) {
  TempDir dir("race_window_e2e_pad");
  const std::string script = dir.path() + "/pad.json";
  // A presses START (the first press focuses it) and the picker's first scheme; the right trigger
  // drives; the start button pauses.
  std::ofstream(script) << R"([{"at": 0.5, "type": "pad_attach"},
    {"at": 1.0, "type": "pad_press", "button": "a"}, {"at": 1.3, "type": "pad_press", "button": "a"},
    {"at": 1.6, "type": "pad_press", "button": "a"}, {"at": 1.9, "type": "pad_press", "button": "a"},
    {"at": 2.2, "type": "pad_axis", "axis": "righttrigger", "value": 1},
    {"at": 4.5, "type": "pad_press", "button": "start"}])";
  const std::string picture = "race_window_pad_paused.png";
  const ProgramOutput run = run_headless_game("--frame-step 0.0333333 --frames 240 --race --input-script '" +
                                              script + "' --last-frame '" + picture + "'");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  EXPECT_NE(run.printed.find("game controller connected: virtual gamepad"), std::string::npos) << run.printed;
  // Paused by the start button, not by the window going away at the end.
  const size_t paused = run.printed.find("race paused");
  EXPECT_LT(paused, run.printed.find("deactivate")) << run.printed;
  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  // The pause menu's RESUME: white title letters at the right end of a dark backing.
  int letters = 0;
  for (float x = 0.55f; x < 0.74f; x += 0.002f) {
    for (float y = 0.27f; y < 0.36f; y += 0.004f) {
      const Rgb p = race_picture_at(*frame, x, y);
      letters += std::min({p.r, p.g, p.b}) > 200;
    }
  }
  EXPECT_GT(letters, 20) << "RESUME";
  const Rgb backing = race_picture_at(*frame, 0.45f, 0.29f);
  EXPECT_LT(std::max({backing.r, backing.g, backing.b}), 110) << "RESUME's dark backing";
}

TEST(RaceWindow, ANamedTrackThatCannotBeReadEndsTheProgram) {
  TempDir dir("race_window_e2e_track");
  const ProgramOutput missing = run_headless_game("--frames 10 --race '" + dir.path() + "/none.json'");
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.printed.find("cannot read the track"), std::string::npos) << missing.printed;
}

}  // namespace

// A click on START of the phone's pre-race view, where its layout puts it (150 points wide, its right
// edge 15 s in, its centre 80 s down, s = 375 / 320), in the window's 1280 x 720 pixels; then Return
// takes the picker's first scheme.
TEST(RaceWindowClicks, AClickOnStartStartsTheRace) {
  const float s = 375.0f / 320, to_window = 1280.0f / 667;
  const int x = static_cast<int>((667 - 15 * s - 75) * to_window),
            y = static_cast<int>(static_cast<int>(80 * s) * to_window);
  TempDir dir("race_window_e2e_click");
  const std::string script = dir.path() + "/click.json";
  std::ofstream(script)
      << R"([{"at": 2.0, "type": "tap", "x": )" << x << R"(, "y": )" << y
      << R"(}, {"at": 2.4, "type": "key", "key": "Return"}, {"at": 2.7, "type": "key", "key": "Return"}])";
  const std::string picture = "race_window_click.png";
  const ProgramOutput run = run_headless_game("--frame-step 0.0333333 --frames 270 --race --input-script '" +
                                              script + "' --last-frame '" + picture + "'");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  std::optional<Image> frame = image_decode(utils_read_file(picture), picture.c_str());
  ASSERT_TRUE(frame.has_value()) << "no picture at " << picture;
  const Rgb pause = race_picture_at(*frame, 632.0f / 667, 35.0f / 375);
  EXPECT_GT(pause.b, pause.r + 40) << "the race runs with its HUD";
  EXPECT_GT(race_picture_painted(*frame, 0.45f, 0.5f, 0.55f, 0.72f), frame->width * frame->height / 1000)
      << "the car on the road, no pre-race view over it";
}
