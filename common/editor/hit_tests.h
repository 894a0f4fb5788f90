#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"

struct EditorSceneryObject;
struct Road;

// What lies under a finger on the ground. Radii are view sizes turned into ground units with the
// current camera, so a handle keeps its size on screen at every zoom. The road tests search only
// the segments drawn in the last frame. None of them changes the editor.

// The images whose sizes set the reach of the handles.
inline constexpr const char* kEditorRoadPointImage = "editor_road_point.png|FQ";
inline constexpr const char* kEditorRoadEndImage = "editor_road_point_draw.png|FQ";
inline constexpr const char* kEditorRotationGizmoImage = "editor_object_rotation_gizmo.png|FQ";

// How many view points the object, checkpoint, railroad and rotation handle reach covers.
inline constexpr float kEditorPickPoints = 40.0f;

struct EditorPointHit {
  Road* road = nullptr;
  int32_t point = -1;
};

struct EditorRoadHit {
  Road* road = nullptr;
  float param = -1;
};

// The distance from a point to the centreline at a road parameter, and half the width the road
// counts with there (narrow bridges count 9 wide); callers compare the two.
struct EditorRoadReach {
  float distance;
  float half_width;
};

// Half the ground width and height of the image of the texture description, its pixels taken as view points.
Vec2 editor_image_ground_size(const char* desc);
// kEditorPickPoints in ground units.
float editor_pick_radius();
// A quarter of the control-point image's diagonal in ground units.
float editor_handle_radius();

// The control point nearer than the handle radius, nearest first: the first points of the visible
// segments in set order, then every road's last point in road order; the first of equal distances wins.
EditorPointHit editor_find_road_point(Vec2 p);
// The nearest centreline position over the visible segments, at any distance. (The race road's own
// search, editor_find_race_road_param, is with the attachment rules in race_road_attach.h.)
EditorRoadHit editor_find_road_param(Vec2 p);

// The object whose footprint is nearest within the pick radius; of objects holding the point, the
// first of the object tree's query.
EditorSceneryObject* editor_hit_object(Vec2 p);
// Of the checkpoint gates whose footprint comes within the pick radius, the one whose position is
// nearest, if nearer than the pick radius.
EditorSceneryObject* editor_hit_checkpoint(Vec2 p);

// Whether the point is on the rotation handle of the object: the gizmo image's box ahead of the
// object (along its heading) by its half diagonal, at least the pick radius.
bool editor_hit_rotation_handle(const EditorSceneryObject* object, Vec2 p);
// The first road (in road order) whose last control point is within half the end image's diagonal.
Road* editor_hit_road_end(Vec2 p);

// The road-surface test's measures at road parameter t (the segment under it, clamped to the road).
EditorRoadReach editor_road_reach(const Road& road, float t, Vec2 p);
