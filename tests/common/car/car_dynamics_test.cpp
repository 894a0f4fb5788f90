/*
 * Checks the car's driving model step by step: engine and gears, braking and reversing, steering,
 * surfaces, body tilt and the behaviour in each race state. The tests write a car's fields
 * directly, pass in a CarStepInput and compare the fields afterwards. Longer runs go through
 * car_step_with_ideal_chassis; tests that call car_step itself on a moving car mostly set
 * prev_speed by hand first. The reference speed set by car_init belongs to no single car, so the
 * latest initialisation decides it.
 */
#include "common/car/car_dynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/car/car_curves.h"
#include "tests/support/car_driving.h"

namespace {

// The same top speed that car_init_defaults gives, as the CarInit test checks.
constexpr float kSpeedMax = 0.95f;

// A new car with the object defaults' driving values and some body tilt.
CarDynamics make_car(float heading = 0.0f) {
  CarDynamics car;
  // The body tilt test rests on these numbers (factor and damping 0.5, limit 4.0), so change them
  // together.
  car_init(car, heading, kSpeedMax, kSpeedMax, 0.005f, 0.000069f, 1.0f, 1.0f, 1.0f, 0.5f, 4.0f, 0.5f, 0.5f,
           0.01f, 4.0f, 0.5f);
  return car;
}

// The starting input of most tests: a running race, an undamaged car, four wheels on the ground
// and no pedal or steering pressed. Tests then change single fields.
CarStepInput running_on(std::string_view surface = "asphalt") {
  CarStepInput in{};
  in.race_state = 2;
  in.surface = surface;
  in.condition = 1.0f;
  in.wheels_on_ground = 4;
  return in;
}

// Drives n steps with the same input.
void drive(CarDynamics& car, const CarStepInput& in, int n) {
  for (int i = 0; i < n; ++i) car_step_with_ideal_chassis(car, in);
}

// Puts a moving car in the given gear, its chassis already at the car's speed.
void set_moving(CarDynamics& car, float speed, int gear) {
  car.speed = speed;
  // Heading 0 points along +y and grows to the left, hence (-sin, cos). At heading 0.5 and speed
  // 0.4 the velocity is about (-0.192, 0.351).
  car.velocity[0] = -std::sin(car.heading) * speed;
  car.velocity[1] = std::cos(car.heading) * speed;
  car.gearbox.gear = gear;
  // Engine speed that matches the road speed in this gear, capped at 6900. At speed 0 it comes out
  // as 0, so a test that needs a turning engine must set rpm after this call.
  car.gearbox.rpm = std::fmin(car.gearbox.ratio[gear] * speed * 216.0f, 6900.0f);
  car.gearbox.shift_lock = 1000;
}

// Zero gives 0, which lets the yaw test tell standing still from either direction.
float sign_of(float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }

}  // namespace

TEST(CarStep, CountdownRevsTheEngineWithoutMoving) {
  CarDynamics car = make_car(0.3f);
  CarStepInput in = running_on();
  in.race_state = 1;
  in.gas = true;
  drive(car, in, 60);
  // 3400 rpm is enough to engage 1st gear in a running race; during the countdown the gear must
  // stay 0 all the same.
  EXPECT_GT(car.gearbox.rpm, 3400.0f);
  EXPECT_EQ(car.gearbox.gear, 0);
  EXPECT_EQ(car.speed, 0.0f);
  EXPECT_EQ(car.heading, 0.3f);
  EXPECT_EQ(car.velocity_change[0], 0.0f);
  EXPECT_EQ(car.velocity_change[1], 0.0f);
  EXPECT_EQ(car.lamp_state, kCarLampsBrake);
}

