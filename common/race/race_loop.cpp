/*
 * Turns uneven frame times into equal simulation steps and runs a race from countdown to report.
 * race_step banks frame time in race_state.accumulator and spends it in race_fixed_step, which
 * takes each slot's car from driving through physics, gates, effects and camera to its HUD. The
 * gate pass and the countdown change the state code in mid-step, and later parts of the same step
 * act on the new value. race_start and race_full_restart share restart, which resets the race and
 * then opens the countdown. Cars and controls of the used slots must exist before the HUDs are
 * created.
 */
#include "common/race/race_loop.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/vec2.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_ghosts.h"
#include "common/race/race_state.h"
#include "common/race/race_timing.h"
#include "common/race_car/car_placement.h"
#include "common/race_car/race_car.h"
#include "common/race_car/race_poses.h"
#include "common/race_car_effects/car_dust_and_sound.h"
#include "common/race_car_effects/car_effects.h"
#include "common/race_physics/race_contacts.h"
#include "common/race_physics/race_world.h"
#include "common/race_scenery/race_movables.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_touch_controls.h"
#include "common/road/road.h"

namespace {

// Added once per race_step call whatever the frame's length, so the frame clock counts frames: 60
// calls advance it by one second even if they took two.
constexpr float kFrameClockStep = 1.0f / 60.0f;
constexpr float kCameraFollowTilt = 1.0471976f;  // 60 degrees

RaceStepObserver step_observer = nullptr;
void* step_observer_user = nullptr;

// total_force lasts from step to step, so gravity is added before the simulation and the sum
// zeroed after it; without the zeroing gravity would pile up. Sleeping bodies get no gravity.
void physics_step() {
  for (RigidBody* body : phys_world->bodies) {
    if (body->activation_state != kActivationSleeping) body->total_force += body->gravity_force;
  }
  phys_world->step_simulation();
  for (RigidBody* body : phys_world->bodies) {
    if (body->activation_state != kActivationSleeping) body->total_force = Vector3{};
  }
}

void movables_step() {
  Vec2 cars[2];
  const uint32_t count = race_slot_count();
  for (uint32_t slot = 0; slot < count; ++slot) {
    const Vector3 p = car_chassis(race_state.cars[slot])->world_transform.origin;
    cars[slot] = Vec2{p.x, p.y};
  }
  race_movables_step(cars, count);
}

void car_after_physics(uint32_t slot) {
  race_count_wheels_in_contact(slot);
  race_collision_damage(slot);
  race_sample_drawn_poses(slot);
  // May finish or report the race. Reporting zeroes the car's speed, so the top speed update below
  // then sees 0, and race_fixed_step takes no replay sample in that step.
  race_gate_pass(slot);
  race_track_car_on_roads(slot);
  race_update_top_speed(slot);
  race_jumps_and_landings(slot);
}

void camera_step(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  // Beyond 60 degrees of tilt the camera is given its own heading back, so it does not swing round
  // with a car that is rolling over.
  const float heading = race_car_tilt(slot) > kCameraFollowTilt
                            ? car->camera.heading
                            : race_rotation_heading(car->current_rotation);
  const CarDynamics& d = car->dynamics;
  const float ratio = std::clamp(std::fabs(d.speed) / d.speed_max, 0.0f, 1.0f);
  race_camera_update(&car->camera, race_state.controls[slot], heading, ratio, kPhysStep);
}

// Race time grows at the end of a step, so gates and replay samples see the time at which the step
// began: the first running step works at 0. It keeps growing while a finished car coasts. With two
// slots, the first HUD to end its countdown starts the race for both.
void countdown_or_race_time() {
  if (race_state.state_code != RACE_COUNTDOWN) {
    race_state.race_time += kRaceStep;
    return;
  }
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    if (hud_countdown_tick(race_state.huds[slot]) != 0) continue;
    race_state.race_time = 0;
    // The start is signalled once, however many HUDs end their countdown in this step.
    if (race_state.state_code == RACE_COUNTDOWN) race_state.host.call(&RaceHost::raceStarted);
    race_state.state_code = RACE_RUNNING;
  }
}

// race_reset leaves state 0, so the countdown state must be set after it, and the HUDs are laid
// out last because they are placed for that state. When this runs inside a fixed step, the zeroed
// accumulator also ends the loop in race_step.
void restart(bool slide_in) {
  if (!race_state.track_loaded) return;
  race_state.host.call(&RaceHost::applyCarDamage);
  race_reset();
  // A fresh race owes no frame time: steps fall on the frames as they did in it.
  race_state.accumulator = 0;
  race_state.interpolation = 0;
  race_state.state_code = RACE_COUNTDOWN;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    if (slide_in) {
      hud_reset_for_start(race_state.huds[slot]);
    } else {
      hud_reset_in_place(race_state.huds[slot]);
    }
  }
  race_lay_out_huds();
}

}  // namespace

void race_set_step_observer(RaceStepObserver observer, void* user) {
  step_observer = observer;
  step_observer_user = user;
}

