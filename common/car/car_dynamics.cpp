/*
 * Advances a car by one fixed step, turning pedals and steering into a signed speed, a heading and
 * a requested change of the chassis velocity. car_step is the entry: the airborne case and the
 * race states other than running return early, while the running path goes through gearbox, slide,
 * steering, yaw, pedals, drag, pull and body tilt. That order matters because later stages read
 * what earlier ones wrote. The reference speed and the two surface curves are module-wide, so
 * initialising one car or changing its surface also affects the others.
 */
#include "common/car/car_dynamics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/car/car_curves.h"
#include "platform/base/log.h"

namespace {

// One metre per step is 60 metres per second at 60 steps a second, and 60 × 3.6 = 216 km/h.
constexpr float kKmhPerSpeed = 216.0f;
constexpr float kStepsPerSecond = 60.0f;
constexpr int kRaceRunning = 2;
constexpr int kRaceFinished = 3;
constexpr int kRaceReported = 4;

// Tuning of each tyre surface class.
struct SurfaceSet {
  const char* name;  // null for every other name
  float max_slide_times_grip;
  float slide_gain;
  float recovery;
  double slide_speed_factor;  // of speed_max × 1.0526316, applied in double precision
  float steer;
  float rolling;
  float drag;
  Curve3 slide_curve;
  Curve3 recovery_curve;
};

constexpr Curve3 kAsphaltRecovery = curve3_make(0.3f, 0.6f, 1.0f, 0.7f, 0.75f, 1.0f);
constexpr Curve3 kLooseRecovery = curve3_make(0.3f, 0.6f, 1.0f, 0.75f, 0.7f, 1.0f);

// The entry with the null name must stay last: surface_set stops at it, so a set placed after it
// would not be found. Index 3 is also used directly for the initial curves.
constexpr SurfaceSet kSurfaceSets[] = {
    {"asphalt", 38.0f, 1.1f, 1.32f, 0.4, 1.0f, 0.995f, 0.0003f,
     curve3_make(0.3f, 0.7f, 0.14f, 0.62f, 0.85f, 0.95f), kAsphaltRecovery},
    {"gravel", 54.0f, 1.19f, 1.21f, 0.28, 0.98f, 0.989f, 0.0009f,
     curve3_make(0.25f, 0.75f, 0.25f, 0.48f, 0.42f, 0.95f), kLooseRecovery},
    {"ice", 78.0f, 1.29f, 1.13f, 0.05, 0.55f, 0.995f, 0.0003f,
     curve3_make(0.15f, 0.75f, 0.6f, 0.48f, 0.42f, 0.95f), kLooseRecovery},
    {nullptr, 63.0f, 1.28f, 1.16f, 0.13, 0.88f, 0.97f, 0.009f,
     curve3_make(0.35f, 0.75f, 0.45f, 0.48f, 0.42f, 0.95f), kLooseRecovery},
};

// Module-level state shared by every car of the race.
float g_ref_speed = 1.02f;
Curve3 g_surface_slide_curve = kSurfaceSets[3].slide_curve;
Curve3 g_surface_recovery_curve = kSurfaceSets[3].recovery_curve;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// The curve at x clamped to 0..1.
float eval01(const Curve3& curve, float x) { return curve3_eval(curve, clamp01(x)); }

// -1, 0 or 1.
float sign_or_zero(float x) { return x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f; }

// -1 below zero, else 1.
int travel_direction(float x) { return x < 0.0f ? -1 : 1; }

float clamp_symmetric(float x, float limit) { return std::min(std::max(x, -limit), limit); }

// How far the wheel turns this step toward the input; `away` when it points the other way.
float steering_step(const CarDynamics& car, bool away) {
  // The wheel turns faster the further the car slides. With slide 1, max_slide 38, surface_steer 1
  // and steer_change 0.065, a standing car gets 0.7 × 0.659 × 0.065, about 0.03 a step, or 0.054
  // when `away` is set.
  float k = eval01(SteerSlideCurve, car.slide / car.max_slide);
  float m = away ? 1.8f : 1.0f;
  return eval01(SteerRateCurve, car.speed / car.speed_max) * car.surface_steer * k * m * car.steer_change;
}

// Released steering: the wheel relaxes and costs a third of the full steering drag.
void relax_steering(CarDynamics& car) {
  // Decays without snapping to 0; about six steps halve the wheel position.
  car.steering = car.steering * 0.89f;
  car.speed -= car.speed * eval01(SteerDragCurve, std::fabs(car.steering)) / 3.0f;
  car.steering_active = false;
}

// Activity is judged after the drag is taken off, and on the absolute speed, so steering in
// reverse counts too.
void apply_steering_drag(CarDynamics& car) {
  car.speed -= car.speed * eval01(SteerDragCurve, std::fabs(car.steering));
  car.steering_active = std::fabs(car.speed * kKmhPerSpeed) > 5.0f;
}

// An analog controller takes precedence over tilt_steering, and the buttons are read only when
// neither applies.
void steer(CarDynamics& car, const CarStepInput& in) {
  if (in.analog) {
    car_steer_analog(car, in.analog_steering);
  } else if (car.tilt_steering) {
    car_steer_tilt(car, in.steer_angle);
  } else {
    car_steer_buttons(car, in.left, in.right);
  }
}

// Writes only the requested change; the velocity itself is left alone. A slide of 1 asks for the
// whole gap to the heading in one step, a slide of 38 for a thirty-eighth of it, which is what
// lets the car drift.
void pull_toward_heading(CarDynamics& car) {
  float forward_x = -std::sin(car.heading) * car.speed;
  float forward_y = std::cos(car.heading) * car.speed;
  car.velocity_change[0] = (forward_x - car.velocity[0]) / car.slide;
  car.velocity_change[1] = (forward_y - car.velocity[1]) / car.slide;
}

// Moves the slide factor toward what gas, brake, steering, slip and surface ask for.
void update_slide(CarDynamics& car, bool gas, bool brake) {
  // The forward direction lies at heading + pi/2, so theta is that angle minus the velocity's
  // angle. Taking atan2 of its sine and cosine wraps it into -pi..pi, however many turns heading
  // has accumulated.
  float theta = 1.5707964f - std::atan2(car.velocity[1], car.velocity[0]) + car.heading;
  car.slip_angle = std::fabs(std::atan2(std::sin(theta), std::cos(theta)));
  // Slip as a fraction of 70 degrees (1.2217 rad): 35 degrees gives 0.5, and anything beyond 70
  // counts as 1.
  float s = clamp01(car.slip_angle * 0.8185111f);
  float grip = curve3_eval(SlipGripCurve, s);
  if (!gas) grip = grip * 0.998f;

  float n = clamp01(car.speed / g_ref_speed);
  float target;
  // Slide grows when the car is powered through a turn or braked above slide_speed. On asphalt at
  // 0.3 of the reference speed, with gas, no brake and little slip, the gain is 1 + 0.62 × 0.1 =
  // 1.062, so a slide of 10 aims at 10.62 and moves 0.4 of the way, to 10.248.
  if ((gas && car.steering_active) || (brake && car.speed > car.slide_speed)) {
    float gain = 1.0f + curve3_eval(g_surface_slide_curve, n) * (car.surface_slide_gain - 1.0f);
    target = std::min(car.max_slide, car.slide * grip * gain);
  } else if (brake && car.steering_active) {
    // Here the car may be rolling backwards, so the absolute speed picks the point on the curve.
    float gain = 1.0f + eval01(g_surface_slide_curve, std::fabs(car.speed) / g_ref_speed) *
                            (car.surface_slide_gain - 1.0f);
    target = std::min(car.max_slide, car.slide * gain);
  } else if (car.speed >= car.slide_speed) {
    // At or above slide_speed the surface's recovery counts only 0.3 as much as below it, so a
    // fast slide dies away more slowly.
    float recovery = 1.0f + 0.3f * curve3_eval(g_surface_recovery_curve, n) * (car.surface_recovery - 1.0f);
    target = std::max(1.0f, car.slide * curve3_eval(SlipRecoveryCurve, s) / recovery);
  } else {
    float recovery = 1.0f + curve3_eval(g_surface_recovery_curve, n) * (car.surface_recovery - 1.0f);
    target = std::max(1.0f, car.slide * grip / recovery);
  }
  // Slide builds up faster than it fades, and braking quickens both.
  float rate = target > car.slide ? (brake ? 0.7f : 0.4f) : (brake ? 0.5f : 0.25f);
  car.slide = car.slide + (target - car.slide) * rate;
}

void brake_or_reverse(CarDynamics& car, int wheels, float damage, float top) {
  // An analog pedal is taken as it is; a button ramps up and reaches full brake after 13 steps.
  car.brake_pedal = car.analog_brake > 0.0f ? car.analog_brake : clamp01(car.brake_pedal + 0.08f);
  if (car.reverse_timer > 0) {
    --car.reverse_timer;
    car.lamp_state = kCarLampsBrake;
  } else if (car.speed > 0.0f) {
    car.lamp_state = kCarLampsBrake;
    float decel = car.brake_pedal * static_cast<float>(wheels) * 0.25f *
                  curve3_eval(DamageCurveBrake, damage) * car.decel *
                  eval01(BrakeCurve, std::fabs(car.speed) / top);
    // The floor keeps the car slowing even when full damage takes the brake factor to 0; without
    // it the speed might never reach 0 and reverse would stay out of reach.
    car.speed -= std::max(decel, 0.005f);
    car.gas_pedal = car.gas_pedal * 0.974f;
  } else {
    car.lamp_state = kCarLampsReverse;
    car.gas_pedal = clamp01(car.gas_pedal + 0.013333334f);
    // Reverse uses the torque curve's value at 0 rpm and no gear ratio. gas_pedal serves as its
    // throttle, starting from what braking left of it. The limit of -0.3 is 64.8 km/h before
    // damage lowers it.
    float push = 60.0f * eval01(TractionCurve, std::fabs(car.speed) / top) * car.gas_pedal *
                 EngineTorqueCurve.y0 * car.gearbox.power;
    car.speed = std::max(car.speed - push, -0.3f * curve3_eval(DamageCurveTopSpeed, damage));
  }
}

// Speed shrinks by a fixed share, so it fades out instead of stopping sharply: on asphalt 0.995 a
// step leaves about 74 percent after 60 steps, before drag.
void coast(CarDynamics& car) {
  if (car.gearbox.gear == 0) car_engine_rev(car.gearbox, false);
  car.gearbox.throttle = car.gearbox.throttle * 0.95f;
  car.gas_pedal = car.gas_pedal * 0.9f;
  car.brake_pedal = clamp01(car.brake_pedal - 0.1f);
  car.speed = car.speed * car.rolling;
}

void drive(CarDynamics& car, int wheels, float damage, float top) {
  CarGearbox& gb = car.gearbox;
  if (gb.gear == 0) car_engine_rev(gb, true);
  // During a gear change the throttle falls while gas_pedal holds its value, so the pull resumes
  // from there afterwards.
  if (gb.shift_timer < 1) {
    gb.throttle = clamp01(gb.throttle + 0.045f);
    if (car.analog_gas > 0.0f) {
      car.gas_pedal = std::min(clamp01(car.gas_pedal + 0.041666668f), car.analog_gas);
    } else {
      // Pulling away in a low gear takes 67 steps to full gas instead of 24. The brake pedal is
      // tested before the line below releases it, so recent braking selects the faster ramp.
      float p = gb.gear > 1 || car.brake_pedal > 0.01f ? 0.041666668f : 0.015f;
      car.gas_pedal = clamp01(car.gas_pedal + p);
    }
  } else {
    gb.throttle = gb.throttle * 0.95f;
  }
  car.brake_pedal = clamp01(car.brake_pedal * 0.3f);

  if (car.reverse_timer > 0) {
    --car.reverse_timer;
    car.lamp_state = kCarLampsBrake;
  } else if (car.speed >= 0.0f) {
    float drive = curve3_eval(DamageCurvePower, damage) * static_cast<float>(wheels) * 0.25f;
    // Force scales with the wheels on the ground, two of four giving half, and active steering
    // leaves only a third of it.
    if (car.steering_active) drive = drive / 3.0f;
    float force = 0.0f;
    if (gb.gear != 0) {
      force = eval01(EngineTorqueCurve, gb.rpm / kCarMaxRpm) * gb.ratio[gb.gear] * gb.power;
      // A change in progress passes little force at first, more as it goes on.
      if (gb.shift_timer > 0) force = force / static_cast<float>(gb.shift_time - gb.shift_timer);
    }
    float gain = eval01(TractionCurve, car.speed / top) * drive * car.gas_pedal * force;
    // The cap also pulls a car that is above `top`, for example after new damage, down to it in a
    // single step.
    car.speed = std::min(car.speed + gain, top);
  } else {
    // Gas while rolling backwards first acts as a brake. The brake pedal has just been cut to 0.3
    // of its value, so the floor of 0.01 guarantees progress: from -0.3 it needs about 30 steps at
    // most.
    car.lamp_state = kCarLampsBrake;
    car.speed +=
        std::max(car.decel * car.brake_pedal * eval01(BrakeCurve, std::fabs(car.speed) / top), 0.01f);
  }
}

// Needs the final speed and yaw rate of the step, and prev_speed and prev_yaw_rate from before it.
// With fewer than four wheels down the targets are 0 and the body eases back to level; a damping
// of 0.1 closes a tenth of the gap each step.
void tilt_body(CarDynamics& car, int wheels) {
  float pitch_target = 0.0f;
  float roll_target = 0.0f;
  if (wheels == 4) {
    pitch_target = clamp_symmetric((car.speed - car.prev_speed) * kStepsPerSecond * car.pitch_accel_affinity,
                                   car.pitch_limit);
    roll_target = (car.yaw_rate - car.prev_yaw_rate) * kStepsPerSecond * car.angular_accel_affinity;
    if (car.speed * kKmhPerSpeed > 100.0f)
      roll_target += car.yaw_rate * car.speed * kKmhPerSpeed * car.roll_speed_affinity;
    if (car.speed < 0.0f) roll_target = -roll_target;
    roll_target = clamp_symmetric(roll_target, car.roll_limit);
  }
  car.pitch += (pitch_target - car.pitch) * car.pitch_damping;
  car.roll += (roll_target - car.roll) * car.roll_damping;
}

const SurfaceSet& surface_set(const char* name) {
  for (const SurfaceSet& set : kSurfaceSets) {
    // The null test must come first, since strcmp needs a real string. An empty surface name
    // matches none of the named sets and so ends at the last entry.
    if (set.name == nullptr || std::strcmp(set.name, name) == 0) return set;
  }
  return kSurfaceSets[3];
}

// Sets the slide to its maximum while racing, so the car lands loose and regains its line
// gradually. Steering still moves the wheel but does not turn the heading here.
void step_in_air(CarDynamics& car, const CarStepInput& in, bool gas, bool brake) {
  if (in.race_state == kRaceRunning) car.slide = car.max_slide;
  steer(car, in);
  car.lamp_state = brake ? kCarLampsBrake : kCarLampsOff;
  if (in.race_state == kRaceRunning) {
    car_engine_rev(car.gearbox, gas);
  } else {
    car_gearbox_update(car.gearbox, car);
  }
  // Comes last and replaces the speed, including any steering drag just taken off. The result is a
  // magnitude, so a car that left the ground in reverse has a positive speed.
  car.speed = std::sqrt(car.velocity[0] * car.velocity[0] + car.velocity[1] * car.velocity[1]);
}

}  // namespace

