#pragma once

#include <cstdint>

struct RaceCar;

// Timing of a race from the start signal to the finish gate: split times at the checkpoint gates in
// order, the finish time, the coasting after the finish until the result goes to the race screen,
// the replay samples of the player cars and their top speed. Works on race_state; main thread only.

// The race time as handed on: hundredths of a second, truncated.
int32_t race_time_hundredths(double race_time);

// Checkpoints, finish and the end of coasting of the slot's car, while the race runs or coasts. The
// end of coasting stops the car and the race (state 4); its report waits for race_send_report.
void race_gate_pass(uint32_t slot);

// The race's result to the race screen (raceFinished, with the replay record encoded), once, after
// the step that ended the coasting: the frame sends it after its fixed steps, so that no step
// carries the encoding.
void race_send_report();

// One replay sample of every player car every 20 steps from race time 0, while running or coasting.
void race_record_replay_samples();

// Room for ten minutes of replay samples in the car, so that recording them allocates nothing in a
// race of usual length.
void race_reserve_replay(RaceCar* car);

// After the ghosts of the step: the replay countdown goes on.
void race_count_down_replay();

// The slot's car's top speed, km/h.
void race_update_top_speed(uint32_t slot);