TEST(CarStep, GasFromRestFillsThePedalInFirstGear) {
  CarDynamics car = make_car();
  CarStepInput in = running_on();
  in.gas = true;
  int pedal_steps = 0;
  bool moved_in_gear_zero = false;
  // Ends when the pedal is full, or after 300 steps if it never fills. Steps that leave the pedal
  // where it was are not counted, so the 67 below is the number of rising steps alone.
  for (int i = 0; i < 300 && car.gas_pedal < 1.0f; ++i) {
    float pedal = car.gas_pedal;
    car_step_with_ideal_chassis(car, in);
    if (car.gas_pedal > pedal) ++pedal_steps;
    if (car.gearbox.gear == 0 && car.speed != 0.0f) moved_in_gear_zero = true;
    ASSERT_LE(car.speed, kSpeedMax);
  }
  EXPECT_EQ(pedal_steps, 67);
  EXPECT_EQ(car.gearbox.gear, 1);
  EXPECT_GT(car.speed, 0.0f);
  EXPECT_FALSE(moved_in_gear_zero);
}

TEST(CarStep, DamageLowersTopSpeedAndDrive) {
  // Above its top speed a car at condition 0.3 is held at 0.4 × speed_max (less this step's drag).
  CarDynamics fast = make_car();
  // Condition 0.3 means damage 0.7, where the top speed curve gives 0.4, so the limit is 0.38. The
  // start at 0.6 lies well above it, and a single step must bring the car down.
  set_moving(fast, 0.6f, 6);
  CarStepInput damaged = running_on();
  damaged.gas = true;
  damaged.condition = 0.3f;
  car_step_with_ideal_chassis(fast, damaged);
  EXPECT_LE(fast.speed, 0.4f * kSpeedMax);
  EXPECT_GT(fast.speed, 0.4f * kSpeedMax * 0.999f);

  // From a standstill in 1st gear with the pedal down, its push is 0.44 of a new car's.
  float gained[2];
  const float conditions[2] = {1.0f, 0.3f};
  for (int i = 0; i < 2; ++i) {
    CarDynamics car = make_car();
    set_moving(car, 0.0f, 1);
    // Has to follow set_moving, which leaves rpm at 0 for a standing car.
    car.gearbox.rpm = 4000.0f;
    car.gas_pedal = 1.0f;
    CarStepInput in = running_on();
    in.gas = true;
    in.condition = conditions[i];
    car_step_with_ideal_chassis(car, in);
    gained[i] = car.speed;
  }
  ASSERT_GT(gained[0], 0.0f);
  EXPECT_NEAR(gained[1] / gained[0], 0.44f, 1e-4f);
}

