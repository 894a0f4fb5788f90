/*
 * Creates, resets and destroys the controls and car of each player slot, all held in race_state. A
 * car is built with a pointer to its slot's controls, so the controls are made first and destroyed
 * last. Changing cars replaces only the cars, keeps the controls and then resets the race.
 */
#include "common/race/race_cars.h"

#include <cmath>

#include "common/race/race_state.h"
#include "common/race/race_timing.h"
#include "common/race_car/car_placement.h"
#include "common/race_car/race_car.h"
#include "common/race_car_effects/car_dust_and_sound.h"
#include "common/race_view/pause_blur.h"
#include "common/race_view/race_touch_controls.h"
#include "common/road/road.h"
#include "platform/base/json.h"

namespace {

// The car of the active car's "model" and paint, tilt-steered when the controls steer by angle.
RaceCar* create_car(RaceTouchControls* controls) {
  const RaceHostRef& screen = race_state.host;
  const Json active = screen.call(&RaceHost::getActiveCar);
  const Json empty;
  // Falls back to a null JSON value when the host's answer is no object or has no "model".
  const Json& model = active.is_object() && active.contains("model") ? active["model"] : empty;
  RaceCar* car = race_car_create(new RaceCar, model, screen.call(&RaceHost::getActiveCarPaint), controls);
  car->dynamics.tilt_steering =
      controls->control_type == CONTROL_TILT || controls->control_type == CONTROL_WHEEL;
  return car;
}

void destroy_car(uint32_t slot) {
  if (!race_state.cars[slot]) return;
  car_destroy(race_state.cars[slot]);
  delete race_state.cars[slot];
  // Clearing the pointer makes a second call for the slot do nothing.
  race_state.cars[slot] = nullptr;
}

// The heading of a rotation: the yaw about the world's up axis.
float heading_of(const Quaternion& q) {
  // The angle of the rotated x axis in the ground plane: (0, 0, 0.7071, 0.7071) gives atan2(1, 0),
  // a quarter turn.
  return std::atan2(2.0f * (q.z * q.w + q.x * q.y), q.w * q.w + q.x * q.x - q.y * q.y - q.z * q.z);
}

}  // namespace

void race_create_player_slots() {
  const bool two_players = race_slot_count() == 2;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    auto* controls = new RaceTouchControls;
    // A lone player gets 0; two players get 1 and 2.
    controls_create(controls, two_players ? static_cast<int32_t>(slot) + 1 : 0, race_state.host);
    race_state.controls[slot] = controls;
    race_state.cars[slot] = create_car(controls);
  }
}

void race_destroy_player_slots() {
  // Goes over both slots whatever the current slot count is, so neither can be left behind.
  for (uint32_t slot = 0; slot < 2; ++slot) {
    destroy_car(slot);
    if (race_state.controls[slot]) {
      controls_destroy(race_state.controls[slot]);
      delete race_state.controls[slot];
      race_state.controls[slot] = nullptr;
    }
  }
}

void race_reset_cars() {
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    RaceCar* car = race_state.cars[slot];
    car->condition = race_state.host.call(&RaceHost::getNormalizedCarCondition);
    // Has to precede the camera reset below, which takes its heading from the car's rotation.
    race_place_car_at_distance(slot, race_state.roads[0]->start);
    car->contact_flag = 0;
    car->checkpoint_times.clear();
    car->finish_time = -1;
    race_camera_reset(&car->camera, race_state.controls[0], heading_of(car->current_rotation));
    car->top_speed = 0.0f;
    car->jump_max = 0.0f;
    car->jump_total = 0.0f;
    car->replay_samples.clear();
    race_reserve_replay(car);
  }
}

void race_setup_player_car() {
  if (!race_state.track_loaded) return;
  // Replacing a car here would pull it out of a race being started or driven.
  if (race_state.state_code == RACE_COUNTDOWN || race_state.state_code == RACE_RUNNING) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    destroy_car(slot);
    race_state.cars[slot] = create_car(race_state.controls[slot]);
  }
  // Restarts the car sound with the new active car's description.
  race_car_sound_stop();
  race_car_sound_start(race_state.host.call(&RaceHost::getActiveCar));
  race_reset();
  // The reset dropped any pause picture; the menu shows the new car.
  pause_blur_request();
}