float car_ref_speed() { return g_ref_speed; }

void car_init(CarDynamics& car, float heading, float speed_max, float speed_max_undamaged, float decel,
              float power_coeficient, float grip, float steer_speed_multiplier, float steer_change,
              float pitch_accel_affinity, float pitch_limit, float pitch_damping,
              float angular_accel_affinity, float roll_speed_affinity, float roll_limit, float roll_damping) {
  // Clears tilt_steering and the surface name too, so a caller that wants tilt steering has to set
  // it after this call.
  car = CarDynamics{};
  car.lamp_state = kCarLampsBrake;
  car.speed_max = speed_max;
  car.speed_max_undamaged = speed_max_undamaged;
  car.decel = decel;
  car.grip = grip;
  car.steer_speed = steer_speed_multiplier * 0.074f;
  car.steer_change = car_steer_change(steer_change);
  car.surface_steer = 1.0f;
  // Only 0.3 of a car's difference from 1.05 counts: 0.95 gives 1.05 - 0.03 = 1.02.
  g_ref_speed = static_cast<float>(1.05 + 0.3 * (static_cast<double>(speed_max_undamaged) - 1.05));
  car.heading = heading;
  car.slide = 1.0f;
  car_gearbox_init(car.gearbox, power_coeficient, speed_max);
  // Reads speed_max, grip and the cleared surface name, so it has to follow their assignment.
  car_set_surface_params(car);
  car.pitch_accel_affinity = pitch_accel_affinity;
  car.pitch_limit = pitch_limit;
  car.pitch_damping = pitch_damping;
  car.angular_accel_affinity = angular_accel_affinity;
  car.roll_speed_affinity = roll_speed_affinity;
  car.roll_limit = roll_limit;
  car.roll_damping = roll_damping;
}

