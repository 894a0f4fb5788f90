/*
 * Checks that a RunLoop can wait on SDL's event queue: the pump hands SDL events to its handler,
 * while tasks posted to the loop wake it without the handler seeing anything. The fixture keeps
 * SDL's event subsystem up around the first two tests; the display test starts and quits video by
 * itself.
 */
#include "platform/foundation/sdl_event_pump.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

class SdlEventPumpTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_Quit(); }
};

TEST_F(SdlEventPumpTest, HandsSdlEventsToTheHandlerButNotItsWakeUps) {
  std::vector<uint32_t> seen;
  RunLoop loop;
  loop.setEventPump(
      std::make_unique<SdlEventPump>([&](const SDL_Event& event) { seen.push_back(event.type); }));

  uint32_t game_event = SDL_RegisterEvents(1);
  SDL_Event event;
  SDL_zero(event);
  event.type = game_event;
  SDL_PushEvent(&event);
  bool task_ran = false;
  loop.post([&] { task_ran = true; });  // wakes the pump with an event of its own

  loop.runOnce(0.0);
  EXPECT_TRUE(task_ran);
  EXPECT_EQ(seen, (std::vector<uint32_t>{game_event}));
}

TEST_F(SdlEventPumpTest, APostFromAnotherThreadEndsTheWait) {
  RunLoop loop;
  loop.setEventPump(std::make_unique<SdlEventPump>([](const SDL_Event&) {}));
  // Returning from run() is the whole proof: were the wake-up lost, the loop would go on waiting
  // and the test would hang, not fail.
  std::thread other([&] { loop.post([&] { loop.stop(); }); });
  loop.run();
  other.join();
  SUCCEED();
}

}  // namespace

namespace {

TEST(SdlDisplayRefresh, LoopTakesTheRateOfTheWindowsDisplay) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("refresh", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  RunLoop loop;
  sdl_use_display_refresh_rate(loop, window);
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetWindowDisplayMode(window, &mode), 0);
  // SDL gives a rate of 0 when it does not know it, and the loop then falls back to 60 Hz.
  double expected = mode.refresh_rate > 0 ? 1.0 / mode.refresh_rate : 1.0 / 60.0;
  EXPECT_DOUBLE_EQ(loop.refreshPeriod(), expected);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