TEST(CarStep, BrakingStopsThenReversesAfterTheReverseTimer) {
  struct Case {
    const char* name;
    float start_speed;
    int reverse_timer;
  };
  const Case cases[] = {
      {"from rest", 0.0f, 10},
      {"from forward motion", 0.003f, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarDynamics car = make_car();
    set_moving(car, c.start_speed, 0);
    CarStepInput in = running_on();
    in.brake = true;
    car_step_with_ideal_chassis(car, in);
    // One step takes the speed below zero: the deceleration is not stopped at zero.
    ASSERT_LT(car.speed, 0.0f);
    EXPECT_EQ(car.reverse_timer, c.reverse_timer);
    EXPECT_EQ(car.lamp_state, c.start_speed > 0.0f ? kCarLampsBrake : kCarLampsReverse);
    float held = car.speed;
    // With the brake still held, the speed stays exactly the same for reverse_timer steps, 10 from
    // rest or 30 from forward motion, and the lamps show braking. The step after that speeds up
    // backwards.
    for (int i = 0; i < c.reverse_timer; ++i) {
      car_step_with_ideal_chassis(car, in);
      EXPECT_EQ(car.speed, held);
      EXPECT_EQ(car.lamp_state, kCarLampsBrake);
    }
    car_step_with_ideal_chassis(car, in);
    EXPECT_LT(car.speed, held);
    EXPECT_EQ(car.lamp_state, kCarLampsReverse);
  }
}

TEST(CarStep, ReversingIsLimitedByTheDamageFactor) {
  for (float condition : {1.0f, 0.3f, 0.0f}) {
    SCOPED_TRACE(condition);
    CarDynamics car = make_car();
    CarStepInput in = running_on();
    in.brake = true;
    in.condition = condition;
    drive(car, in, 2000);
    // The reverse limit is 0.3 times the top speed curve at the damage: 0.3 for a new car and 0.3
    // × 0.4 = 0.12 at condition 0.3. The 2,000 steps give the car time to reach it.
    EXPECT_FLOAT_EQ(car.speed, -0.3f * curve3_eval(DamageCurveTopSpeed, 1.0f - condition));
  }
}

TEST(CarStep, ReversesInGearZero) {
  // The engine note climbs with the reverse speed, past the rpm that engages 1st gear going forward.
  CarDynamics car = make_car();
  CarStepInput in = running_on();
  in.brake = true;
  for (int i = 0; i < 600; ++i) {
    car_step_with_ideal_chassis(car, in);
    ASSERT_EQ(car.gearbox.gear, 0) << "step " << i;
  }
  EXPECT_FLOAT_EQ(car.speed, -0.3f);
  EXPECT_GT(car.gearbox.rpm, 3400.0f);

  // Gas from reverse brakes to a stop first; 1st gear engages only once the car no longer rolls back
  // (the gearbox sees the speed of the step before).
  in.brake = false;
  in.gas = true;
  for (int i = 0; i < 600; ++i) {
    car_step_with_ideal_chassis(car, in);
    if (car.gearbox.gear != 0) {
      ASSERT_GE(car.prev_speed, 0.0f) << "step " << i;
    }
  }
  EXPECT_GT(car.speed, 0.0f);
  EXPECT_GE(car.gearbox.gear, 1);
}

TEST(CarStep, ReleasedSteeringRelaxes) {
  for (bool analog : {false, true}) {
    SCOPED_TRACE(analog ? "analog" : "buttons");
    CarDynamics car = make_car();
    car.speed = 0.5f;
    car.steering = 0.5f;
    car.steering_active = true;
    if (analog) {
      car_steer_analog(car, 0.0f);
    } else {
      car_steer_buttons(car, false, false);
    }
    // One call takes the wheel from 0.5 to 0.445, a factor of 0.89, the same for both kinds of
    // input. The speed loss below is worked out from the new steering value, not the old one.
    EXPECT_FLOAT_EQ(car.steering, 0.445f);
    EXPECT_FALSE(car.steering_active);
    EXPECT_FLOAT_EQ(car.speed, 0.5f - 0.5f * curve3_eval(SteerDragCurve, 0.445f) / 3.0f);
  }
}

TEST(CarStep, SteeringInputMovesTheWheelAtALimitedRate) {
  // The signs are opposed: steering is positive to the left, while an input value of -1 asks for
  // left.
  struct Case {
    const char* name;
    bool analog;
    float value;  // analog value, or +1 right / -1 left button
    float steering_before;
    bool grows;  // the wheel turns to the left
  };
  const Case cases[] = {
      {"left button", false, -1.0f, 0.0f, true},
      {"right button", false, 1.0f, 0.0f, false},
      {"analog left", true, -1.0f, 0.0f, true},
      {"analog right from the other side", true, 1.0f, 0.3f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarDynamics car = make_car();
    car.speed = 0.3f;
    car.steering = c.steering_before;
    if (c.analog) {
      car_steer_analog(car, c.value);
    } else {
      car_steer_buttons(car, c.value<0.0f, c.value> 0.0f);
    }
    float moved = car.steering - c.steering_before;
    EXPECT_EQ(moved > 0.0f, c.grows);
    EXPECT_GT(std::fabs(moved), 0.0f);
    EXPECT_LT(std::fabs(moved), 0.2f);
    EXPECT_TRUE(car.steering_active);
  }
}

TEST(CarStep, TiltHasADeadZoneAndFullLockAt25Degrees) {
  struct Case {
    float angle;
    float steering;
    bool active;
  };
  const Case cases[] = {
      // within ±1° the wheel relaxes by × 0.4
      {0.5f, 0.2f, false},
      {-1.0f, 0.2f, false},
      // beyond it the angle less the dead zone, full lock at 25°
      {1.5f, -0.5f / 24.0f, false},
      {-5.0f, 4.0f / 24.0f, false},
      {13.0f, -0.5f, true},
      {25.0f, -1.0f, true},
      {40.0f, -1.0f, true},
      {-40.0f, 1.0f, true},
  };
  // The angle less 1° is divided by 24° and its sign reversed: 13° gives -(13 - 1) / 24 = -0.5 and
  // 25° gives -1, where it is clamped. Exactly -1° still counts as the dead zone, so the wheel
  // goes from 0.5 to 0.2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    CarDynamics car = make_car();
    car.speed = 0.3f;
    car.steering = 0.5f;
    car_steer_tilt(car, c.angle);
    EXPECT_FLOAT_EQ(car.steering, c.steering);
    EXPECT_EQ(car.steering_active, c.active);
    // Only a steep tilt costs speed.
    float drag = std::fabs(c.angle) >= 20.0f ? curve3_eval(SteerDragCurve, 1.0f) : 0.0f;
    // From 20° on the loss is that of full lock, whatever the steering value; at 13° the steering
    // is active but costs nothing.
    EXPECT_FLOAT_EQ(car.speed, 0.3f - 0.3f * drag);
  }
}

TEST(CarStep, YawFollowsSteeringAndDirectionOfTravel) {
  struct Case {
    float speed;
    float yaw_sign;
  };
  const Case cases[] = {
      {0.3f, 1.0f},    // forward, steering left: heading grows
      {-0.1f, -1.0f},  // backwards the turn reverses
      {0.0f, 0.0f},    // standing: no turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    float yaw[2];
    for (bool brake : {false, true}) {
      CarDynamics car = make_car();
      set_moving(car, c.speed, 0);
      car.steering = 0.6f;
      CarStepInput in = running_on();
      in.left = true;
      in.brake = brake;
      // set_moving leaves prev_speed alone and the gearbox works with the speed of the step
      // before, so it is set here.
      car.prev_speed = car.speed;
      car_step(car, in);
      EXPECT_EQ(sign_of(car.yaw_rate), c.yaw_sign) << brake;
      // The heading started at 0, so after one step it equals the yaw rate, which is an angle per
      // step.
      EXPECT_EQ(car.heading, car.yaw_rate) << brake;
      yaw[brake] = car.yaw_rate;
    }
    // Braking turns 2 % less than rolling at the same speed and steering.
    EXPECT_FLOAT_EQ(yaw[1], 0.98f * yaw[0]);
  }
}

TEST(CarStep, InTheAirTheEngineRevsAndSpeedIsTheChassisSpeed) {
  struct Case {
    const char* name;
    int race_state;
    bool brake;
    float speed_before;
    float slide;
    bool revs;
    int lamps;
  };
  const Case cases[] = {
      // a car that lands after a jump keeps its air speed as a positive speed
      {"running", 2, false, -0.2f, 63.0f, true, kCarLampsOff},
      {"running, braking", 2, true, -0.2f, 63.0f, true, kCarLampsBrake},
      // not running: the gearbox steps instead, and in gear 0 rolling forward rpm stays
      {"finished", 3, false, 0.01f, 1.0f, false, kCarLampsOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarDynamics car = make_car();
    car.speed = c.speed_before;
    // Components 0.3 and 0.4 make a length of 0.5, which replaces the earlier speed and its
    // negative sign.
    car.velocity[0] = 0.3f;
    car.velocity[1] = 0.4f;
    CarStepInput in = running_on();
    in.race_state = c.race_state;
    in.gas = true;
    in.brake = c.brake;
    in.wheels_on_ground = 0;
    car_step(car, in);
    EXPECT_FLOAT_EQ(car.speed, 0.5f);
    EXPECT_FLOAT_EQ(car.slide, c.slide);  // the air does not apply the asphalt set: "other" stays
    EXPECT_EQ(car.gearbox.rpm > 1050.0f, c.revs);
    EXPECT_EQ(car.gearbox.gear, 0);
    EXPECT_EQ(car.lamp_state, c.lamps);
  }
}

TEST(CarStep, AfterTheFinishTheCarRollsOutAndStops) {
  CarDynamics car = make_car(0.5f);
  set_moving(car, 0.4f, 3);
  car.yaw_rate = 0.01f;
  CarStepInput in = running_on();
  in.gas = true;
  in.race_state = 3;
  car.prev_speed = car.speed;
  car_step(car, in);
  // The gas is held but ignored after the finish. Speed is multiplied by 0.961 and the yaw rate by
  // 0.97, and the heading then turns by the reduced rate: 0.5 + 0.0097 = 0.5097.
  EXPECT_FLOAT_EQ(car.speed, 0.4f * 0.961f);
  EXPECT_FLOAT_EQ(car.yaw_rate, 0.0097f);
  EXPECT_FLOAT_EQ(car.heading, 0.5097f);
  EXPECT_EQ(car.lamp_state, kCarLampsBrake);
  // The change leads from the present velocity to the new speed along the new heading, so the
  // heading must be updated before it is worked out.
  EXPECT_NEAR(car.velocity_change[0], -std::sin(0.5097f) * car.speed - car.velocity[0], 1e-6f);
  EXPECT_NEAR(car.velocity_change[1], std::cos(0.5097f) * car.speed - car.velocity[1], 1e-6f);

  in.race_state = 4;
  car_step(car, in);
  EXPECT_EQ(car.speed, 0.0f);
  EXPECT_EQ(car.yaw_rate, 0.0f);
  EXPECT_EQ(car.velocity_change[0], 0.0f);
  EXPECT_EQ(car.velocity_change[1], 0.0f);
}

TEST(CarStep, SurfaceNameChoosesTheTyreSet) {
  struct Case {
    const char* surface;
    float max_slide, rolling, drag, steer, slide_speed_factor;
  };
  const Case cases[] = {
      {"asphalt", 38.0f, 0.995f, 0.0003f, 1.0f, 0.4f},
      {"gravel", 54.0f, 0.989f, 0.0009f, 0.98f, 0.28f},
      {"ice", 78.0f, 0.995f, 0.0003f, 0.55f, 0.05f},
      // everything else, the empty name included, gets the "other" set; names match exactly
      {"", 63.0f, 0.97f, 0.009f, 0.88f, 0.13f},
      {"mud", 63.0f, 0.97f, 0.009f, 0.88f, 0.13f},
      {"Asphalt", 63.0f, 0.97f, 0.009f, 0.88f, 0.13f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    CarDynamics car = make_car();
    car.grip = 2.0f;
    std::snprintf(car.surface, sizeof car.surface, "%s", c.surface);
    car_set_surface_params(car);
    // The slide limit is divided by the grip, so asphalt's 38 becomes 19 at grip 2.
    EXPECT_FLOAT_EQ(car.max_slide, c.max_slide / 2.0f);
    EXPECT_FLOAT_EQ(car.rolling, c.rolling);
    EXPECT_FLOAT_EQ(car.surface_drag, c.drag);
    EXPECT_FLOAT_EQ(car.surface_steer, c.steer);
    // 0.95 × 1.0526316 is about 1, so with this top speed the slide speed is nearly the factor
    // itself, 0.4 on asphalt.
    EXPECT_FLOAT_EQ(car.slide_speed, kSpeedMax * 1.0526316f * c.slide_speed_factor);
  }
}

TEST(CarStep, NewSurfaceActsInTheFirstStepOnTheGround) {
  CarDynamics car = make_car();
  CarStepInput in = running_on("ice");
  drive(car, in, 3);
  ASSERT_STREQ(car.surface, "ice");
  // Tells ice from the 0.97 of a fresh car, but asphalt has 0.995 too, so the later checks use the
  // steering factor and slide limit.
  ASSERT_FLOAT_EQ(car.rolling, 0.995f);

  in.surface = "asphalt";
  in.wheels_on_ground = 0;
  car_step(car, in);
  EXPECT_STREQ(car.surface, "ice");
  EXPECT_FLOAT_EQ(car.surface_steer, 0.55f);

  // Two wheels on the ground are enough to take over the new surface; the step in the air kept the
  // ice values although the input already named asphalt.
  in.wheels_on_ground = 2;
  car_step(car, in);
  EXPECT_STREQ(car.surface, "asphalt");
  EXPECT_FLOAT_EQ(car.surface_steer, 1.0f);
  EXPECT_FLOAT_EQ(car.max_slide, 38.0f);
}

// The name in the input has 12 characters, one more than fits. EXPECT_DEATH runs the step in a
// child process and looks for the name in its error output, so the other tests go on.
TEST(CarStepDeathTest, SurfaceNameLongerThanElevenCharactersStopsTheProgram) {
  CarDynamics car = make_car();
  CarStepInput in = running_on("twelve_chars");
  EXPECT_DEATH(car_step(car, in), "twelve_chars");
}

TEST(CarStep, BodyTiltFollowsAccelerationOnFourWheelsAndRelaxesOtherwise) {
  CarDynamics car = make_car();
  set_moving(car, 0.3f, 0);
  CarStepInput in = running_on();
  in.brake = true;
  car.prev_speed = car.speed;
  car_step(car, in);
  // Braking pitches the nose down (negative target), within the limit, half way at damping 0.5.
  float target = std::fmax((car.speed - 0.3f) * 60.0f * 0.5f, -4.0f);
  // The pitch started at 0, so half way to the target is target × 0.5.
  EXPECT_FLOAT_EQ(car.pitch, target * 0.5f);

  car.pitch = 2.0f;
  car.roll = -3.0f;
  in.wheels_on_ground = 3;
  car.prev_speed = car.speed;
  car_step(car, in);
  // With three wheels down the target is level, and damping 0.5 halves both angles: 2 to 1 and -3
  // to -1.5.
  EXPECT_FLOAT_EQ(car.pitch, 1.0f);
  EXPECT_FLOAT_EQ(car.roll, -1.5f);
}

TEST(CarInit, ResetsTheCarAndSetsTheSharedReferenceSpeed) {
  CarDynamics car = make_car();
  set_moving(car, 0.5f, 4);
  car.reverse_timer = 7;
  std::snprintf(car.surface, sizeof car.surface, "ice");
  car_init(car, 1.0f, 1.2f, 1.25f, 0.006f, 0.00007f, 1.0f, 2.0f, 0.76f, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(car.speed, 0.0f);
  EXPECT_EQ(car.gearbox.gear, 0);
  EXPECT_EQ(car.reverse_timer, 0);
  EXPECT_STREQ(car.surface, "");
  EXPECT_EQ(car.heading, 1.0f);
  EXPECT_EQ(car.lamp_state, kCarLampsBrake);
  EXPECT_FLOAT_EQ(car.steer_speed, 2.0f * 0.074f);
  EXPECT_FLOAT_EQ(car.steer_change, 0.76f * 0.065f);
  // 0.97 is the rolling value of the "other" set, which the emptied surface name selects.
  EXPECT_FLOAT_EQ(car.rolling, 0.97f);
  // Both expected values fit 1.05 + 0.3 × (v - 1.05): 1.25, the third argument above, gives 1.11,
  // and 0.95 gives the 1.02 checked after car_init_defaults. The second initialisation replaces
  // the first one's value.
  EXPECT_FLOAT_EQ(car_ref_speed(), 1.05f + 0.3f * 0.2f);

  car_init_defaults(car);
  EXPECT_FLOAT_EQ(car_ref_speed(), 1.02f);
  EXPECT_FLOAT_EQ(car.speed_max, 0.95f);
  EXPECT_FLOAT_EQ(car.gearbox.power, 0.000069f);
}
