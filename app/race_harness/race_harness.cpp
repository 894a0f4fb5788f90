/*
 * Runs a scripted race through the engine's global state and records what happens. The constructor
 * prepares and starts the race and installs a step observer; each frame then advances the race,
 * and the observer records a sample after each fixed step and sets the input for the next one.
 * finish removes the observer, unloads the track and moves the recordings out. As race_state, the
 * sound counters and the observer are global, harnesses must not overlap.
 */
#include "app/race_harness/race_harness.h"

#include <algorithm>
#include <cmath>

#include "app/race_harness/scripted_race_host.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_car/race_poses.h"
#include "common/race_view/race_touch_controls.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

constexpr float kLookAhead = 12.0f;      // metres
constexpr float kParameterStep = 0.05f;  // along the road while looking ahead
// Bounds the search to 200 x 0.05 = 10 units of road parameter.
constexpr int kMaxLookSteps = 200;
constexpr float kFullLockAngle = 0.35f;  // radians off the target that steer fully
constexpr float kTouchDeadZone = 0.05f;  // radians off the target the buttons leave alone
constexpr float kKmhPerStepSpeed = 216.0f;
// Caps the memory reserved up front, not the length of the race.
constexpr uint64_t kMaxReservedSteps = 1u << 20;
// An analog controller's seven questions of the input and the HUD's one.
constexpr uint64_t kCallsPerStep = 8;

}  // namespace

// Walks along the road until a point lies 12 m away in a straight line, then turns the angle
// between the car's heading and that point into a steering value.
float race_harness_road_steering(uint32_t slot) {
  const RaceCar* car = race_state.cars[slot];
  const Road& road = *race_state.roads[0];
  const Vector3 c = car_chassis(car)->world_transform.origin;
  const Vec2 at = {c.x, c.y};
  // A negative road distance falls back to a search for the nearest point; if that is negative
  // too, the car steers straight.
  float t = car->road_distance >= 0 ? car->road_distance : road_find_nearest_param(road, at);
  if (t < 0) return 0.0f;
  // Roads may run against their parameter, so looking ahead follows the way from start to finish.
  const float direction = road.finish >= road.start ? 1.0f : -1.0f;
  const float last = static_cast<float>(road.segments.size);
  Vec2 target = road.eval(t);
  for (int i = 0; i < kMaxLookSteps; ++i) {
    const float next = std::clamp(t + direction * kParameterStep, 0.0f, last);
    // The clamp has stopped at an end of the road, whose last point stays the target.
    if (next == t) break;
    t = next;
    target = road.eval(t);
    if (std::hypot(target.x - at.x, target.y - at.y) >= kLookAhead) break;
  }
  // Turns the offset into the car's own axes; heading 0 looks along +y. A target at dx -1, dy 10
  // is then 10 ahead and 1 to the left, an angle of about 0.1, which steers about 0.28 to the
  // left.
  const float h = race_rotation_heading(car->current_rotation);
  const float dx = target.x - at.x, dy = target.y - at.y;
  const float ahead = -std::sin(h) * dx + std::cos(h) * dy;
  const float left = -std::cos(h) * dx - std::sin(h) * dy;
  return std::clamp(std::atan2(left, ahead) / kFullLockAngle, -1.0f, 1.0f);
}

// Called by the engine after each fixed step, with the harness as user. The sample belongs to the
// step just done; only then does the counter move on and the next step's input get set.
void race_harness_after_step(void* user) {
  RaceHarness& harness = *static_cast<RaceHarness*>(user);
  const RaceCar* car = race_state.cars[0];
  const Transform& chassis = car_chassis(car)->world_transform;
  harness.result_.samples.push_back(
      RaceHarnessSample{race_state.state_code, race_state.race_time, car->dynamics.speed * kKmhPerStepSpeed,
                        car->road_surface[0] != 0, chassis.origin, phys_basis_to_quaternion(chassis)});
  ++harness.step_;
  harness.feed_input();
}

