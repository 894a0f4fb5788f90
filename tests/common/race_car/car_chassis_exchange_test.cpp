/*
 * Tests how the car model and its rigid chassis exchange motion, by driving a TestCar in a
 * PhysicsScenario and reading both sides. A driven step is a pair: scenario.drive passes a
 * CarStepInput through the exchange, then scenario.step advances the physics; two tests stop after
 * drive to see its effect alone. Model speeds are per step and chassis speeds per second, hence
 * the factors of 60. The last test compares the pose bytes of repeated runs.
 */
#include "common/race_car/car_chassis_exchange.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/physics/rigid_body.h"
#include "tests/support/angles.h"
#include "tests/support/car_driving.h"
#include "tests/support/physics_scenario.h"

namespace {

// The pedals and steering of one step of a fixed 3600-step script: held for a while, then changed.
CarStepInput scripted_input(int step, int flipped_step) {
  // Integer division gives all 45 steps of a block the same x, so 3600 steps make 80 blocks; steps
  // 1980 to 2024 share block 44.
  uint32_t x = static_cast<uint32_t>(step / 45) * 2654435761u + 12345u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  CarStepInput input = test_car_running_input();
  // Separate bit pairs of x choose the controls: gas unless the lowest pair is 0, brake when the
  // next is 3, left when the third is 1 and right when it is 2. Gas and brake can coincide, left
  // and right cannot.
  input.gas = (x & 3u) != 0u;
  input.brake = (x & 12u) == 12u;
  input.left = (x & 48u) == 16u;
  input.right = (x & 48u) == 32u;
  if (step == flipped_step) input.gas = !input.gas;
  return input;
}

// Drives the script among a few loose boxes with a restart half way, and returns every chassis pose.
std::vector<uint8_t> run_script(int flipped_step) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  for (int i = 0; i < 6; ++i) {
    Transform t;
    t.origin = {-6.0f + 2.5f * i, 12.0f + 3.0f * (i % 2), 0.5f, 0.0f};
    scenario.add_box({0.5f, 0.5f, 0.5f, 0.0f}, 40.0f, t);
  }
  const Vector3 start = {0.0f, 0.0f, test_car_resting_height(desc) + 0.1f, 0.0f};
  TestCar* car = scenario.add_test_car(desc, start, 0.0f);
  std::vector<uint8_t> poses;
  for (int step = 0; step < 3600; ++step) {
    // The scenario is kept, so anything place_car carried over from the first 1800 steps would
    // show in the later poses.
    if (step == 1800) scenario.place_car(car, start, 0.5f);
    scenario.drive(car, scripted_input(step, flipped_step));
    scenario.step();
    std::vector<uint8_t> pose = scenario_pose_bytes(*car->chassis);
    poses.insert(poses.end(), pose.begin(), pose.end());
  }
  return poses;
}

}  // namespace

TEST(CarChassisExchange, StraightDriveReachesTheModelsTerminalSpeed) {
  CarTerminalSpeed terminal = car_terminal_speed(CarTerminalSetup{});
  ASSERT_TRUE(terminal.settled);
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  const float heading = 0.7f;
  TestCar* car = scenario.add_test_car(desc, {5.0f, -3.0f, test_car_resting_height(desc), 0.0f}, heading);
  scenario.step(30);
  CarStepInput input = test_car_running_input();
  input.gas = true;
  std::vector<int> gears = {car->model.gearbox.gear};
  for (int n = 0; n < terminal.steps + 300; ++n) {
    scenario.drive(car, input);
    scenario.step();
    // Recorded only on a change, so the list is the sequence of shifts; a downshift or a skipped
    // gear fails the +1 check below.
    if (car->model.gearbox.gear != gears.back()) gears.push_back(car->model.gearbox.gear);
  }
  const CarDynamics& model = car->model;
  EXPECT_NEAR(model.speed, terminal.speed, 0.01f * terminal.speed);
  float forward[2] = {-std::sin(heading), std::cos(heading)};
  const Vector3& v = car->chassis->linear_velocity;
  EXPECT_NEAR(v.x / 60.0f, model.speed * forward[0], 2e-3f * terminal.speed);
  EXPECT_NEAR(v.y / 60.0f, model.speed * forward[1], 2e-3f * terminal.speed);
  // The cross product with the unit forward vector is the sideways speed, here per second and not
  // per step.
  EXPECT_LT(std::fabs(v.x * forward[1] - v.y * forward[0]), 0.01f);
  EXPECT_LT(std::fabs(race_heading_of(*car->chassis) - heading), 0.1f * kDegree);
  EXPECT_EQ(car->vehicle->wheels_in_contact, 4);
  // The gears came up one by one.
  ASSERT_GT(gears.size(), 2u);
  for (size_t i = 1; i < gears.size(); ++i) EXPECT_EQ(gears[i], gears[i - 1] + 1) << i;
  EXPECT_EQ(gears.back(), terminal.gear);
}

TEST(CarChassisExchange, ReportedCarBelowWalkingSpeedStopsDead) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  TestCar* car = scenario.add_test_car(desc, {0.0f, 0.0f, test_car_resting_height(desc), 0.0f}, 0.0f);
  scenario.step(30);
  car->chassis->linear_velocity = {0.0f, 0.1f, 0.0f, 0.0f};
  int revision = car->chassis->update_revision;
  CarStepInput input = test_car_running_input();
  input.race_state = 4;
  // No physics step follows, so the exact zero comes from the exchange itself and not from
  // friction.
  scenario.drive(car, input);
  EXPECT_EQ(car->chassis->linear_velocity.y, 0.0f);
  EXPECT_EQ(car->chassis->update_revision, revision + 1);
}

TEST(CarChassisExchange, CountdownNeverShowsTheModelASpeedUp) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  TestCar* car = scenario.add_test_car(desc, {0.0f, 0.0f, test_car_resting_height(desc), 0.0f}, 0.0f);
  scenario.step(30);
  car->model.velocity[0] = 0.0f;
  car->model.velocity[1] = 0.01f;
  car->chassis->linear_velocity = {0.0f, 3.0f, 0.0f, 0.0f};  // 0.05 per step, faster than the model knew
  CarStepInput input = test_car_running_input();
  input.race_state = 1;
  scenario.drive(car, input);
  EXPECT_NEAR(std::hypot(car->model.velocity[0], car->model.velocity[1]), 0.01f, 1e-6f);
}

TEST(CarChassisExchange, ScriptWithRestartReplaysBitForBit) {
  const std::vector<uint8_t> first = run_script(-1);
  EXPECT_EQ(run_script(-1), first) << "second run in the same process";
  EXPECT_NE(run_script(2000), first) << "one changed input must change the run";

  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    std::vector<uint8_t> poses = run_script(-1);
    size_t written = 0;
    while (written < poses.size()) {
      ssize_t n = write(channel[1], poses.data() + written, poses.size() - written);
      if (n <= 0) _exit(1);
      written += static_cast<size_t>(n);
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit would
    // run and flush again.
    _exit(0);
  }
  // read reports the end only when every write end is closed, the parent's own included; otherwise
  // the loop below would never finish.
  close(channel[1]);
  std::vector<uint8_t> other;
  uint8_t buffer[65536];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof(buffer))) > 0;)
    other.insert(other.end(), buffer, buffer + n);
  close(channel[0]);
  int status = 0;
  // Waiting comes after reading, since a child blocked on a full pipe would never exit.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(other, first) << "run in another process";
}
