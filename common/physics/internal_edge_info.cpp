#include "common/physics/internal_edge_info.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/physics/collision_object.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/mesh_topology.h"

namespace {

constexpr float kPi = 3.1415927f;
// The largest dot product of a contact normal with a face normal that still counts as a contact from
// behind the face: sin(-30°).
constexpr float kAgainstTheFace = -0.5f;
// Squared lengths between which an axis normalises to finite, non-zero components.
constexpr float kShortestAxis2 = 1e-30f;
constexpr float kLongestAxis2 = 1e30f;

void link_entry(InternalEdgeInfo* info, int i) {
  const int slot = info->keys[i] & (info->hash_table.size() - 1);
  info->next_links[i] = info->hash_table[slot];
  info->hash_table[slot] = i;
}

Vector3 rotate_about(const Vector3& v, const Vector3& axis, float angle) {
  return phys_quaternion_rotate(phys_quaternion_from_axis_angle(axis, angle), v);
}

Vector3 unit_normal(const Vector3& v0, const Vector3& v1, const Vector3& v2) {
  return phys_normalized(phys_cross(v1 - v0, v2 - v0));
}

// Records, for triangle A, the angle towards every neighbour B the tree reports.
class ConnectivityCallback : public TriangleCallback {
 public:
  ConnectivityCallback(InternalEdgeInfo* edge_info, int part_a, int index_a, const Vector3 corners[3])
      : info(edge_info),
        part(part_a),
        triangle_index(index_a),
        a{corners[0], corners[1], corners[2]},
        a_degenerate(phys_length2(phys_cross(a[1] - a[0], a[2] - a[0])) < info->equal_vertex_threshold),
        normal_a(unit_normal(a[0], a[1], a[2])) {}

  void process_triangle(const Vector3* b, int part_b, int index_b) override {
    if (a_degenerate || (part_b == part && index_b == triangle_index)) return;
    const float equal = info->equal_vertex_threshold;
    // Most triangles the tree reports share no edge with A: the cheap corner test comes first.
    int shared_a[2] = {-1, -1};
    int shared_b[2] = {-1, -1};
    int shared = 0;
    for (int i = 0; i < 3 && shared < 2; ++i) {
      for (int j = 0; j < 3 && shared < 2; ++j) {
        if (phys_length2(a[i] - b[j]) < equal) {
          shared_a[shared] = i;
          shared_b[shared] = j;
          ++shared;
        }
      }
    }
    if (shared < 2) return;
    if (phys_length2(phys_cross(b[1] - b[0], b[2] - b[0])) < equal) return;
    if (shared_a[0] == 0 && shared_a[1] == 2) {
      shared_a[0] = 2;
      shared_a[1] = 0;
      std::swap(shared_b[0], shared_b[1]);
    }

    // Only this triangle's own entry is added while its neighbours come in, so the entry stays put.
    if (!entry) {
      const int32_t key = phys_triangle_key(part, triangle_index);
      const TriangleInfo* found = phys_edge_info_find(info, key);
      entry = found ? const_cast<TriangleInfo*>(found) : phys_edge_info_insert(info, key);
    }

    const int sum = shared_a[0] + shared_a[1];
    const int other_a = 3 - sum;
    const int other_b = 3 - shared_b[0] - shared_b[1];
    const Vector3 edge = phys_normalized(a[shared_a[1]] - a[shared_a[0]]);
    const Vector3 normal_b = unit_normal(b[shared_b[1]], b[shared_b[0]], b[other_b]);

    Vector3 towards_a = phys_normalized(phys_cross(edge, normal_a));
    if (phys_dot(towards_a, a[other_a] - a[shared_a[0]]) < 0.0f) towards_a = -towards_a;
    Vector3 towards_b = phys_normalized(phys_cross(edge, normal_b));
    if (phys_dot(towards_b, b[other_b] - b[shared_b[0]]) < 0.0f) towards_b = -towards_b;

    float corrected = 0.0f;
    bool convex = false;
    Vector3 e = phys_cross(towards_a, towards_b);
    if (phys_length2(e) >= info->planar_epsilon) {
      e = phys_normalized(e);
      const Vector3 k = phys_normalized(phys_cross(e, towards_a));
      const float angle = std::atan2(phys_dot(towards_b, k), phys_dot(towards_b, towards_a));
      convex = phys_dot(normal_a, towards_b) < 0.0f;
      corrected = convex ? kPi - angle : -(kPi - angle);
    }

    // sum 1: edge 0-1, sum 3: edge 1-2, sum 2: edge 2-0.
    const int slot = sum == 1 ? 0 : (sum == 3 ? 1 : 2);
    const Vector3 axis = a[slot] - a[(slot + 1) % 3];
    // A turn by zero about an axis of usable length leaves the normal as it is, but for the sign of
    // zero components, which no dot product's sign depends on.
    const float axis_length2 = phys_length2(axis);
    const bool unturned = corrected == 0.0f && axis_length2 > kShortestAxis2 && axis_length2 < kLongestAxis2;
    const Vector3 computed_b = unturned ? normal_a : rotate_about(normal_a, axis, -corrected);
    if (phys_dot(computed_b, normal_b) < 0.0f) entry->flags |= kTriangleEdgeFlipped01 << slot;
    entry->edge_angles[slot] = -corrected;
    if (convex) entry->flags |= kTriangleEdgeConvex01 << slot;
  }

