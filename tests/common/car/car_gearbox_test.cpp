#include "common/car/car_gearbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/car/car_dynamics.h"

namespace {

constexpr int kNoShift = -1;

// A car with speed_max 0.95 (ratios 1000, 121, 78, 55, 42, 35, 31) at the given km/h.
struct GearboxFixture {
  CarDynamics car{};

  GearboxFixture(int gear, float kmh, int shift_time = 27) {
    car_gearbox_init(car.gearbox, 0.000069f, 0.95f);
    car.gearbox.gear = gear;
    car.gearbox.shift_time = shift_time;
    car.speed = kmh / 216.0f;
  }
  CarGearbox& gb() { return car.gearbox; }

  // Runs gearbox updates until a change is in progress; returns the number of the update that
  // started it (1-based), or kNoShift after `limit` updates.
  int updates_until_shift(int limit) {
    for (int i = 1; i <= limit; ++i) {
      car_gearbox_update(gb(), car);
      if (gb().shift_timer > 0) return i;
    }
    return kNoShift;
  }
  // Runs the change in progress to its end; returns how many updates it lasted, counting the one
  // that started it.
  int finish_change() {
    int steps = 1;
    while (gb().shift_timer > 0) {
      car_gearbox_update(gb(), car);
      ++steps;
    }
    return steps;
  }
};

}  // namespace

TEST(CarGearbox, RatiosComeFromTheTopSpeed) {
  CarGearbox gb{};
  car_gearbox_init(gb, 0.000069f, 0.95f);
  const float expected[7] = {1000.0f, 121.0f, 78.0f, 55.0f, 42.0f, 35.0f, 31.0f};
  for (int g = 0; g < 7; ++g) EXPECT_NEAR(gb.ratio[g], expected[g], 1e-3f) << "gear " << g;
  EXPECT_EQ(gb.gear, 0);
  EXPECT_EQ(gb.rpm, 1050.0f);
  EXPECT_EQ(gb.shift_time, 27);
  EXPECT_EQ(gb.upshift, 1);
}

TEST(CarGearbox, FirstGearEngagesAbove3400RpmWithAQuarterChange) {
  struct Case {
    int shift_time;
    int change_steps;
  };
  for (Case c : {Case{27, 6}, Case{54, 13}}) {
    SCOPED_TRACE(c.shift_time);
    GearboxFixture f(0, 0.0f, c.shift_time);
    // Standing with gas: the car step updates the gearbox, then revs the engine in gear 0.
    float rpm_before_engaging = 0.0f;
    int steps = 0;
    while (f.gb().gear == 0 && steps < 200) {
      rpm_before_engaging = f.gb().rpm;
      car_gearbox_update(f.gb(), f.car);
      if (f.gb().gear == 0) car_engine_rev(f.gb(), true);
      ++steps;
    }
    ASSERT_EQ(f.gb().gear, 1);
    EXPECT_GT(rpm_before_engaging, 3400.0f);
    EXPECT_EQ(f.gb().shift_timer, c.change_steps - 1);
    EXPECT_EQ(f.finish_change(), c.change_steps);
    EXPECT_EQ(f.gb().shift_lock, 60);
  }
}

TEST(CarGearbox, ShiftUpChoosesTheLowestGearThatDoesNotOverRev) {
  struct Case {
    int gear;
    float kmh;
    int expected;
  };
  const Case cases[] = {
      {1, 56.0f, 2},   // 121 × 56 = 6776 rpm; 2nd gives 4368
      {1, 100.0f, 3},  // 2nd would still give 7800
      {3, 122.0f, 4},
      {5, 200.0f, 6},  // no gear below its shift-up point: the top gear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gear " << c.gear << " at " << c.kmh << " km/h");
    GearboxFixture f(c.gear, c.kmh);
    f.gb().rpm = 6000.0f;
    car_gearbox_update(f.gb(), f.car);
    EXPECT_EQ(f.gb().gear, c.expected);
    EXPECT_EQ(f.gb().upshift, 1);
    EXPECT_EQ(f.finish_change(), 27);
    EXPECT_LE(f.gb().rpm, 6000.0f);  // it decays during the change
  }
}

