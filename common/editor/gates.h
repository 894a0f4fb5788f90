#pragma once

struct EditorSceneryObject;

// The start, finish and checkpoint gates across the race road: each stands at its road parameter,
// spans the road with the gate model of the road's width, stands at the road's height and faces
// the race direction (turned half round when the start lies after the finish).

// The gate model for a road width: "start8.mlz" to "start16.mlz", widths outside 8..16 taking the
// nearest model, so no width names a model that does not exist.
const char* editor_gate_model_name(int width);

// Clamp the gate's parameter to the race road, copy it to the road's start (finish) and place the gate.
void editor_place_start_gate();
void editor_place_finish_gate();
// Places a checkpoint gate from its parameter and side offset (neither clamped).
void editor_place_checkpoint_gate(EditorSceneryObject* gate);

// Moves the gate to race-road parameter t unless it would meet the other gate; placed objects and
// checkpoints it meets are deleted, the other checkpoints placed again.
void editor_move_start_gate(float t);
void editor_move_finish_gate(float t);

// Replace the start (finish) gate with a new one at the race road's start (finish) parameter.
void editor_place_start_object();
void editor_place_finish_object();

// The "check" gate at race-road parameter t, placed; the caller owns it.
EditorSceneryObject* editor_make_checkpoint_gate(float t);
