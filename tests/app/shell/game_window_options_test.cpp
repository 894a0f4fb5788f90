// The window options of the command line: a headless run, its frames, the stepped clock and its frame
// times; the size of the window for the device's screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/game_window.h"
#include "platform/device/device_profile.h"

namespace {

GameWindowOptions options_of(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "dustrek");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return game_window_options_from_launch(static_cast<int>(argv.size()), argv.data());
}

TEST(GameWindowOptions, AFrameStepIsTakenOnlyAsSecondsAboveZeroUpToOne) {
  const struct {
    const char* step;
    double expected;
  } cases[] = {{"0.0333333", 0.0333333},
               {"1", 1.0},
               {"0", 0.0},
               {"-0.5", 0.0},
               {"2", 0.0},
               {"1/30", 0.0},
               {"nan", 0.0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(options_of({"--headless", "--frame-step", c.step}).frame_step, c.expected) << c.step;
  }
  const GameWindowOptions plain = options_of({"--headless"});
  EXPECT_EQ(plain.frame_step, 0.0);
  EXPECT_EQ(plain.frames, 60);
}

TEST(GameWindowOptions, FrameTimesAreLoggedOnlyWhenAsked) {
  EXPECT_FALSE(options_of({"--headless", "--frame-step", "0.0333333"}).frame_times);
  EXPECT_TRUE(options_of({"--headless", "--frame-step", "0.0333333", "--frame-times"}).frame_times);
}

// The view tree stretches the device's points over the frame: a frame of another shape than the
// screen squashes every picture and letter.
TEST(GameWindowSize, TheFrameHasTheShapeOfTheDevicesScreen) {
  const struct {
    const char* model;
    int width, height;
  } cases[] = {
      {"iPhone8,1", 1280, 720},  {"AppleTV5,3", 1280, 720}, {"iPad6,3", 1024, 768},
      {"iPad2,5", 1024, 768},    {"iPad6,7", 1025, 768},    {"iPad8,1", 1100, 768},
      {"iPhone10,3", 1280, 591}, {"iPhone4,1", 1152, 768},
  };
  for (const auto& c : cases) {
    const DeviceProfile profile = device_profile_for_model(c.model);
    const GameWindowSize size = game_window_size(profile);
    EXPECT_EQ(size.width, c.width) << c.model;
    EXPECT_EQ(size.height, c.height) << c.model;
  }
}

}  // namespace