TEST(CarGearbox, ChangeEndsWithSixtyStepsOfLock) {
  GearboxFixture f(1, 56.0f);
  car_gearbox_update(f.gb(), f.car);
  ASSERT_EQ(f.gb().gear, 2);
  f.finish_change();
  ASSERT_EQ(f.gb().shift_lock, 60);
  // Fast enough for 4th right away; the gearbox waits for the lock to run out.
  f.car.speed = 130.0f / 216.0f;
  EXPECT_EQ(f.updates_until_shift(100), 60);
  EXPECT_EQ(f.gb().gear, 4);
}

TEST(CarGearbox, ShiftsDownLastTwentyOneStepsWhateverTheCondition) {
  struct Case {
    const char* name;
    int gear;
    float kmh;
    float throttle;
    int shift_time;
    int expected_gear;
    int expected_upshift;
  };
  const Case cases[] = {
      // forced: 6th at 100 km/h gives 3100 rpm, below 3700; 3rd is the highest gear above its limit
      {"forced, new car", 6, 100.0f, 1.0f, 27, 3, 0},
      {"forced, wrecked car", 6, 100.0f, 1.0f, 54, 3, 0},
      {"forced to standing", 2, 5.0f, 1.0f, 27, 0, 0},
      // off throttle: 3rd at 100 km/h gives 5500 rpm, below 6000; the upshift flag stays
      {"off throttle", 3, 100.0f, 0.2f, 27, 2, 1},
      {"off throttle, wrecked car", 3, 100.0f, 0.2f, 54, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GearboxFixture f(c.gear, c.kmh, c.shift_time);
    f.gb().throttle = c.throttle;
    f.gb().rpm = 4000.0f;
    car_gearbox_update(f.gb(), f.car);
    EXPECT_EQ(f.gb().gear, c.expected_gear);
    EXPECT_EQ(f.gb().upshift, c.expected_upshift);
    EXPECT_EQ(f.finish_change(), 21);
  }
  // With the throttle open the off-throttle rule does not apply.
  GearboxFixture open(3, 100.0f);
  open.gb().throttle = 0.6f;
  EXPECT_EQ(open.updates_until_shift(1), kNoShift);
}

TEST(CarGearbox, RollingBackwardsHoldsTheReverseTarget) {
  const float kmh = -20.0f;
  const float target = 1050.0f + 83.57142857f * 20.0f;
  for (int gear = 0; gear <= 6; ++gear) {
    SCOPED_TRACE(gear);
    GearboxFixture f(gear, kmh);
    f.gb().rpm = 5000.0f;
    f.gb().throttle = 0.8f;
    for (int i = 0; i < 400; ++i) car_gearbox_update(f.gb(), f.car);
    EXPECT_EQ(f.gb().throttle, 0.1f);
    EXPECT_NEAR(f.gb().rpm, target, 0.5f);
  }
  // In gear 0 the first step already moves a fifth of the way up toward the target.
  GearboxFixture idle(0, kmh);
  car_gearbox_update(idle.gb(), idle.car);
  EXPECT_NEAR(idle.gb().rpm, 1050.0f + (target - 1050.0f) * 0.2f, 0.01f);
}

TEST(CarGearbox, EngineSpeedStaysWithinItsLimits) {
  std::mt19937 random(20);
  std::uniform_real_distribution<float> kmh(-80.0f, 300.0f);
  std::bernoulli_distribution coin(0.5);
  GearboxFixture f(0, 0.0f);
  for (int i = 0; i < 20000; ++i) {
    if (i % 40 == 0) f.car.speed = kmh(random) / 216.0f;
    if (coin(random)) {
      car_engine_rev(f.gb(), coin(random));
      ASSERT_GE(f.gb().rpm, 1050.0f);
    } else {
      car_gearbox_update(f.gb(), f.car);
    }
    ASSERT_LE(f.gb().rpm, 6900.0f);
    ASSERT_GE(f.gb().gear, 0);
    ASSERT_LE(f.gb().gear, 6);
  }
}

TEST(CarGearbox, FreeRevvingClimbsWithGasAndFallsBackWithout) {
  CarGearbox gb{};
  car_gearbox_init(gb, 0.000069f, 0.95f);
  for (int i = 0; i < 400; ++i) car_engine_rev(gb, true);
  EXPECT_NEAR(gb.rpm, 6900.0f, 0.01f);
  EXPECT_EQ(gb.throttle, 1.0f);
  // Without gas it loses 0.24 % a step, down to idle.
  for (int i = 0; i < 1000; ++i) car_engine_rev(gb, false);
  EXPECT_EQ(gb.rpm, 1050.0f);
  EXPECT_LT(gb.throttle, 0.001f);
}
