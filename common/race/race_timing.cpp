/*
 * Keeps a race's results: splits, finish time, top speed and replay samples. race_gate_pass runs
 * once per slot after the physics and moves the race from running to finished and, once the car
 * has nearly stopped, to reported. It only notes the slot in report_slot; race_send_report
 * delivers the result after the frame's steps. Sampling shares one countdown between the slots,
 * with race_record_replay_samples setting it and race_count_down_replay lowering it later in the
 * same step.
 */
#include "common/race/race_timing.h"

#include <algorithm>
#include <cmath>

#include "common/race/race_state.h"
#include "common/race/replay.h"
#include "common/race_car/race_car.h"
#include "common/race_physics/race_contacts.h"
#include "common/race_view/race_hud.h"
#include "common/road/road.h"
#include "common/sound/sound.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

constexpr int32_t kReplaySampleSteps = 20;
constexpr uint32_t kMaxReplaySamples = 65535;  // what a replay record holds
// 60 steps a second times 3.6, so a speed of 0.5 per step is 108 km/h.
constexpr float kKmhPerStepSpeed = 216.0f;
constexpr float kCoastingEndKmh = 3.0f;

uint32_t checkpoint_count() { return race_state.roads[0]->checkpoints.size; }

// Books gates strictly in order. With one passed, gate 0 is ignored as already booked, gate 1 is
// booked, and gate 2 ends the walk for this step. The count is read anew for each gate, so two
// gates touched in order in one step both count.
void pass_checkpoints(uint32_t slot, RaceCar* car) {
  for (int32_t index : race_car_contacts[slot].touched_gates) {
    const int32_t passed = static_cast<int32_t>(car->checkpoint_times.size);
    if (index < passed) continue;
    if (index > passed) {
      LOG("checkpoint %d byl preskocen! (ocekavam prujezd %d)", index, passed);
      return;
    }
    const int32_t time = race_time_hundredths(race_state.race_time);
    car->checkpoint_times.append(time);
    LOG("checkpoint %d! time: %i", index, time);
    // The finish counts as the last split, hence the one added: three checkpoints are shown as
    // four.
    race_state.host.call(&RaceHost::showSplit, time, 0, index, static_cast<int32_t>(checkpoint_count()) + 1);
    sound_start_effect(SOUND_CHECKPOINT);
  }
}

// Moves the finish time off every time the race screen forbids, in the order it gives them.
void avoid_invalid_times(RaceCar* car) {
  // Null when the screen is gone, which leaves the time unchanged. Each match takes off one
  // hundredth, and later entries are compared with the moved time: 5000 against 5000, 4999 ends at
  // 4998.
  const Json invalid = race_state.host.call(&RaceHost::invalidRaceTimes);
  if (!invalid.is_array()) return;
  for (const Json& number : invalid) {
    if (!number.is_number_integer() || number.get<int64_t>() != car->finish_time) continue;
    const int32_t moved = car->finish_time - 1;
    LOG("!uprava casu kvuli shode s casem soupere %d -> %d", car->finish_time, moved);
    car->finish_time = moved;
  }
}

void finish(uint32_t slot, RaceCar* car) {
  LOG("finish time: %.2f", race_state.race_time);
  car->finish_time = race_time_hundredths(race_state.race_time);
  // Missed gates do not stop the finish; they cost the sound and the snapshot, and the report is
  // marked as not valid.
  if (car->checkpoint_times.size == checkpoint_count()) {
    avoid_invalid_times(car);
    sound_start_effect(SOUND_CHECKPOINT);
    race_state.host.call(&RaceHost::saveSnapshot);
  } else {
    LOG("minul %d checkpointu!", static_cast<int32_t>(checkpoint_count() - car->checkpoint_times.size));
  }
  race_state.state_code = RACE_FINISHED;
  car->dynamics.lamp_state = kCarLampsBrake;
  if (race_state.huds[slot]) hud_slide_out(race_state.huds[slot]);
}

// The step stops the car and the race; the report itself waits for the end of the frame.
void report(uint32_t slot, RaceCar* car) {
  car->dynamics.speed = 0.0f;
  race_state.state_code = RACE_REPORTED;
  race_state.report_slot = static_cast<int32_t>(slot);
}

}  // namespace

int32_t race_time_hundredths(double race_time) {
  // Narrowed to float before the multiplication, then cut off rather than rounded: 1.239 s gives
  // 123. Splits and finish times both come from here, so they compare exactly.
  return static_cast<int32_t>(static_cast<float>(race_time) * 100.0f);
}

void race_gate_pass(uint32_t slot) {
  if (race_state.state_code != RACE_RUNNING && race_state.state_code != RACE_FINISHED) return;
  RaceCar* car = race_state.cars[slot];
  // Before the finish test, so a gate touched in the finishing step still counts towards a
  // complete run.
  pass_checkpoints(slot, car);
  if (car->finish_time < 0 && car->finish_flag) finish(slot, car);
  // A negative finish time means not finished yet. A car that crosses the line below 3 km/h
  // finishes and reports in the same step.
  if (car->finish_time >= 0 && race_state.state_code == RACE_FINISHED &&
      std::fabs(car->dynamics.speed * kKmhPerStepSpeed) < kCoastingEndKmh) {
    report(slot, car);
  }
}

void race_send_report() {
  if (race_state.report_slot < 0) return;
  const RaceCar* car = race_state.cars[race_state.report_slot];
  // Cleared before the screen is called, so a report goes out once.
  race_state.report_slot = -1;
  Json times = Json::array();
  for (int32_t time : car->checkpoint_times) times.push_back(time);
  const std::string record = replay_encode(car->replay_samples);
  race_state.host.call(&RaceHost::raceFinished, car->finish_time, times, record, car->top_speed,
                       car->jump_max, car->jump_total, car->checkpoint_times.size == checkpoint_count());
}

void race_record_replay_samples() {
  if (race_state.replay_countdown != 0) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    RaceCar* car = race_state.cars[slot];
    // A full recording just stops growing while the race goes on; at three samples a second that
    // takes about six hours.
    if (car->replay_samples.size >= kMaxReplaySamples) continue;
    car->replay_samples.append(ReplaySample{car->current_position, car->current_rotation});
  }
  race_state.replay_countdown = kReplaySampleSteps;
}

void race_reserve_replay(RaceCar* car) {
  // Comes to 1800 samples, ten minutes of driving. It is room set aside, not a limit.
  constexpr uint32_t kReplayRoom = 10 * 60 * 60 / kReplaySampleSteps;  // one every 20 steps at 60 a second
  car->replay_samples.reserve_exact(kReplayRoom);
}

void race_count_down_replay() { --race_state.replay_countdown; }

void race_update_top_speed(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  // The speed keeps its sign, so reversing does not raise the top speed.
  car->top_speed = std::max(car->top_speed, car->dynamics.speed * kKmhPerStepSpeed);
}
