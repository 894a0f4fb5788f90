/*
 * Tells which road point, road position, scenery object or handle a ground point touches. Reaches
 * start as image or view sizes, which the current camera turns into ground lengths. Roads and
 * gates are scanned straight from editor_state, while scenery is first narrowed by a box query on
 * the object tree. The nearest-match searches replace their best candidate on a strictly smaller
 * distance, so the order of candidates settles ties.
 */
#include "common/editor/hit_tests.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/editor/editor_camera.h"
#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/mesh/mesh.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "common/texture/texture_cache.h"

namespace {

float length(Vec2 v) { return std::sqrt(vec2_dot(v, v)); }

Vec2 position_of(const EditorSceneryObject* object) { return {object->position[0], object->position[1]}; }

// Nearest of the candidates that come nearer than the reach; the first of equal distances wins.
struct NearestPoint {
  // Starts as the limit and then holds the best distance so far, so one comparison serves both; a
  // point lying exactly at the limit is missed.
  float reach;
  EditorPointHit hit;

  void offer(Road* road, uint32_t index, Vec2 p) {
    const float d = length(road->points[index].position - p);
    if (d < reach) {
      reach = d;
      hit = {road, static_cast<int32_t>(index)};
    }
  }
};

}  // namespace

Vec2 editor_image_ground_size(const char* desc) {
  const TextureInfo* image = texture_get(desc, true, false);
  const float w = static_cast<float>(image->width);
  const float h = static_cast<float>(image->height);
  const EditorCamera camera = editor_camera();
  const Vec2 origin = editor_camera_ground_point(camera, {0, 0});
  // An image whose width covers 8 ground units and whose height covers 6 gives {4, 3}, from which
  // editor_handle_radius takes 0.5 * 5 = 2.5.
  return {0.5f * length(editor_camera_ground_point(camera, {w, 0}) - origin),
          0.5f * length(editor_camera_ground_point(camera, {0, h}) - origin)};
}

float editor_pick_radius() { return editor_camera_ground_length(editor_camera(), kEditorPickPoints); }

float editor_handle_radius() { return 0.5f * length(editor_image_ground_size(kEditorRoadPointImage)); }

EditorPointHit editor_find_road_point(Vec2 p) {
  NearestPoint nearest{editor_handle_radius(), {}};
  for (const SegmentPair& pair : editor_state.visible_segments) {
    nearest.offer(editor_state.roads[pair.road], pair.segment, p);
  }
  // A visible segment offers the point it starts at, which leaves out the road's last point. An
  // empty road has none to offer.
  for (Road* road : editor_state.roads) {
    if (road->points.size > 0) nearest.offer(road, road->points.size - 1, p);
  }
  return nearest.hit;
}

EditorRoadHit editor_find_road_param(Vec2 p) {
  float best = FLT_MAX;
  EditorRoadHit hit;
  for (const SegmentPair& pair : editor_state.visible_segments) {
    Road* road = editor_state.roads[pair.road];
    const float t = road_project_on_segment(*road, pair.segment, p);
    if (t < 0) continue;
    const Vec2 d = road->eval(t) - p;
    const float d2 = vec2_dot(d, d);
    if (d2 < best) {
      best = d2;
      hit = {road, t};
    }
  }
  return hit;
}

EditorSceneryObject* editor_hit_object(Vec2 p) {
  float reach = editor_pick_radius();
  const MicroVector<EditorSceneryObject*> candidates = editor_object_tree_query(
      editor_state.object_tree, {p.x - reach, p.y - reach, p.x + reach, p.y + reach});
  EditorSceneryObject* hit = nullptr;
  for (EditorSceneryObject* object : candidates) {
    // The query box reaches further at its corners than the radius does, so the distance still
    // decides.
    const float d = editor_footprint_distance(object->footprint, p);
    if (d < reach) {
      reach = d;
      hit = object;
    }
  }
  return hit;
}

EditorSceneryObject* editor_hit_checkpoint(Vec2 p) {
  const float reach = editor_pick_radius();
  float best = reach;
  EditorSceneryObject* hit = nullptr;
  for (EditorSceneryObject* gate : editor_state.checkpoints) {
    // The footprint admits a gate and its position ranks it: with a reach of 10, a gate whose
    // footprint holds the point but whose position is 12 away is no hit.
    if (editor_footprint_distance(gate->footprint, p) > reach) continue;
    const float c = length(p - position_of(gate));
    if (c < best) {
      best = c;
      hit = gate;
    }
  }
  return hit;
}

bool editor_hit_rotation_handle(const EditorSceneryObject* object, Vec2 p) {
  const Mesh* mesh = object->foliage_mesh ? object->foliage_mesh : object->mesh;
  float half_diagonal = 0;
  if (mesh) {
    const OrientedRect& rect = mesh->footprint_rect;
    half_diagonal = length(rect.u * rect.hx + rect.v * rect.hy);
  }
  const float reach = std::max(half_diagonal, editor_pick_radius());
  const Vec2 centre =
      position_of(object) + Vec2{std::cos(object->heading), std::sin(object->heading)} * reach;
  const Vec2 half = editor_image_ground_size(kEditorRotationGizmoImage) * 0.5f;
  // The box stays parallel to the ground axes whatever the heading, and its edges count as inside.
  return centre.x - half.x <= p.x && p.x <= centre.x + half.x && centre.y - half.y <= p.y &&
         p.y <= centre.y + half.y;
}

Road* editor_hit_road_end(Vec2 p) {
  const float reach = 0.5f * length(editor_image_ground_size(kEditorRoadEndImage));
  for (Road* road : editor_state.roads) {
    if (road->points.size > 0 && length(road->points[road->points.size - 1].position - p) <= reach)
      return road;
  }
  return nullptr;
}

EditorRoadReach editor_road_reach(const Road& road, float t, Vec2 p) {
  const int32_t last = static_cast<int32_t>(road.segments.size) - 1;
  // The whole part of t names the segment: 2.7 gives 2, -1 gives 0, a t past the end gives the
  // last. Without segments last is -1, so s is -1 and the width 0.
  const int32_t s = std::min(static_cast<int32_t>(std::floor(std::max(t, 0.0f))), last);
  const float width = s >= 0 ? static_cast<float>(road_effective_width(road.segments[s])) : 0.0f;
  return {length(road.eval(t) - p), 0.5f * width};
}
