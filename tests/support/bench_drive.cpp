/*
 * Sets the touch controls of each race slot from the race state and the car's present speed. It
 * decides for one moment only, so it has to be called again as the race goes on.
 */
#include "tests/support/bench_drive.h"

#include <cmath>

#include "app/race_harness/race_harness.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_touch_controls.h"

namespace {

constexpr float kKmhPerStepSpeed = 216.0f;
// What the harness's touch steering leaves alone: 0.05 of its 0.35 radians of full lock.
constexpr float kSteeringDeadZone = 0.05f / 0.35f;

}  // namespace

void bench_drive_cars(bool along_road, float cruise_kmh) {
  const bool finished = race_state.state_code == RACE_FINISHED;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    RaceTouchControls* controls = race_state.controls[slot];
    const float kmh = std::fabs(race_state.cars[slot]->dynamics.speed) * kKmhPerStepSpeed;
    // Speed is taken without its sign: 0.5 per step is 108 km/h, so a cruise of 100 releases the
    // gas.
    controls->gas = !finished && (!along_road || kmh < cruise_kmh);
    controls->brake = finished;
    if (!along_road) continue;
    const float steering = race_harness_road_steering(slot);
    // Between about -0.143 and 0.143 both sides are released.
    controls->left = steering > kSteeringDeadZone;
    controls->right = steering < -kSteeringDeadZone;
  }
}
