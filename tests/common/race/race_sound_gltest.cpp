// The race's engine and tyre sound, read back from the sound layer: the active car's engine runs from
// the preparation with the gearbox's rpm and load, the surface sound runs with it, a car change picks
// the new car's engine, and the shutdown stops both.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/race/race_cars.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/sound/sound.h"
#include "tests/support/bundle_files.h"
#include "tests/support/race_prepare_fixture.h"

namespace {

bool playing(const Event& event) {
  bool on = false;
  EXPECT_EQ(event.isPlaying(&on), AUDIO_OK);
  return on;
}

float value(const EventParameter& parameter) {
  float v = -1;
  EXPECT_EQ(parameter.getValue(&v), AUDIO_OK);
  return v;
}

class RaceSoundTest : public RacePrepareWithSoundTest {
 protected:
  void prepare() { ASSERT_TRUE(RacePrepareTest::prepare(test_read_bundle_json("default_track.json"))); }

  static const Event& surface() { return sound_bank.effects[SOUND_SURFACE]; }
};

TEST_F(RaceSoundTest, EngineAndSurfaceRunFromPreparationToShutdown) {
  host->use_car("T1C2");
  prepare();
  EXPECT_EQ(sound_bank.engine_type, 2);
  ASSERT_TRUE(sound_bank.engine_event);
  EXPECT_TRUE(playing(sound_bank.engine_event));
  EXPECT_TRUE(playing(surface()));

  // Gas held through the countdown and two seconds of the race.
  host->controller_connected = true;
  host->button_a = true;
  race_start();
  for (int step = 0; step < 300; ++step) race_step(kRaceStep);
  ASSERT_EQ(race_state.state_code, RACE_RUNNING);
  const CarGearbox& gearbox = race_state.cars[0]->dynamics.gearbox;
  EXPECT_GT(gearbox.rpm, 1050.0f);
  EXPECT_FLOAT_EQ(value(sound_bank.rpm), gearbox.rpm);
  EXPECT_GT(gearbox.throttle, 0.0f);
  EXPECT_FLOAT_EQ(value(sound_bank.load), gearbox.throttle);
  EXPECT_TRUE(playing(sound_bank.engine_event));
  EXPECT_TRUE(playing(surface()));

  race_shutdown();
  EXPECT_FALSE(playing(sound_bank.engine_event));
  EXPECT_FALSE(playing(surface()));
}

TEST_F(RaceSoundTest, ACarChangeStopsTheOldEngineAndStartsTheNewOne) {
  host->use_car("T1C2");
  prepare();
  const Event old_engine = sound_bank.engine_event;
  host->use_car("T1C1");
  race_setup_player_car();
  EXPECT_EQ(sound_bank.engine_type, 1);
  ASSERT_TRUE(sound_bank.engine_event);
  EXPECT_FALSE(old_engine == sound_bank.engine_event);
  EXPECT_FALSE(playing(old_engine));
  EXPECT_TRUE(playing(sound_bank.engine_event));
  EXPECT_TRUE(playing(surface()));

  // During the countdown the car stays, and so does its sound.
  race_start();
  host->use_car("T1C2");
  race_setup_player_car();
  EXPECT_EQ(sound_bank.engine_type, 1);
  EXPECT_TRUE(playing(sound_bank.engine_event));
}

}  // namespace