void race_step(double frame_time) {
  // A clock that jumped back or broke owes the race nothing; a stalled one at most a quarter second.
  if (!std::isfinite(frame_time)) frame_time = 0;
  frame_time = std::clamp(frame_time, 0.0, kRaceMaxFrameTime);
  if (race_state.track_loaded && race_state.state_code != RACE_PREPARED && !race_state.paused) {
    race_state.accumulator += frame_time;
    while (race_state.accumulator >= kRaceStep) {
      // Taken off before the step: a restart within the step zeroes the accumulator, and a later
      // subtraction would leave it one step below zero. A full 0.25 s on an empty accumulator
      // gives 14 steps, as 15 need slightly more than 0.25 s; the rest is carried over.
      race_state.accumulator -= kRaceStep;
      race_fixed_step();
    }
    race_send_report();
  }
  race_state.frame_clock += kFrameClockStep;
  // Less than one step is left here, so this is the fraction from 0 to 1 between the last two
  // steps: 0.005 s left gives 0.3. During a pause the accumulator stands still, and so does the
  // fraction.
  race_state.interpolation = static_cast<float>(race_state.accumulator * kRaceStepsPerSecond);
}

void race_fixed_step() {
  if (!race_state.track_loaded) return;
  const uint32_t slots = race_slot_count();
  for (uint32_t slot = 0; slot < slots; ++slot) {
    race_drive_car(slot);
    // Must come before the physics step, so that the gate pass and the damage after it work from
    // this step's contacts.
    race_contacts_clear(slot);
  }
  physics_step();
  movables_step();
  for (uint32_t slot = 0; slot < slots; ++slot) car_after_physics(slot);
  if (race_state.state_code == RACE_RUNNING || race_state.state_code == RACE_FINISHED) {
    race_record_replay_samples();
    race_step_ghosts();
    // Counting down after the sampling is what makes the interval 20 steps: a sample sets 20, this
    // makes it 19 at once, and zero is reached again just before the 21st step.
    race_count_down_replay();
  }
  for (uint32_t slot = 0; slot < slots; ++slot) {
    race_car_dust_and_sound(slot);
    RaceCar* car = race_state.cars[slot];
    car_effects_after_physics(car, race_car_slip_measure(car));
  }
  for (uint32_t slot = 0; slot < slots; ++slot) {
    camera_step(slot);
    car_effects_after_camera(race_state.cars[slot], race_state.scene_projection);
  }
  countdown_or_race_time();
  for (uint32_t slot = 0; slot < slots; ++slot) {
    controls_update_restart_hold(race_state.controls[slot]);
    hud_update(race_state.huds[slot], race_state.state_code, race_state.controls[slot], kPhysStep);
  }
  if (step_observer) step_observer(step_observer_user);
}

void race_start() { restart(true); }

void race_full_restart() { restart(false); }

void race_restart_from_checkpoint(uint32_t slot) {
  if (!race_state.track_loaded || slot >= race_slot_count()) return;
  const uint32_t passed = race_state.cars[slot]->checkpoint_times.size;
  if (passed > 0) {
    // Gates are booked in order without gaps, so the count gives the last one: with two passed,
    // the car goes to checkpoints[1]. Race time and booked splits stay as they are.
    race_place_car_at_distance(slot, race_state.roads[0]->checkpoints[passed - 1]);
    return;
  }
  // A screen that is gone also answers zero, so nothing restarts then.
  if (race_state.host.call(&RaceHost::raceRestarted) == 0) return;
  restart(false);
}

void race_apply_control_type() {
  if (!race_state.track_loaded) return;
  // Ended once before the loop, so a change away from tilt leaves it off and tilt chosen again
  // starts afresh.
  race_state.host.call(&RaceHost::endTiltControl);
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    RaceTouchControls* controls = race_state.controls[slot];
    controls->control_type = race_state.host.call(&RaceHost::getControlType);
    if (controls->control_type == CONTROL_TILT) race_state.host.call(&RaceHost::startTiltControl);
    controls_apply_layout(controls);
    race_state.cars[slot]->dynamics.tilt_steering =
        controls->control_type == CONTROL_TILT || controls->control_type == CONTROL_WHEEL;
  }
}

void race_lay_out_huds() {
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot)
    hud_update(race_state.huds[slot], race_state.state_code, race_state.controls[slot], 0.0f);
}

void race_create_huds() {
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    race_state.huds[slot] = new RaceHud;
    hud_create(race_state.huds[slot], slot);
    RaceHud* hud = race_state.huds[slot];
    ControlsHud nodes;
    nodes.controls_group = hud->controls_group;
    nodes.pause[0] = hud->pause_button;
    nodes.pause[1] = hud->pause_button_pressed;
    nodes.restart[0] = hud->restart_button;
    nodes.restart[1] = hud->restart_button_pressed;
    nodes.width = static_cast<float>(hud->width);
    nodes.height = static_cast<float>(hud->height);
    controls_attach_hud(race_state.controls[slot], nodes);
    race_state.controls[slot]->restarts = {race_restart_from_checkpoint, race_full_restart};
  }
}

void race_destroy_huds() {
  // Walks both slots rather than race_slot_count, so the result does not depend on the race type.
  // The nulled pointers make a second call harmless.
  for (RaceHud*& hud : race_state.huds) {
    if (!hud) continue;
    hud_destroy(hud);
    delete hud;
    hud = nullptr;
  }
}
