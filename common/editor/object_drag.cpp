#include "common/editor/object_drag.h"

#include <cmath>
#include <limits>

#include "common/editor/editor_state.h"
#include "common/editor/hit_tests.h"
#include "common/editor/placement_rules.h"
#include "common/editor/race_road_attach.h"
#include "common/model/scenery_object.h"
#include "common/road/road.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2 * kPi;

float length(Vec2 v) { return std::sqrt(vec2_dot(v, v)); }

Vec2 position_of(const EditorSceneryObject* object) { return {object->position[0], object->position[1]}; }

float angle_to(Vec2 from, Vec2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The angle reduced to [0, 2 pi).
float full_turn(float h) {
  const float reduced = h >= 0 ? std::fmod(h, kTwoPi) : h - kTwoPi * std::floor(h / kTwoPi);
  return reduced < kTwoPi ? reduced : 0.0f;
}

void turn(EditorSceneryObject* object, Vec2 previous, Vec2 current) {
  const Vec2 centre = position_of(object);
  if (!editor_is_railroad_piece(object)) {
    object->heading = full_turn(object->heading - angle_to(centre, previous) + angle_to(centre, current));
  } else {
    const float off = object->heading - angle_to(centre, current);
    const float delta = std::atan2(std::sin(off), std::cos(off));
    if (std::fabs(delta) > kEditorRailroadTurnAngle) object->heading += delta >= 0 ? -kPi / 2 : kPi / 2;
  }
  object->face_to_road = 0;
}

// The nearest candidate offered, and whether it lies within reach of the point.
struct NearestCandidate {
  Vec2 point;
  float distance = std::numeric_limits<float>::infinity();
  Vec2 best{};
  float heading = 0;

  void offer(Vec2 candidate, float candidate_heading = 0) {
    const float d = length(candidate - point);
    if (d < distance) {
      distance = d;
      best = candidate;
      heading = candidate_heading;
    }
  }
};

// The railroad pieces of the object tree within reach of the object's box, the object left out.
MicroVector<EditorSceneryObject*> pieces_near(const EditorSceneryObject* object, float reach) {
  AxisBox box = object->footprint.box;
  box = {box.min_x - reach, box.min_y - reach, box.max_x + reach, box.max_y + reach};
  MicroVector<EditorSceneryObject*> pieces(scratch_allocator);
  for (EditorSceneryObject* candidate : editor_object_tree_query(editor_state.object_tree, box)) {
    if (candidate != object && editor_is_railroad_piece(candidate)) pieces.append(candidate);
  }
  return pieces;
}

Vec2 nearest_on_line(const RailroadLine& line, Vec2 p) {
  const Vec2 along = line.high - line.low;
  const float t = std::fmax(0.0f, std::fmin(1.0f, vec2_dot(p - line.low, along) / vec2_dot(along, along)));
  return line.low + along * t;
}

bool along_x(const EditorSceneryObject* piece) {
  const long degrees = std::lround(piece->heading * 180.0f / kPi);
  const long half_turn = ((degrees % 360) + 360) % 360 % 180;
  // Only 0 and 90 occur; a heading between them counts with the nearer.
  return half_turn >= 45 && half_turn < 135;
}

// A snap-on object sits on the centre line of the nearest piece within reach, across it.
void snap_onto_railroad(EditorSceneryObject* object) {
  const float reach = editor_pick_radius();
  model_set_object_placement(object);
  NearestCandidate nearest{position_of(object)};
  for (const EditorSceneryObject* piece : pieces_near(object, reach)) {
    const RailroadLine line = editor_railroad_line(piece, position_of(piece));
    nearest.offer(nearest_on_line(line, nearest.point), piece->heading + kPi / 2);
  }
  if (nearest.distance >= reach) return;
  object->position[0] = nearest.best.x;
  object->position[1] = nearest.best.y;
  object->heading = nearest.heading;
}

// A railroad piece continues a parallel piece end to end, or puts its centre on a crossing piece's
// low end.
void snap_railroad_piece(EditorSceneryObject* piece) {
  const float reach = editor_pick_radius();
  model_set_object_placement(piece);
  const Vec2 centre = position_of(piece);
  const RailroadLine own = editor_railroad_line(piece, centre);
  const bool own_along_x = along_x(piece);
  NearestCandidate nearest{centre};
  for (const EditorSceneryObject* other : pieces_near(piece, reach)) {
    const RailroadLine line = editor_railroad_line(other, position_of(other));
    if (along_x(other) != own_along_x) {
      nearest.offer(line.low);
      continue;
    }
    const Vec2 step = own_along_x ? Vec2{kEditorRailroadHalfLength, 0} : Vec2{0, kEditorRailroadHalfLength};
    const bool after = length(line.high - own.low) < length(line.low - own.high);
    nearest.offer(after ? line.high + step : line.low - step);
  }
  if (nearest.distance >= reach) return;
  piece->position[0] = nearest.best.x;
  piece->position[1] = nearest.best.y;
}

void move(EditorSceneryObject* object, Vec2 current) {
  const Vec2 to = current + editor_state.drag_offset;
  object->position[0] = to.x;
  object->position[1] = to.y;
  if (editor_is_railroad_piece(object)) {
    snap_railroad_piece(object);
  } else if (editor_snaps_on_railroad(object)) {
    snap_onto_railroad(object);
  }
}

// An object that faces the road turns along it where it is attached (at its first point when not);
// turned, it covers other ground and is attached again from there, as a load attaches it.
void face_road(EditorSceneryObject* object) {
  const Road* road = editor_race_road();
  if (!object->face_to_road || !road) return;
  const Vec2 tangent = road->tangent(object->road_param >= 0 ? object->road_param : 0.0f);
  object->heading = std::atan2(tangent.y, tangent.x);
  editor_attach_to_race_road(object);
}

}  // namespace

RailroadLine editor_railroad_line(const EditorSceneryObject* piece, Vec2 centre) {
  const Vec2 half = along_x(piece) ? Vec2{kEditorRailroadHalfLength, 0} : Vec2{0, kEditorRailroadHalfLength};
  return {centre - half, centre + half};
}

void editor_drag_object(EditorSceneryObject* object, Vec2 previous, Vec2 current) {
  editor_add_dirty_rect(object->footprint.box);
  editor_object_tree_remove(editor_state.object_tree, object);
  const float position[2] = {object->position[0], object->position[1]};
  const float heading = object->heading;
  if (editor_state.rotating_object) {
    turn(object, previous, current);
  } else {
    move(object, current);
  }
  editor_attach_to_race_road(object);
  face_road(object);
  if (editor_conflicts_with_gates(object)) {
    object->position[0] = position[0];
    object->position[1] = position[1];
    object->heading = heading;
    editor_attach_to_race_road(object);
  }
  editor_object_tree_insert(editor_state.object_tree, object);
  editor_add_dirty_rect(object->footprint.box);
}
