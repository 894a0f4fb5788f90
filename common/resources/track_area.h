#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"

// The ground area a track lies on, in area cells of 400 world units, with the theme's ground surface
// that covers it; the models along its border; and the end points of the start gates. Main thread
// only.

struct SceneryObject;
struct EditorSceneryObject;

// World units per cell of the track area.
inline constexpr float kAreaCell = 400.0f;

extern uint32_t area_width;         // x from 0 to area_width x 400
extern uint32_t area_height;        // y from 0 to area_height x 400
extern int32_t area_surface_index;  // in current_theme's surfaces; -1 while none is chosen

// Sets the area and its surface: the theme surface of that name, else (no name, or one the theme
// lacks) the first global surface. A size that is not one of the resource list's area sizes is
// refused (false, logged, nothing changed): the size comes from a track and sizes the grids, borders
// and forests, so a damaged or hostile track is rejected here. current_theme must be set; a theme
// without a global surface stops the program.
[[nodiscard]] bool res_set_track_area(uint32_t width, uint32_t height, const char* surface_name);

// The theme's "bounds" model every 80 units along the four edges, just outside the area: bottom,
// left, top, right. The caller owns the list and the objects (delete each).
MicroVector<SceneryObject*> res_build_area_bounds();
MicroVector<EditorSceneryObject*> res_build_area_bounds_editor();

// The world positions of the two ends of a gate of the model ("start8.mlz" to "start16.mlz", by the
// road width it spans) placed at position with heading: end A on its left, end B on its right.
// False, with both ends untouched, for a model outside the table.
bool res_get_start_gate_ends(const char* model_name, const float position[2], float heading, float end_a[2],
                             float end_b[2]);