  InternalEdgeInfo* info;
  int part;
  int triangle_index;
  Vector3 a[3];
  bool a_degenerate;  // no area: it has no edge angles
  Vector3 normal_a;
  TriangleInfo* entry = nullptr;  // the triangle's, once a neighbour is found
};

Vector3 nearest_on_segment(const Vector3& p, const Vector3& s0, const Vector3& s1) {
  const Vector3 d = s1 - s0;
  const float length2 = phys_length2(d);
  if (length2 < 1.4210855e-14f) return s0;
  float t = phys_dot(p - s0, d) / length2;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return s0 + d * t;
}

// Gives the contact a new world normal (mesh axes in, world axes out) and moves its point on B so that
// it keeps its distance from the point on A.
void set_contact_normal(ManifoldPoint& point, const Transform& mesh_transform, const Vector3& local_normal) {
  point.normal_on_b = mesh_transform.basis * local_normal;
  point.world_point_b = point.world_point_a - point.normal_on_b * point.distance;
  point.local_point_b = phys_inverse_transform_point(mesh_transform, point.world_point_b);
}

// A triangle that shares an edge with another, and which of the other's edges (0-1, 1-2, 2-0).
struct Neighbour {
  int triangle;
  int edge;
};

// The edge of triangle a that b shares, as the corner test of the search pairs them, or -1.
int shared_edge(const int32_t* a, const int32_t* b) {
  int shared_a[2] = {-1, -1};
  int shared = 0;
  for (int i = 0; i < 3 && shared < 2; ++i) {
    for (int j = 0; j < 3 && shared < 2; ++j) {
      if (a[i] == b[j]) shared_a[shared++] = i;
    }
  }
  if (shared < 2) return -1;
  const int sum = shared_a[0] + shared_a[1];
  return sum == 1 ? 0 : (sum == 3 ? 1 : 2);
}

// The triangles that share an edge with a resolved triangle. False when two of them claim one edge:
// which one the angle then comes from depends on the order the search meets them in.
bool find_edge_neighbours(const MeshTopology& topology, int triangle, std::vector<Neighbour>* out) {
  out->clear();
  const int32_t* a = topology.corners(triangle);
  bool claimed[3] = {false, false, false};
  bool single = true;
  auto consider = [&](int other) {
    if (other == triangle) return;
    const int edge = shared_edge(a, topology.corners(other));
    if (edge < 0) return;
    if (claimed[edge]) single = false;
    claimed[edge] = true;
    out->push_back({other, edge});
  };
  // Sharing two corners, a neighbour holds the first corner or the second one.
  topology.for_each_at(a[0], consider);
  topology.for_each_at(a[1], [&](int other) {
    const int32_t* b = topology.corners(other);
    if (b[0] != a[0] && b[1] != a[0] && b[2] != a[0]) consider(other);
  });
  return single;
}

}  // namespace

