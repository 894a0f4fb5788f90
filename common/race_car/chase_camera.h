#pragma once

#include <cstdint>

// The chase camera of a player car: it trails the car from behind and above, turning toward the car's
// heading and easing its distance and height toward values that grow with the car's speed. The race
// step advances it once per fixed step; the drawn frame blends the previous and current state into the
// view (car drawing). Main thread only.

struct RaceTouchControls;

struct ChaseCamera {
  float view[16];       // column-major view matrix of the drawn frame
  float eye_offset[3];  // R(orientation) · (0, height, distance) of the drawn frame
  float eye[3];         // eye position of the drawn frame
  // From camera space (looking along -z, y up) to the world; x, y, z, w.
  float orientation[4];
  float heading;  // radians in [0, 2π)
  float distance;
  float distance_min, distance_max;
  float height;
  float height_min, height_max;
  float rise_rate, fall_rate;               // per second, shared by distance and height
  float turn_rate, tilt_turn_rate;          // per second; the second while the car is steered by tilting
  float target_height, eye_raise, pull_in;  // used by the drawn view
  float further[2];                         // kept for the drawn view, cleared by the reset
  float previous_orientation[4];
  float previous_heading, previous_distance, previous_height;
};

// One step toward the target heading a (radians) at the speed ratio r (0..1) over dt seconds; returns
// the new heading. Only the control type of the controls is read: 2 (tilt) turns at the tilt rate.
float race_camera_update(ChaseCamera* camera, const RaceTouchControls* controls, float a, float r, float dt);

// Points the camera behind a freshly placed car with heading h: orientation and heading from h, the
// limits, rates and starting distance and height of the device class, and one update of zero length,
// so that the previous values equal the new ones.
void race_camera_reset(ChaseCamera* camera, const RaceTouchControls* controls, float h);

// Hands the projection and the camera's view of the frame to the renderer (view-projection, frustum,
// eye) and uploads the view-projection and eye to the race's programs of the current weather; a
// weather other than 1 to 3 uploads nothing.
void race_camera_apply(const ChaseCamera* camera, const float projection[16]);
