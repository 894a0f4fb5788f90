#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"

struct EditorSceneryObject;

// Placing scenery by hand: objects of the chosen kind and the forest brush.

// Tries before an object that fits at no heading is given up: the random heading and 17 turns.
inline constexpr int kEditorPlacementTries = 18;
// The turn between two tries, 10 degrees.
inline constexpr float kEditorPlacementTurn = 0.17453292f;

// The heading an object is first tried at for the random number r: its low 15 bits as a share of a
// full turn.
float editor_first_heading(uint32_t r);

// Places an object of editor_state.object_kind at the ground point, where it lies inside the area,
// meets no placed object and no gate: an object attached to the race road is tried once where the
// road puts it, a railroad piece once at heading 0, any other kind at the random heading and then
// turned 10 degrees at a time. Returns it (in the placed objects and the object tree, its footprint
// dirty), or null when no kind is chosen or it fits nowhere.
EditorSceneryObject* editor_place_object(Vec2 point);

// The forest brush of editor_state.forest_kind and forest_brush at the ground point: paints the
// cells of the brush mask (3 to 11 cells across, 4 units apart); each tree it plants gives way to
// the area's edge, placed objects, road surfaces and gates.
void editor_paint_forest(Vec2 point);

// Cells across the forest brush of editor_state.forest_brush (0 to 1): 3, 5, 7, 9 or 11.
int editor_forest_brush_cells();
