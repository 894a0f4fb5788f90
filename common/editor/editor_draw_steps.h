#pragma once

#include "common/editor/ordered_object_set.h"
#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"

struct EditorSceneryObject;

// The parts of editor_draw that have files of their own, in the order the frame draws them.

// The orthographic camera x' = sx x + tx, y' = sy y + ty, z' = sz z, with the identity view.
void editor_set_flat_camera(float sx, float sy, float tx, float ty, float sz);

// The blob shadows of the trees in the rectangle, through draw_batch.
void editor_draw_tree_shadows(const AxisBox& visible);
// The bridges' and objects' shadows flattened onto the area's ground, each ground pixel darkened
// once (the stencil the ground left is zeroed where a shadow falls).
void editor_draw_planar_shadows(const MicroVector<EditorSceneryObject*>& objects);

// Mode 0: the control-point handles of the visible segments and every road's last point.
void editor_draw_road_handles();
// Mode 10: the road being drawn, as its outline 4 units to each side.
void editor_draw_drawn_road();
// The selected object's or gate's glow (and in mode 2 the rotation gizmo); what it conflicts with
// (and a selected object not wholly inside the area) joins the conflict set.
void editor_draw_selection(OrderedObjectSet* conflicts);
// Mode 10: the continuation handle at every road's end.
void editor_draw_road_ends();

// The minimap overlay: the darkened view, its frame, every road segment's surface, the gates and the
// visible area's frame, inside the minimap rectangle's viewport.
void editor_draw_minimap_overlay();
