#pragma once

#include "common/utils/json_fwd.h"

// The race's ghosts: the recorded runs the race screen hands over as opponents, rebuilt at every race
// reset and moved along their samples in step with the race clock. They never collide. Main thread
// only; works on race_state and ghost_list.

struct GhostCar;

// Replaces the ghosts with one per opponent whose replay decodes, in a race with one player slot, and
// gives each slot its ghost drawing state. Opponents come from outside: a car description the bundle
// cannot draw gives the ghost the player's car, and a label that is not one of our tags leaves the
// ghost without a label.
void race_setup_opponents();

// Frees the ghosts and their drawing state.
void race_free_ghosts();

// Moves every ghost to the race time (one fixed step's playback).
void race_step_ghosts();

// The ghost's pose at the race time: Catmull-Rom through its samples (three a second, stretched by its
// time factor) and a slerp of the rotations; past its last sample it keeps its pose.
void ghost_playback(GhostCar* ghost, double race_time);

// Whether a car description {"car": {...}, "active_paint": key} names a model whose parts and paint
// the bundle has.
bool ghost_car_description_usable(const Json& car_data);
