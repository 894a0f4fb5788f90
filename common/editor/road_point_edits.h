#pragma once

#include <cstdint>

struct Road;

// Control-point edits of the road-shape and straight modes. Each marks what it changes dirty and,
// on the race road, carries the gates, checkpoints and attached objects along; none commits.

// A split this near a control point (as a fraction of the segment) is refused: the renumbering
// divides by the fraction and by its rest.
inline constexpr float kEditorNearestSplit = 1e-4f;

// The road parameter q after segment i was split at fraction f (0 < f < 1) by a new point: the
// part before the split becomes segment i, the part after it segment i + 1, so a position keeps its
// place on the road.
float editor_param_after_insert(float q, int32_t i, float f);

// The road parameter q after point i was removed: the two segments around it become one.
float editor_param_after_removal(float q, int32_t i);

// Inserts a control point at the centreline point at parameter t. False (logged, nothing changed)
// when t lies within kEditorNearestSplit of a control point.
bool editor_insert_road_point(Road* road, float t);

// Removes control point i; a side road of two points (or one) goes whole (the last road takes its place in
// the list). On the race road, objects beyond its new end are deleted, checkpoints off it freed.
void editor_delete_road_point(Road* road, int32_t i);

// Makes the segment starting at point i a straight line (its neighbours' straight flags cleared), or
// a curve again. Nothing when the flag already has that value.
void editor_set_straight(Road* road, int32_t i, bool straight);
