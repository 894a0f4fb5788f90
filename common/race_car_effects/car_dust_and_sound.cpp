/*
 * Derives a car's dust rate and sound parameters from its dynamics after a physics step. One slip
 * measure feeds both the dust and the drift sounds. Engine and surface sounds are started and
 * stopped separately, and only while the sound bank is started.
 */
#include "common/race_car_effects/car_dust_and_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/particles/particle_emitter.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/base/json.h"

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kFullSlipDegrees = 35.0f;
constexpr float kMinDustRate = 5.0f;
constexpr float kDirtDriftGain = 3.0f;
constexpr int kShiftEndedLock = 60;
constexpr float kKmhPerStepSpeed = 216.0f;
constexpr float kStandstillKmh = 2.0f;  // slower counts as standing, as for hits
constexpr float kDustCatchUp = 0.25f;   // seconds

bool on_asphalt(const RaceCar* car) { return std::strcmp(car->dynamics.surface, "asphalt") == 0; }

// The car's "engine_sound_type"; 0 (the plain engine) when it has none.
int32_t engine_sound_type(const Json& car) {
  // A value that is not a whole number, such as a text, counts as missing too.
  if (!car.is_object()) return 0;
  const auto found = car.find("engine_sound_type");
  return found != car.end() && found->is_number_integer() ? found->get<int32_t>() : 0;
}

}  // namespace

float race_car_slip_measure(const RaceCar* car) {
  const CarDynamics& d = car->dynamics;
  const float planar = std::sqrt(d.velocity[0] * d.velocity[0] + d.velocity[1] * d.velocity[1]);
  // Standing, reversing and almost no planar movement give 0, where a slip angle means little.
  if (d.speed <= 0.0f || planar <= 0.01f) return 0.0f;
  // Speed and angle multiply: 35 degrees at half of speed_max gives 0.5. A negative angle is
  // clamped to 0.
  return std::clamp(d.speed * kDegreesPerRadian * d.slip_angle / (d.speed_max * kFullSlipDegrees), 0.0f,
                    1.0f);
}

float race_car_dust_rate(const RaceCar* car, float slip) {
  if (car->airborne || on_asphalt(car)) return 0.0f;
  const CarDynamics& d = car->dynamics;
  float m = 150.0f, k = 90.0f;
  // Ice is tested first, so it keeps its low factors on Apple TV as well.
  if (std::strcmp(d.surface, "ice") == 0) {
    m = k = 60.0f;
  } else if (isAppleTV) {
    m = k = 210.0f;
  }
  // Half speed with slip 0.5 on other ground gives 75 + 45 = 120, just at the usual cap. Rates
  // below 5 become 0.
  float rate = std::fabs(d.speed) * m / d.speed_max + slip * k;
  if (rate < kMinDustRate) rate = 0.0f;
  return std::min(rate, isAppleTV ? 420.0f : 120.0f);
}

void race_car_dust_and_sound(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  const float slip = race_car_slip_measure(car);
  car->dust->emit_rate = race_car_dust_rate(car, slip);
  // A frame catches up with at most a stalled frame's time of dust.
  car->dust_seconds = std::min(car->dust_seconds + kPhysStep, kDustCatchUp);
  const bool sound = sound_bank.sfx_volume != 0.0f;
  const CarGearbox& gearbox = car->dynamics.gearbox;
  if (sound && sound_bank.engine_event) {
    sound_check_result(sound_bank.rpm.setValue(gearbox.rpm));
    sound_check_result(sound_bank.load.setValue(gearbox.throttle));
  }
  const bool asphalt = on_asphalt(car);
  if (sound) {
    // One of the two drift parameters is always 0. On dirt the gain saturates early: slip 0.4
    // gives 1.2, cut to 1.
    sound_check_result(sound_bank.drift_asphalt.setValue(asphalt ? slip : 0.0f));
    sound_check_result(
        sound_bank.drift_dirt.setValue(asphalt ? 0.0f : std::clamp(kDirtDriftGain * slip, 0.0f, 1.0f)));
  }
  // A standing car sounds no gear change: pinned against a wall with gas held, the gearbox hunts
  // between neutral and first.
  const bool moving = std::fabs(car->dynamics.speed * kKmhPerStepSpeed) > kStandstillKmh;
  // Tested for equality, so the sound starts only on a step where the lock reads exactly this
  // value.
  if (gearbox.shift_lock == kShiftEndedLock && moving)
    sound_start_effect(gearbox.upshift ? SOUND_SHIFT : SOUND_SHIFT_DOWN);
}

void race_car_sound_start(const Json& active_car) {
  if (!sound_bank.started) return;
  // Selects the event that the next line starts, so it must come first.
  sound_set_engine_event(engine_sound_type(active_car));
  sound_check_result(sound_bank.engine_event.start());
  sound_check_result(sound_bank.effects[SOUND_SURFACE].start());
}

void race_car_sound_stop() {
  if (!sound_bank.started) return;
  if (sound_bank.engine_event) sound_check_result(sound_bank.engine_event.stop());
  sound_check_result(sound_bank.effects[SOUND_SURFACE].stop());
}
