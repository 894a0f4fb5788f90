#pragma once

#include <memory>
#include <nlohmann/json.hpp>

#include "app/player/td_fleet.h"
#include "app/race/race_view_controller.h"
#include "app/shell/frame_loop.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/player_world.h"
#include "tests/support/ui_screen_test.h"

// A race screen of class `Race` on the headless GL context, with a player and the stock fleet, its
// frames drawn one by one on the loop's clock.
template <class Race>
class RaceScreenGlTest : public UiScreenTest {
 protected:
  static constexpr double kFrameSeconds = 1.0 / 60;

  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    test_gfx_prepare();
    world.makePlayer();
    TDFleet::resetFleetForTesting();
    frames = std::make_unique<FrameLoop>(test_gl_context(), loop);
  }
  void TearDown() override {
    race.reset();
    frames.reset();
  }

  // The race of `options` as the frames' root, no frame drawn yet.
  void show(const Json& options) {
    race = RaceViewController::createAs<Race>(options);
    frames->setRootViewController(race);
  }
  // The frames of `seconds` on the loop's clock, each shown.
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrameSeconds) {
      loop.advance(kFrameSeconds);
      frames->drawFrameIfNeeded();
    }
  }

  PlayerWorld world{loop};
  std::unique_ptr<FrameLoop> frames;
  std::shared_ptr<Race> race;
};
