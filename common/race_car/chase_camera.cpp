/*
 * Steps a camera that follows a heading and passes its view to the renderer. An update first keeps
 * the current state as the previous one, then eases height and distance toward values set by the
 * speed ratio, and turns the orientation quaternion and the plain heading angle by the same
 * fraction. The reset loads the limits and rates that the update depends on, so it has to come
 * before the first update. Applying the camera uses the view matrix stored in it, which must be
 * filled in for the frame by then.
 */
#include "common/race_car/chase_camera.h"

#include <cmath>
#include <cstring>

#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/race_view/race_touch_controls.h"
#include "common/resources/daytime.h"
#include "common/utils/device.h"

namespace {

constexpr float kHalfRoot2 = 0.70710677f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

float dot4(const float a[4], const float b[4]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// The camera looking horizontally along heading h: h about the world z axis after a quarter turn
// about x.
void heading_orientation(float h, float out[4]) {
  // At h = 0 this is (0.707, 0, 0, 0.707): the camera's -z maps to world +y and its y to world +z.
  // The result has unit length for any h.
  float c = std::cos(h * 0.5f) * kHalfRoot2;
  float s = std::sin(h * 0.5f) * kHalfRoot2;
  out[0] = c;
  out[1] = s;
  out[2] = s;
  out[3] = c;
}

// Eases value toward target at the rise or fall rate, then keeps it within [min, max].
float ease(float value, float target, float min, float max, float rise, float fall, float dt) {
  // From 13 toward 24 at a rise rate of 1.7, a step of 0.1 s gives 13.17. The fmin and fmax stop
  // the value at the target, so it never swings past it.
  if (value < target) value = std::fmin(target, value + rise * dt);
  if (value > target) value = std::fmax(target, value - fall * dt);
  return value < min ? min : std::fmin(value, max);
}

// fmod keeps the sign of its argument, so negative angles take the floor route: -0.5 becomes about
// 5.78.
float wrap_angle(float v) {
  if (v >= 0.0f) return std::fmod(v, kTwoPi);
  return v - std::floor(v / kTwoPi) * kTwoPi;
}

// The presets below are filled by position, so a change in the field order must be made in each of
// them too.
struct CameraPreset {
  float distance_min, distance_max, height_min, height_max;
  float rise_rate, fall_rate, turn_rate, tilt_turn_rate;
  float target_height, eye_raise, pull_in;
};

constexpr CameraPreset kTablet = {19, 29, 13, 24, 1.7f, 1.3f, 1.8f, 2.1f, 3.0f, 1.0f, 4.0f};
constexpr CameraPreset kTv = {19, 29, 13, 24, 1.7f, 1.3f, 1.0f, 2.1f, 0, 0, 0};
constexpr CameraPreset kPhone = {19, 29, 13, 24, 1.7f, 1.3f, 1.4f, 2.1f, 3.0f, 1.0f, 4.0f};
constexpr CameraPreset kOther = {12, 25, 13, 22, 1.9f, 1.4f, 1.2f, 2.1f, 0, 0, 0};

const CameraPreset& device_preset() {
  // The first match wins, and a device with none of these flags gets kOther.
  if (isIPadEarly || isIPad3 || isIPad4 || isIPadLate) return kTablet;
  if (isAppleTV) return kTv;
  if (isPhoneMid || isPhoneLate) return kPhone;
  return kOther;
}

}  // namespace

float race_camera_update(ChaseCamera* camera, const RaceTouchControls* controls, float a, float r, float dt) {
  // Copied before anything below changes, because the drawn frame blends from these values to the
  // new ones.
  std::memcpy(camera->previous_orientation, camera->orientation, sizeof camera->orientation);
  camera->previous_heading = camera->heading;
  camera->previous_distance = camera->distance;
  camera->previous_height = camera->height;

  float target[4];
  heading_orientation(a, target);
  // q and -q are the same rotation; taking the one on the camera's side makes the blend go the
  // short way round.
  if (dot4(camera->orientation, target) < 0.0f) {
    for (float& v : target) v = -v;
  }

  // On a phone r = 0.5 aims at a height of 18.5 and a distance of 24. A ratio outside 0..1 is
  // caught by the limits in ease.
  float span = camera->height_max - camera->height_min;
  camera->height = ease(camera->height, camera->height_min + span * r, camera->height_min, camera->height_max,
                        camera->rise_rate, camera->fall_rate, dt);
  span = camera->distance_max - camera->distance_min;
  camera->distance = ease(camera->distance, camera->distance_min + span * r, camera->distance_min,
                          camera->distance_max, camera->rise_rate, camera->fall_rate, dt);

  // The share of the remaining turn closed in this step, about 0.023 for a rate of 1.4 at 1/60 s.
  // It is not clamped, so dt must stay small enough to keep it at or below 1, or the camera turns
  // past its target.
  float t = (controls->control_type == CONTROL_TILT ? camera->tilt_turn_rate : camera->turn_rate) * dt;

  float d = dot4(camera->orientation, target);
  if (d < 0.0f) {
    for (float& v : target) v = -v;
    d = -d;
  }
  float w0 = 1.0f - t, w1 = t;
  // Slerp weights. When the rotations are less than about 5° apart the linear weights stay, as
  // sin_theta nears 0 there and the division would lose its precision.
  if (1.0f - d > 0.001f) {
    float theta = std::acos(d);
    float sin_theta = std::sin(theta);
    w0 = std::sin((1.0f - t) * theta) / sin_theta;
    w1 = std::sin(t * theta) / sin_theta;
  }
  float q[4];
  for (int i = 0; i < 4; ++i) q[i] = w0 * camera->orientation[i] + w1 * target[i];
  // Linear weights shorten the quaternion slightly, so it is brought back to unit length.
  float length = std::sqrt(dot4(q, q));
  for (int i = 0; i < 4; ++i) camera->orientation[i] = q[i] / length;

  float h = wrap_angle(camera->heading);
  a = wrap_angle(a);
  // Turn the short way round: 350° toward 10° goes up by 20°.
  if (std::fabs(a - h) > kPi) {
    if (a - h > 0.0f)
      h += kTwoPi;
    else
      a += kTwoPi;
  }
  // Both angles may lie above 2π here, hence the last wrap. With t = 0.1, a turn from 350° toward
  // 10° reaches 352°.
  camera->heading = wrap_angle(h + (a - h) * t);
  return camera->heading;
}

void race_camera_reset(ChaseCamera* camera, const RaceTouchControls* controls, float h) {
  float q[4];
  heading_orientation(h, q);
  if (dot4(q, camera->orientation) < 0.0f) {
    for (float& v : q) v = -v;
  }
  std::memcpy(camera->orientation, q, sizeof q);
  camera->heading = h;

  const CameraPreset& p = device_preset();
  camera->target_height = p.target_height;
  camera->eye_raise = p.eye_raise;
  camera->pull_in = p.pull_in;
  camera->further[0] = camera->further[1] = 0.0f;
  camera->distance_min = p.distance_min;
  camera->distance_max = p.distance_max;
  // Distance and height start at their upper limits and fall from there while the car is slow: 29
  // to 19 at 1.3 per second takes about 7.7 s.
  camera->distance = p.distance_max;
  camera->height_min = p.height_min;
  camera->height_max = p.height_max;
  camera->height = p.height_max;
  camera->rise_rate = p.rise_rate;
  camera->fall_rate = p.fall_rate;
  camera->turn_rate = p.turn_rate;
  camera->tilt_turn_rate = p.tilt_turn_rate;
  // Has to come last, as it reads the limits and rates set above. With dt = 0 nothing is eased and
  // the turn weights are 1 and 0.
  race_camera_update(camera, controls, h, 0.0f, 0.0f);
}

namespace {

// The programs of each weather that take the view-projection, and those that take the eye.
constexpr ShaderProgramId kClearViewPrograms[] = {
    SHADER_CAR_FLARE,       SHADER_DECAL,   SHADER_DECAL_TRANSPARENT, SHADER_SOLID,
    SHADER_MODEL,           SHADER_FOLIAGE, SHADER_MODEL_TRANSPARENT, SHADER_ROAD,
    SHADER_ROAD_TRANSITION, SHADER_ROUGH,   SHADER_ROUGH_HILL,        SHADER_CAR,
    SHADER_PARTICLE,        SHADER_BLOBS};
constexpr ShaderProgramId kClearEyePrograms[] = {SHADER_CAR};
// The flare, transparent model and plain particle programs have no fog variant in this list and
// are used as they are.
constexpr ShaderProgramId kFogViewPrograms[] = {
    SHADER_CAR_FLARE,         SHADER_DECAL_FOG,      SHADER_DECAL_TRANSPARENT_FOG,
    SHADER_SOLID_FOG,         SHADER_MODEL_FOG,      SHADER_FOLIAGE_FOG,
    SHADER_MODEL_TRANSPARENT, SHADER_ROAD_FOG,       SHADER_ROAD_TRANSITION_FOG,
    SHADER_ROUGH_FOG,         SHADER_ROUGH_HILL_FOG, SHADER_CAR_FOG,
    SHADER_PARTICLE,          SHADER_PARTICLE_FOG,   SHADER_BLOBS_FOG};
constexpr ShaderProgramId kFogEyePrograms[] = {
    SHADER_DECAL_FOG, SHADER_DECAL_TRANSPARENT_FOG, SHADER_MODELNODE_FOG, SHADER_SOLID_FOG,
    SHADER_MODEL_FOG, SHADER_FOLIAGE_FOG,           SHADER_ROAD_FOG,      SHADER_ROAD_TRANSITION_FOG,
    SHADER_ROUGH_FOG, SHADER_ROUGH_HILL_FOG,        SHADER_CAR_FOG,       SHADER_PARTICLE_FOG,
    SHADER_BLOBS_FOG};

}  // namespace

void race_camera_apply(const ChaseCamera* camera, const float projection[16]) {
  std::memcpy(gfx_state.projection, projection, sizeof gfx_state.projection);
  gfx_set_camera(camera->view);
  // Uniforms belong to a single program object, so a program left out of its weather's list would
  // go on drawing with an older camera.
  if (current_weather == 1) {
    gfx_load_camera(kClearViewPrograms, kClearEyePrograms);
  } else if (current_weather == 2 || current_weather == 3) {
    gfx_load_camera(kFogViewPrograms, kFogEyePrograms);
  }
}
