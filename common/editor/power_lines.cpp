#include "common/editor/power_lines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "common/editor/dirty_regions.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_tree.h"
#include "common/mesh/shape.h"
#include "common/resources/mesh_cache.h"
#include "common/utils/spanning_tree.h"

namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;
constexpr float kMaxSag = 2.0f;
constexpr float kSagPerLength = 0.02f;  // of the maximum sag, per unit of span
constexpr int kPiecesPerWire = 5;

// The angle in [0, 2 pi).
float turn_positive(float angle) {
  angle = std::fmod(angle, 2 * std::numbers::pi_v<float>);
  if (angle < 0) angle += 2 * std::numbers::pi_v<float>;
  return angle < 2 * std::numbers::pi_v<float> ? angle : 0.0f;
}

// The angle in (-pi, pi].
float wrap_half_turn(float angle) {
  angle = std::remainder(angle, 2 * std::numbers::pi_v<float>);
  return angle <= -std::numbers::pi_v<float> ? angle + 2 * std::numbers::pi_v<float> : angle;
}

Vec2 pole_position(const EditorSceneryObject* pole) { return {pole->position[0], pole->position[1]}; }

float direction(const EditorSceneryObject* from, const EditorSceneryObject* to) {
  const Vec2 d = pole_position(to) - pole_position(from);
  return std::atan2(d.y, d.x);
}

struct Pole {
  EditorSceneryObject* object;
  std::vector<uint32_t> neighbours;  // pole indices, in the order their wires were chosen
};

// Across the wires to the poles[first..last) neighbours: the mean of their directions when there are
// two or more, a quarter turn clockwise from the direction of a single one.
float across(const std::vector<Pole>& poles, const Pole& pole, size_t first, size_t last) {
  const EditorSceneryObject* self = pole.object;
  if (last - first == 1) {
    return turn_positive(direction(self, poles[pole.neighbours[first]].object) - kQuarterTurn);
  }
  float sum = 0;
  for (size_t i = first; i < last; ++i) sum += direction(self, poles[pole.neighbours[i]].object);
  return turn_positive(sum / static_cast<float>(last - first));
}

// The angle of the cross-arm that carries the pole's wire to the other pole.
float wire_angle(const Pole& pole, uint32_t other) {
  for (size_t i = 2; i < pole.neighbours.size(); ++i) {
    if (pole.neighbours[i] == other) return pole.object->handle_heading;
  }
  return pole.object->heading;
}

Point3 hanging_point(const EditorSceneryObject* pole, float angle, uint32_t index) {
  const Point3& local = pole_wire_points[index];
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {pole->position[0] + local.x * c - local.y * s, pole->position[1] + local.x * s + local.y * c,
          local.z};
}

// A turned pole covers other ground: the rebuild settles it on hills and clears trees there as
// after any move, and the object tree holds its new box.
void turn_pole(EditorSceneryObject* pole, float heading) {
  if (heading == pole->heading) return;
  editor_add_dirty_rect(pole->footprint.box);
  pole->heading = heading;
  model_set_object_placement(pole);
  editor_object_tree_move(editor_state.object_tree, pole);
  editor_add_dirty_rect(pole->footprint.box);
}

// A wire from a to b sagging in a parabola, as kPiecesPerWire straight pieces.
void push_wire(const Point3& a, const Point3& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float dz = b.z - a.z;
  const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
  const float sag = kMaxSag * std::clamp(kSagPerLength * length, 0.0f, 1.0f);
  auto at = [&](float s) -> Point3 {
    return {a.x + dx * s, a.y + dy * s, a.z + dz * s - 4 * sag * s * (1 - s)};
  };
  Point3 from = at(0);
  for (int i = 1; i <= kPiecesPerWire; ++i) {
    const Point3 to = at(static_cast<float>(i) / kPiecesPerWire);
    const float p[3] = {from.x, from.y, from.z};
    const float q[3] = {to.x, to.y, to.z};
    mesh_push_segment(&editor_state.power_line_state, p, q);
    from = to;
  }
}

}  // namespace

void editor_update_power_lines() {
  std::vector<Pole> poles;
  for (EditorSceneryObject* object : editor_state.objects) {
    if (std::strcmp(object->name, "electric_pole") != 0) continue;
    object->handle_mesh = nullptr;
    poles.push_back({object, {}});
  }
  const uint32_t count = static_cast<uint32_t>(poles.size());

  MicroVector<SpanningTreeEdge> candidates(scratch_allocator);
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t k = i + 1; k < count; ++k) {
      const Vec2 d = pole_position(poles[k].object) - pole_position(poles[i].object);
      const float squared = vec2_dot(d, d);
      if (squared < kPowerLineReach * kPowerLineReach) candidates.append({i, k, std::sqrt(squared)});
    }
  }
  const MicroVector<SpanningTreeEdge> wires = utils_build_spanning_tree(&candidates, count);
  for (const SpanningTreeEdge& wire : wires) {
    poles[wire.a].neighbours.push_back(wire.b);
    poles[wire.b].neighbours.push_back(wire.a);
  }

  for (const Pole& pole : poles) {
    const size_t wired = pole.neighbours.size();
    if (wired == 0) continue;
    turn_pole(pole.object, across(poles, pole, 0, std::min<size_t>(wired, 2)));
    if (wired <= 2) continue;
    pole.object->handle_heading = across(poles, pole, 2, wired);
    pole.object->handle_mesh = res_get_mesh("electric_pole_handle.mlz", false);
  }

  editor_state.power_line_state.clear();
  for (const SpanningTreeEdge& wire : wires) {
    const Pole& a = poles[wire.a];
    const Pole& b = poles[wire.b];
    const float angle_a = wire_angle(a, wire.b);
    const float angle_b = wire_angle(b, wire.a);
    const bool facing_away = std::fabs(wrap_half_turn(angle_a - angle_b)) >= kQuarterTurn;
    for (uint32_t i = 0; i < 4; ++i) {
      push_wire(hanging_point(a.object, angle_a, i),
                hanging_point(b.object, angle_b, facing_away ? 3 - i : i));
    }
  }
}
