#pragma once

#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"

struct EditorSceneryObject;

// The rules that keep placed objects, gates and roads apart, and the dirty regions an edit leaves.

// The distance from the point to the rectangle, 0 inside it.
float editor_footprint_distance(const OrientedRect& rect, Vec2 point);

// Whether the two objects' footprints overlap and the pair may not overlap: a "railroad_straight"
// piece may lie across objects without a foliage mesh and across other pieces.
bool editor_objects_conflict(const EditorSceneryObject* a, const EditorSceneryObject* b);

// The placed objects of the object tree that conflict with the object (itself left out), in tree
// order, on the scratch allocator.
MicroVector<EditorSceneryObject*> editor_collect_conflicting_objects(EditorSceneryObject* object);

// Marks each object's footprint dirty, takes it out of the object tree and the placed objects and
// frees it; a selected object among them is deselected.
void editor_delete_objects(const MicroVector<EditorSceneryObject*>& doomed);

// Adds a region to rebuild: nothing when a listed region holds it; else it joins the list, which
// stays ordered by the size of the regions (smallest first) with no region inside another.
void editor_add_dirty_rect(const AxisBox& rect);

// Re-places the gates from their road parameters and empties the list of dirty regions.
void editor_rebuild_dirty_regions();
