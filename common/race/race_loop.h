#pragma once

#include <cstdint>

// The race's frame loop and the operations that start and restart a race. race_step advances the
// race by fixed steps of single-precision 1/60 s, however long the frame was; the drawn frame
// interpolates between the last two steps. Main (GL) thread only; works on race_state.

// The single-precision fixed step widened to double, and its reciprocal.
inline constexpr double kRaceStep = 0.01666666753590107;
inline constexpr double kRaceStepsPerSecond = 59.9999968708;
// The longest frame time simulated at once, so that one stalled frame cannot run unbounded steps.
inline constexpr double kRaceMaxFrameTime = 0.25;

// Every operation below does nothing while no track is loaded (before a preparation, after a refused
// one, after the shutdown).

// Called after every fixed step; null in the game. The headless race harness records each step and
// feeds the next step's scripted input here; an input script's pad driver sets the next step's
// controller here.
using RaceStepObserver = void (*)(void* user);
void race_set_step_observer(RaceStepObserver observer, void* user);

// Advances the race by the frame time (seconds, bounded to 0..kRaceMaxFrameTime; a time that is not
// finite counts as 0): the fixed steps the accumulated time holds, then the report of a race they
// ended, unless the race is not started or paused; the frame clock advances in any case.
void race_step(double frame_time);

// One fixed step of the race, in the order the race needs: input and car, physics, movable objects,
// the cars after the physics, replay samples, effects, cameras, countdown or race time, HUDs.
void race_fixed_step();

// Starts the countdown: the damage so far is booked, the race reset, the HUDs slide in.
void race_start();

// The hold-to-restart control's restart: as race_start with the HUDs shown at once.
void race_full_restart();

// Puts the slot's car back at its last passed checkpoint; before the first one the race screen is
// asked and a non-zero answer restarts the whole race.
void race_restart_from_checkpoint(uint32_t slot);

// Re-reads the control scheme for every slot's controls and car.
void race_apply_control_type();

// The HUDs' nodes placed for the state as it is, without animating: the start, the restarts and the
// preparation end with it, so that a frame drawn before the next step shows each node in its place.
void race_lay_out_huds();

// The slots' HUDs (the track load, with the controls and cars) and their end.
void race_create_huds();
void race_destroy_huds();