// Keeps a reference to the script, so the script must outlive the harness too.
RaceHarness::RaceHarness(const std::shared_ptr<const Json>& track, const RaceScript& script)
    : script_(script), host_(std::make_shared<ScriptedRaceHost>(script)) {
  // The effect counters run on across races, so finish subtracts this baseline.
  std::copy(std::begin(sound_bank.effect_starts), std::end(sound_bank.effect_starts), starts_before_);
  // Room for the whole script's records, so that recording never reallocates in the middle of a race
  // (a timed race would see it as a slow step).
  const uint64_t steps =
      static_cast<uint64_t>(script.max_frames) * (static_cast<uint64_t>(script.frame / kRaceStep) + 1);
  result_.samples.reserve(std::min<uint64_t>(steps, kMaxReservedSteps));
  host_->calls.reserve(std::min<uint64_t>(kCallsPerStep * steps, kCallsPerStep * kMaxReservedSteps));
  race_prepare(host_, track);
  // Both signs are needed: a loaded track and the host's record of the completion call. Otherwise
  // the race is never started and prepared() stays false.
  result_.prepared = race_state.track_loaded && std::find(host_->calls.begin(), host_->calls.end(),
                                                          "racePrepareCompleted") != host_->calls.end();
  if (!result_.prepared) return;
  race_apply_control_type();
  if (script.reference_driver) driver_.emplace(0, script.driver_style);
  race_start();
  // The observer feeds input only after a step, so the first step's input has to be set by hand.
  feed_input();
  race_set_step_observer(race_harness_after_step, this);
}

// Without this an abandoned harness would leave the observer pointing at freed memory and the
// track loaded.
RaceHarness::~RaceHarness() {
  if (!finished_) finish();
}

// Sets the input of the next fixed step.
void RaceHarness::feed_input() {
  // A null phase means no scripted input for this step, and its buttons count as released.
  const RacePhase* phase = race_script_phase_at(script_, step_);
  host_->phase = phase;
  host_->road_steering = script_.steer_along_road ? race_harness_road_steering() : 0.0f;
  if (driver_) host_->driven = driver_controller_input(driver_->drive(race_state));
  RaceTouchControls* controls = race_state.controls[0];
  controls->gas = phase && phase->gas;
  controls->brake = phase && phase->brake;
  if (script_.steer_along_road) {
    // Back from the -1..1 range to radians: steering 0.1 is 0.035 and presses nothing, 0.2 is 0.07
    // and presses left.
    const float angle = host_->road_steering * kFullLockAngle;
    controls->left = angle > kTouchDeadZone;
    controls->right = angle < -kTouchDeadZone;
  } else {
    controls->left = phase && phase->left;
    controls->right = phase && phase->right;
  }
}

// One frame may cover several fixed steps, each with its own input. The reported flag stays set
// after a restart.
void RaceHarness::run_frame() {
  race_step(script_.frame);
  ++result_.frames;
  if (race_state.state_code == RACE_REPORTED) result_.reported = true;
}

// The step counter and the driver start afresh so the script plays from its beginning, and the
// first input is set by hand again. Samples, calls and the frame count carry on.
void RaceHarness::restart() {
  race_full_restart();
  step_ = 0;
  if (driver_) driver_.emplace(0, script_.driver_style);
  feed_input();
}

// To be called once, as it moves the recordings out. The observer goes first, so no step can reach
// the harness during the unload; the host's data is collected after it.
RaceHarnessResult RaceHarness::finish() {
  finished_ = true;
  race_set_step_observer(nullptr, nullptr);
  race_unload_track();
  for (int i = 0; i < SOUND_EFFECT_COUNT; ++i)
    result_.effect_starts[i] = sound_bank.effect_starts[i] - starts_before_[i];
  result_.calls = std::move(host_->calls);
  result_.replay_record = std::move(host_->replay_record);
  result_.finish_time = host_->finish_time;
  result_.checkpoint_times = std::move(host_->checkpoint_times);
  result_.condition = host_->condition();
  return std::move(result_);
}

// max_frames limits all repeats together, not each race. An unprepared race skips the loop but
// still goes through finish.
RaceHarnessResult race_harness_run(const std::shared_ptr<const Json>& track, const RaceScript& script) {
  RaceHarness harness(track, script);
  while (harness.prepared() && harness.frames() < script.max_frames) {
    harness.run_frame();
    if (race_state.state_code != RACE_REPORTED) continue;
    if (!script.repeat) break;
    harness.restart();
  }
  return harness.finish();
}