void car_init_defaults(CarDynamics& car) {
  car_init(car, 0.0f, 0.95f, 0.95f, 0.005f, 0.000069f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
           0.0f);
  g_ref_speed = 1.02f;
}

void car_set_surface_params(CarDynamics& car) {
  const SurfaceSet& set = surface_set(car.surface);
  car.max_slide = set.max_slide_times_grip / car.grip;
  car.surface_slide_gain = set.slide_gain;
  car.surface_recovery = set.recovery;
  // With speed_max 0.95 the base is 1.0, so cars slide under braking above 0.4 (86.4 km/h) on
  // asphalt but already above 0.05 (10.8 km/h) on ice.
  car.slide_speed = static_cast<float>((car.speed_max * 1.0526316f) * set.slide_speed_factor);
  car.surface_steer = set.steer;
  car.rolling = set.rolling;
  car.surface_drag = set.drag;
  g_surface_slide_curve = set.slide_curve;
  g_surface_recovery_curve = set.recovery_curve;
}

void car_step(CarDynamics& car, const CarStepInput& in) {
  bool gas = in.gas;
  bool brake = in.brake;
  car.analog_gas = 0.0f;
  car.analog_brake = 0.0f;
  // The analog values replace the gas and brake buttons entirely, but their strength is stored
  // only while the race runs.
  if (in.analog) {
    gas = in.analog_gas > 0.0f;
    brake = in.analog_brake > 0.0f;
    if (in.race_state == kRaceRunning) {
      car.analog_gas = in.analog_gas;
      car.analog_brake = in.analog_brake;
    }
  }

  if (in.wheels_on_ground == 0) {
    step_in_air(car, in, gas, brake);
    return;
  }

  float damage = clamp01(1.0f - in.condition);
  float top = curve3_eval(DamageCurveTopSpeed, damage) * car.speed_max;
  // A change takes 27 steps in a new car and 54 in a wrecked one; the fraction is dropped, so
  // condition 0.5 gives 40.
  car.gearbox.shift_time = static_cast<int>(54.0f - 27.0f * in.condition);

  if (in.surface != car.surface) {
    // The length is checked before copying because the buffer holds 11 characters plus the
    // terminator, which copy does not write itself.
    if (in.surface.size() > static_cast<size_t>(kCarSurfaceNameMax))
      FATAL("tyre surface \"%.*s\" is longer than %d characters", static_cast<int>(in.surface.size()),
            in.surface.data(), kCarSurfaceNameMax);
    in.surface.copy(car.surface, in.surface.size());
    car.surface[in.surface.size()] = '\0';
    car_set_surface_params(car);
  }

  switch (in.race_state) {
    case kRaceReported:
      car.lamp_state = kCarLampsBrake;
      car.yaw_rate = 0.0f;
      car.speed = 0.0f;
      car_gearbox_update(car.gearbox, car);
      car.velocity_change[0] = 0.0f;
      car.velocity_change[1] = 0.0f;
      return;
    case kRaceFinished:
      car.lamp_state = kCarLampsBrake;
      car_gearbox_update(car.gearbox, car);
      // After the finish input is ignored and the car rolls out, keeping about 9 percent of its
      // speed after 60 steps.
      car.speed = car.speed * 0.961f;
      car.yaw_rate = car.yaw_rate * 0.97f;
      car.heading += car.yaw_rate;
      pull_toward_heading(car);
      return;
    case kRaceRunning:
      break;
    default:
      // Before the start the engine only revs; the car does not move by itself.
      car_engine_rev(car.gearbox, gas);
      return;
  }

  car_gearbox_update(car.gearbox, car);
  // Runs before steer, so it sees steering_active from the previous step, while steer already uses
  // the new slide.
  update_slide(car, gas, brake);
  steer(car, in);

  // The sign of the speed reverses the turn when backing up, and a standing car does not turn.
  // With steer_speed 0.074 and full lock at a tenth of speed_max_undamaged, the rate is 0.074 ×
  // 0.42 = 0.031 rad a step.
  car.yaw_rate = car.steer_speed * car.steering * sign_or_zero(car.speed) *
                 eval01(YawRateCurve, std::fabs(car.speed) / car.speed_max_undamaged);
  if (brake) car.yaw_rate = car.yaw_rate * 0.98f;
  car.heading += car.yaw_rate;
  car.lamp_state = kCarLampsOff;

  // With both pedals down gas wins, although the brake has already affected slide and yaw above.
  if (brake && !gas) {
    brake_or_reverse(car, in.wheels_on_ground, damage, top);
  } else if (!gas) {
    coast(car);
  } else {
    drive(car, in.wheels_on_ground, damage, top);
  }

  // Holds the pedals off for 30 steps when a forward-moving car crosses into reverse and for 10
  // otherwise. Zero counts as forward, so stopping exactly at 0 starts no pause, and reversing
  // from there gives 10.
  if (travel_direction(car.prev_speed) != travel_direction(car.speed))
    car.reverse_timer = car.prev_speed > 0.0f ? 30 : 10;

  // The curve's argument is clamped at 0, where the curve is 0, so this drag does not slow a
  // reversing car.
  car.speed -= car.speed * car.surface_drag * eval01(DragCurve, car.speed / car.speed_max_undamaged);
  car.accelerating = car.speed > car.prev_speed;
  pull_toward_heading(car);
  tilt_body(car, in.wheels_on_ground);
}

