#pragma once

#include <cstdint>

#include "common/editor/dirty_regions.h"
#include "common/geometry/rect.h"
#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"

struct EditorSceneryObject;
struct Road;
struct RoadSegment;

// The rules that keep placed objects, gates and roads apart, and the dirty regions an edit leaves.

// The track area's far corner: the area runs from (0, 0) to it, 400 units a cell.
Vec2 editor_area_size();
// Whether the point lies in the track area, borders included.
bool editor_in_area(Vec2 point);

// Whether the object is a "railroad_straight" piece.
bool editor_is_railroad_piece(const EditorSceneryObject* object);
// Whether the object's theme object snaps onto railroad pieces.
bool editor_snaps_on_railroad(const EditorSceneryObject* object);

// The distance from the point to the rectangle, 0 inside it.
float editor_footprint_distance(const OrientedRect& rect, Vec2 point);

// The distance from the centreline point of the road's segment nearest to the object's position to
// the object's footprint (0 when it lies inside); -1 when the segment has no centreline samples.
float editor_distance_to_segment(const Road& road, uint32_t segment, const EditorSceneryObject* object);

// The width the segment keeps clear of trees and objects: a bridge deck counts at least 9 wide.
float editor_segment_clearance(const RoadSegment& segment);

// Whether the two objects' footprints overlap and the pair may not overlap: a "railroad_straight"
// piece may lie across objects without a foliage mesh and across other pieces.
bool editor_objects_conflict(const EditorSceneryObject* a, const EditorSceneryObject* b);

// Whether the object conflicts with the start gate, the finish gate or a checkpoint gate. The object
// must not be one of the checkpoint gates.
bool editor_conflicts_with_gates(const EditorSceneryObject* object);

// Whether the object's box lies in the track area (borders included) and the object conflicts with
// no object of the object tree. The object must not be in the tree.
bool editor_object_fits(const EditorSceneryObject* object);

// The placed objects of the object tree that conflict with the object (itself left out), in tree
// order, on the scratch allocator.
MicroVector<EditorSceneryObject*> editor_collect_conflicting_objects(EditorSceneryObject* object);

// Marks each object's footprint dirty, takes it out of the object tree and the placed objects and
// frees it; a selected object among them is deselected.
void editor_delete_objects(const MicroVector<EditorSceneryObject*>& doomed);

// Marks dirty the footprints of the road's segments first..last (clamped to the road) and, on the
// race road, those of the gates, checkpoints and placed objects whose road parameter lies in
// [first, last].
void editor_mark_road_range_dirty(const Road& road, int32_t first, int32_t last);