const TriangleInfo* phys_edge_info_find(const InternalEdgeInfo* info, int32_t key) {
  const int table_size = info->hash_table.size();
  if (table_size == 0) return nullptr;
  const int slot = key & (table_size - 1);
  // A damaged record cannot send the walk outside its arrays or round a loop: no chain is longer
  // than the entries.
  const int entries = std::min(info->keys.size(), info->values.size());
  int i = info->hash_table[slot];
  for (int steps = 0; i >= 0 && i < entries && steps < entries; ++steps) {
    if (info->keys[i] == key) return &info->values[i];
    if (i >= info->next_links.size()) break;
    i = info->next_links[i];
  }
  return nullptr;
}

std::string phys_edge_info_link_fault(const InternalEdgeInfo& info) {
  const int entries = info.keys.size();
  if (info.values.size() != entries) {
    return "edge keys (" + std::to_string(entries) + ") and values (" + std::to_string(info.values.size()) +
           ") differ in count";
  }
  if (info.next_links.size() < entries) {
    return "edge next links (" + std::to_string(info.next_links.size()) + ") are fewer than the entries (" +
           std::to_string(entries) + ")";
  }
  auto outside = [&](int32_t link) { return link < -1 || link >= entries; };
  std::vector<bool> reached(static_cast<size_t>(entries), false);
  for (int slot = 0; slot < info.hash_table.size(); ++slot) {
    int32_t i = info.hash_table[slot];
    if (outside(i)) {
      return "edge hash table entry " + std::to_string(slot) + " is " + std::to_string(i) + ", there are " +
             std::to_string(entries) + " entries";
    }
    // Each entry sits in one chain: reaching one twice means a loop or two chains joined.
    for (; i != -1; i = info.next_links[i]) {
      if (reached[static_cast<size_t>(i)]) {
        return "edge chain of hash table entry " + std::to_string(slot) + " reaches entry " +
               std::to_string(i) + " twice";
      }
      reached[static_cast<size_t>(i)] = true;
      if (outside(info.next_links[i])) {
        return "edge next link " + std::to_string(i) + " is " + std::to_string(info.next_links[i]) +
               ", there are " + std::to_string(entries) + " entries";
      }
    }
  }
  return "";
}

TriangleInfo* phys_edge_info_insert(InternalEdgeInfo* info, int32_t key) {
  const int old_capacity = info->values.capacity();
  info->values.push(
      TriangleInfo{0, {kInternalEdgeNoNeighbour, kInternalEdgeNoNeighbour, kInternalEdgeNoNeighbour}});
  info->keys.push(key);
  const int count = info->values.size();
  if (info->values.capacity() != old_capacity) {
    const int capacity = info->values.capacity();
    info->hash_table.resize(capacity);
    info->next_links.resize(capacity);
    for (int i = 0; i < capacity; ++i) {
      info->hash_table[i] = -1;
      info->next_links[i] = -1;
    }
    for (int i = 0; i < count - 1; ++i) link_entry(info, i);
  }
  link_entry(info, count - 1);
  return &info->values[count - 1];
}

void phys_search_edge_angles(const BvhTriangleMeshShape* shape, InternalEdgeInfo* info, int part,
                             int triangle) {
  Vector3 corners[3];
  if (!shape->mesh_interface->get_triangle(part, triangle, corners)) return;
  const Vector3 low = phys_min(corners[0], phys_min(corners[1], corners[2]));
  const Vector3 high = phys_max(corners[0], phys_max(corners[1], corners[2]));
  ConnectivityCallback callback(info, part, triangle, corners);
  shape->process_all_triangles(&callback, low, high);
}