void car_steer_analog(CarDynamics& car, float a) {
  car.steering_active = false;
  if (a == 0.0f) {
    relax_steering(car);
    return;
  }
  // Input is negative for left but the wheel is positive for left, hence the flipped sign.
  float target = a > 0.0f ? -std::fabs(a) : std::fabs(a);
  bool away = (a > 0.0f && car.steering > 0.0f) || (a < 0.0f && car.steering < 0.0f);
  float step = steering_step(car, away);
  bool partial = std::fabs(a) < 1.0f;
  if (a > 0.0f) {
    if (car.steering > target) {
      car.steering -= step;
    } else if (partial && car.steering < target) {
      // A step may carry the wheel past a partial target; this brings it back without crossing it.
      // For target -0.5, -0.52 × 0.89 = -0.463 is limited to -0.5, while -0.8 only relaxes to
      // -0.712.
      car.steering = std::min(car.steering * 0.89f, target);
    }
  } else {
    if (car.steering < target) {
      car.steering += step;
    } else if (partial && car.steering > target) {
      car.steering = std::max(car.steering * 0.89f, target);
    }
  }
  apply_steering_drag(car);
}

void car_steer_tilt(CarDynamics& car, float angle) {
  if (std::fabs(angle) <= 1.0f) {
    car.steering = car.steering * 0.4f;
    car.steering_active = false;
    return;
  }
  float c = sign_or_zero(angle) * std::min(std::fabs(angle), 25.0f);
  // Sets the wheel directly instead of stepping it. One degree of dead zone is removed and the
  // other 24 span the range, so 13 degrees gives -0.5 and 25 or more gives -1.
  car.steering = -(c - sign_or_zero(c)) * 0.041666668f;
  car.steering_active = std::fabs(angle) > 8.333333f && car.speed * kKmhPerSpeed > 5.0f;
  // Tilt costs speed only from 20 degrees on, unlike the other two modes, which charge drag at any
  // deflection.
  if (std::fabs(angle) >= 20.0f) car.speed -= car.speed * eval01(SteerDragCurve, std::fabs(car.steering));
}

void car_steer_buttons(CarDynamics& car, bool left, bool right) {
  if (!left && !right) {
    relax_steering(car);
    return;
  }
  // With both buttons held the wheel moves left, at the faster rate unless it is exactly centred.
  bool away = left && right ? car.steering != 0.0f : left ? car.steering < 0.0f : car.steering > 0.0f;
  float step = steering_step(car, away);
  if (left) {
    // The limit is tested before the step is added, so the wheel can end slightly beyond 1, for
    // example 0.99 + 0.03 = 1.02.
    if (car.steering < 1.0f) car.steering += step;
  } else if (car.steering > -1.0f) {
    car.steering -= step;
  }
  apply_steering_drag(car);
}
