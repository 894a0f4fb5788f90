// The window options of the command line: a headless run, its frames, the stepped clock and its frame times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/game_window.h"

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
  } cases[] = {{"0.0333333", 0.0333333}, {"1", 1.0}, {"0", 0.0}, {"-0.5", 0.0}, {"2", 0.0}, {"1/30", 0.0},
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

}  // namespace