void phys_generate_internal_edge_info(BvhTriangleMeshShape* shape, InternalEdgeInfo* info) {
  if (shape->edge_info) return;
  shape->edge_info = info;
  const IndexedTriangleMesh* mesh = shape->mesh_interface;
  if (mesh->parts.size() != 1) {
    for (int part = 0; part < mesh->parts.size(); ++part) {
      for (int j = 0; j < mesh->parts[part].triangle_count; ++j)
        phys_search_edge_angles(shape, info, part, j);
    }
    return;
  }
  const MeshTopology topology(mesh->parts[0], info->equal_vertex_threshold);
  std::vector<Neighbour> neighbours;
  for (int j = 0; j < mesh->parts[0].triangle_count; ++j) {
    Vector3 corners[3];
    if (!mesh->get_triangle(0, j, corners)) continue;
    if (!topology.resolved(j) || !find_edge_neighbours(topology, j, &neighbours)) {
      phys_search_edge_angles(shape, info, 0, j);
      continue;
    }
    ConnectivityCallback callback(info, 0, j, corners);
    for (const Neighbour& neighbour : neighbours) {
      Vector3 b[3];
      mesh->get_triangle(0, neighbour.triangle, b);
      callback.process_triangle(b, 0, neighbour.triangle);
    }
  }
}

void phys_adjust_internal_edge_contact(ManifoldPoint& point, const CollisionObjectRef* triangle,
                                       const CollisionObjectRef*, int part, int triangle_index) {
  if (triangle->shape->shape_type != kShapeTriangle) return;
  const auto* mesh_shape = dynamic_cast<const BvhTriangleMeshShape*>(triangle->object->collision_shape);
  if (!mesh_shape || !mesh_shape->edge_info) return;
  const InternalEdgeInfo* info = mesh_shape->edge_info;
  const TriangleInfo* entry = phys_edge_info_find(info, phys_triangle_key(part, triangle_index));
  if (!entry) return;

  const Vector3* q = static_cast<const TriangleShape*>(triangle->shape)->vertices;
  const Transform& transform = *triangle->world_transform;
  const Vector3 n = unit_normal(q[0], q[1], q[2]);
  const Vector3 p = point.local_point_b;
  const Vector3 m = phys_normalized(phys_transpose_times(transform.basis, point.normal_on_b));

  int best = -1;
  float best_distance = 1e18f;
  Vector3 nearest[3];
  for (int k = 0; k < 3; ++k) {
    nearest[k] = nearest_on_segment(p, q[k], q[(k + 1) % 3]);
    if (std::fabs(entry->edge_angles[k]) >= info->max_edge_angle) continue;
    const float distance = phys_length(nearest[k] - p);
    if (distance < best_distance) {
      best_distance = distance;
      best = k;
    }
  }
  if (best < 0 || best_distance >= info->edge_distance_threshold) return;

  const float angle = entry->edge_angles[best];
  if (angle != 0.0f) {
    const Vector3 e = q[best] - q[(best + 1) % 3];
    const float swap = (entry->flags & (kTriangleEdgeConvex01 << best)) ? 1.0f : -1.0f;
    const Vector3 normal_a = n * swap;
    Vector3 neighbour = rotate_about(n, e, angle);
    if (entry->flags & (kTriangleEdgeFlipped01 << best)) neighbour = -neighbour;
    const Vector3 normal_b = neighbour * swap;
    const bool concave =
        phys_dot(m, normal_a) < info->convex_epsilon && phys_dot(m, normal_b) < info->convex_epsilon;
    if (!concave) {
      const Vector3 c = phys_normalized(phys_cross(e, normal_a));
      const float current = std::atan2(phys_dot(m, c), phys_dot(m, normal_a));
      const bool clamp = angle < 0.0f ? current < angle : current > angle;
      if (clamp) {
        const Vector3 clamped = rotate_about(m, e, angle - current);
        if (phys_dot(clamped, n) > 0.0f) set_contact_normal(point, transform, clamped);
      }
      return;
    }
  }
  // A flat or concave edge: the face normal, unless the contact pushes against the face. A body sunk a
  // little into the face touches the next triangle's edge with a normal along the surface, tipped below
  // it by the body's own pitch; only a normal well below the surface (over 30°) comes from behind.
  if (phys_dot(n, m) < kAgainstTheFace) return;
  set_contact_normal(point, transform, n);
}
