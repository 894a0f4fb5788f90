// Cost of one physics step of a busy race: 50 awake boxes resting on the plane and 2 test cars driving
// with gas held, stepped as the race does. Reports the median and the worst step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/support/physics_scenario.h"

namespace {

void BM_PhysicsStep(benchmark::State& state) {
  TestCarDesc desc;
  PhysicsScenario scenario;
  scenario.add_plane();
  for (int i = 0; i < 50; ++i) {
    Transform t;
    t.origin = {-7.5f + 1.5f * (i % 10), 20.0f + 1.5f * (i / 10), 0.5f, 0.0f};
    RigidBody* box = scenario.add_box({0.5f, 0.5f, 0.5f, 0.0f}, 20.0f, t);
    box->activation_state = kActivationAlwaysActive;
  }
  const float height = desc.wheel_radius + desc.rest_length;
  TestCar* cars[] = {scenario.add_test_car(desc, {-10.0f, -20.0f, height, 0.0f}, 0.0f),
                     scenario.add_test_car(desc, {10.0f, -20.0f, height, 0.0f}, 0.0f)};
  CarStepInput input{};
  input.race_state = 2;
  input.surface = "asphalt";
  input.condition = 1.0f;
  input.gas = true;
  scenario.step(60);

  std::vector<double> micros;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (TestCar* car : cars) scenario.drive(car, input);
    scenario.step();
    auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["worst_us"] = micros.back();
}
// A minute and a half of race at most, so that the cars stay on the plane's busy part.
BENCHMARK(BM_PhysicsStep)->Iterations(5400)->Unit(benchmark::kMicrosecond);

}  // namespace
