/*
 * Builds the colliders of roads from their segment meshes and pushes them to a ColliderQueue. The
 * triangles of a run of segments pass through add_triangle, which lowers corners at ground level,
 * welds equal corners through a VertexWeldMap and moves on to a further mesh before the 16-bit
 * indices run out. One weld map serves all colliders of a build, so a collider must be finished
 * before the next one is filled. The push order matters, since the queue adds colliders to the
 * world in that order.
 */
#include <algorithm>
#include <cstring>

#include "common/microstl/micro_vector.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/race_physics/collider_queue.h"
#include "common/race_physics/race_world.h"
#include "common/road/road.h"

// Open addressing over the raw bits of the corner; a corner matches only an exactly equal one.
struct VertexWeldMap {
  struct Entry {
    Vector3 position;
    uint16_t index;
    uint8_t empty;
  };
  // The size is zero or a power of two, so that size - 1 works as the mask for wrapping round.
  AlignedArray<Entry> slots;
  int count = 0;
};

namespace {

// 16-bit indices: one collider holds at most this many distinct vertices.
constexpr int kMaxColliderVertices = 65536;
// Road corners at or below this height sink under the ground plane.
constexpr float kGroundContactHeight = 0.0001f;
constexpr float kSunkHeight = -0.1f;

uint32_t float_bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

// Needs a table that is not empty: with no slots the mask would be all ones and the result out of
// range.
uint32_t weld_slot(const VertexWeldMap& map, const Vector3& p) {
  const uint32_t mask = static_cast<uint32_t>(map.slots.size()) - 1;
  return (float_bits(p.x) ^ float_bits(p.y) ^ (float_bits(p.z) >> 16)) & mask;
}

// Does not look for duplicates and needs a free slot, or the probing would never end; weld_grow
// sees to that beforehand.
void weld_place(VertexWeldMap& map, const Vector3& p, uint16_t index) {
  const uint32_t mask = static_cast<uint32_t>(map.slots.size()) - 1;
  uint32_t i = weld_slot(map, p);
  while (!map.slots[static_cast<int>(i)].empty) i = (i + 1) & mask;
  map.slots[static_cast<int>(i)] = {p, index, 0};
  ++map.count;
}

void weld_grow(VertexWeldMap& map) {
  const int wanted = map.count + 1;
  // Keeps the table less than half full, so probing soon meets an empty slot. With 8 slots the
  // fourth corner makes 2 * 4 < 8 fail, and the table grows to 16.
  if (map.slots.size() != 0 && 2 * wanted < map.slots.size()) return;
  int capacity = std::max(8, map.slots.size());
  while (capacity <= 2 * wanted) capacity *= 2;
  AlignedArray<VertexWeldMap::Entry> old = std::move(map.slots);
  map.slots.resize(capacity, VertexWeldMap::Entry{{}, 0, 1});
  map.count = 0;
  // The mask has changed, so the entries have to be placed anew; each keeps its vertex index.
  for (const VertexWeldMap::Entry& e : old) {
    if (!e.empty) weld_place(map, e.position, e.index);
  }
}

// Keeps the grown storage for the next collider and only marks the slots empty.
void weld_clear(VertexWeldMap& map) {
  for (VertexWeldMap::Entry& e : map.slots) e.empty = 1;
  map.count = 0;
}

// The vertices are stored as a flat array, three numbers to each.
int vertex_count(const IndexedTriangleMesh& mesh) { return mesh.vertices.size() / 3; }

uint16_t find_or_add_vertex(IndexedTriangleMesh& mesh, VertexWeldMap& map, const Vector3& p) {
  // A map that was never filled has no slots to probe.
  if (map.slots.size() > 0) {
    const uint32_t mask = static_cast<uint32_t>(map.slots.size()) - 1;
    for (uint32_t i = weld_slot(map, p); !map.slots[static_cast<int>(i)].empty; i = (i + 1) & mask) {
      const VertexWeldMap::Entry& e = map.slots[static_cast<int>(i)];
      if (e.position.x == p.x && e.position.y == p.y && e.position.z == p.z) return e.index;
    }
  }
  mesh.add_vertex(p);
  const auto index = static_cast<uint16_t>(vertex_count(mesh) - 1);
  // Must come before placing, so that a free slot is certain.
  weld_grow(map);
  weld_place(map, p, index);
  return index;
}

// One road collider being filled. A run whose distinct corners would not fit 16-bit indices goes on
// in a further collider of the same kind.
struct RoadCollider {
  ColliderQueue* queue;
  // Shared with the other colliders of the build; it describes only the mesh being filled now.
  VertexWeldMap& map;
  uint8_t material;
  float friction;
  bool deck;
  // Upper bound taken from the corners before welding; it only sizes the first allocation.
  int reserve_vertices;
  IndexedTriangleMesh* mesh = nullptr;
};

void finish_collider(RoadCollider& c) {
  IndexedTriangleMesh* mesh = c.mesh;
  // Cleared first, so the collider can start another mesh after this one. The mesh goes either to
  // the queue, which takes it over, or is deleted when it has no triangles.
  c.mesh = nullptr;
  if (!mesh) return;
  if (mesh->indices.empty()) {
    delete mesh;
    return;
  }
  phys_collider_queue_push(c.queue, mesh, c.material, c.friction, c.deck);
}

void start_collider(RoadCollider& c) {
  // Indices in the map belong to the previous mesh and would point at wrong corners in the new
  // one.
  weld_clear(c.map);
  c.mesh = new IndexedTriangleMesh();
  c.mesh->vertices.reserve(3 * std::min(c.reserve_vertices, kMaxColliderVertices));
}

void add_triangle(RoadCollider& c, const RoadVertex& a, const RoadVertex& b, const RoadVertex& d) {
  // The mesh is made by the first triangle, so a run without any creates nothing.
  if (!c.mesh) start_collider(c);
  // Leaves room for three new corners: at 65533 vertices they bring the count to 65536 and the
  // highest index to 65535, the last that fits 16 bits.
  if (vertex_count(*c.mesh) > kMaxColliderVertices - 3) {
    finish_collider(c);
    start_collider(c);
  }
  for (const RoadVertex* v : {&a, &b, &d}) {
    Vector3 p = {v->position[0], v->position[1], v->position[2], 0.0f};
    // Lowered before welding, so corners at heights 0 and 0.00005 with the same x and y become one
    // vertex at -0.1. A corner at 0.001 keeps its height.
    if (p.z <= kGroundContactHeight) p.z = kSunkHeight;
    c.mesh->add_index(find_or_add_vertex(*c.mesh, c.map, p));
  }
}

void add_deck_strip(RoadCollider& c, const MicroVector<RoadVertex>& strip) {
  // Corners come in pairs across the road, and two neighbouring pairs make a quad split along k to
  // k + 3. Six corners give four triangles; fewer than four give none, and an odd last one is
  // ignored.
  for (uint32_t k = 0; k + 4 <= strip.size; k += 2) {
    add_triangle(c, strip[k], strip[k + 1], strip[k + 3]);
    add_triangle(c, strip[k], strip[k + 3], strip[k + 2]);
  }
}

void add_triangle_list(RoadCollider& c, const MicroVector<RoadVertex>& list) {
  // One or two corners left over at the end are ignored.
  for (uint32_t j = 0; j + 3 <= list.size; j += 3) add_triangle(c, list[j], list[j + 1], list[j + 2]);
}

using SegmentList = MicroVector<RoadVertex> RoadSegment::*;

int total_vertices(const Road* road, uint32_t first, uint32_t last,
                   std::initializer_list<SegmentList> lists) {
  int total = 0;
  // Both ends are included, here and in all the loops over a run.
  for (uint32_t s = first; s <= last; ++s) {
    for (SegmentList list : lists) total += static_cast<int>((road->segments[s].*list).size);
  }
  return total;
}

bool raised(const RoadSegment& segment) { return segment.auto_bridge != 0 || segment.bridge != 0; }

}  // namespace

VertexWeldMap* phys_weld_map_create() { return new VertexWeldMap(); }

void phys_weld_map_destroy(VertexWeldMap* map) { delete map; }

void phys_build_road_range(ColliderQueue* queue, VertexWeldMap* map, uint32_t first, uint32_t last,
                           const Road* road) {
  weld_clear(*map);
  const auto lists = {&RoadSegment::road_mesh, &RoadSegment::left_side_mesh, &RoadSegment::right_side_mesh,
                      &RoadSegment::hill_slope_mesh};
  // Code 1 is the ground material of the collision sounds; the deck tag keeps a car touching it
  // from raising its contact flag.
  RoadCollider hill{queue, *map, 1, 0.5f, true, total_vertices(road, first, last, lists)};
  for (uint32_t s = first; s <= last; ++s) {
    const RoadSegment& segment = road->segments[s];
    add_deck_strip(hill, segment.road_mesh);
    add_triangle_list(hill, segment.left_side_mesh);
    add_triangle_list(hill, segment.right_side_mesh);
    add_triangle_list(hill, segment.hill_slope_mesh);
  }
  finish_collider(hill);
}

void phys_build_road_colliders(ColliderQueue* queue, Road* const* roads, uint32_t road_count) {
  VertexWeldMap map;
  for (uint32_t r = 0; r < road_count; ++r) {
    const Road* road = roads[r];
    if (road->points.size < 2) continue;
    struct Run {
      uint32_t first, last;
    };
    MicroVector<Run> runs;
    runs.reserve_exact(64);
    const uint32_t segments = road->segments.size;
    for (uint32_t s = 0; s < segments; ++s) {
      if (!raised(road->segments[s])) continue;
      // Joins neighbouring raised segments into one run, so their shared corners are welded.
      // Raised flags 0, 1, 1, 0, 1 give the runs 1 to 2 and 4 to 4; segments outside the runs get
      // no collider here.
      uint32_t end = s;
      while (end + 1 < segments && raised(road->segments[end + 1])) ++end;
      runs.append({s, end});
      s = end;
    }
    for (const Run& run : runs) {
      RoadCollider deck{queue, map,  1,
                        0.5f,  true, total_vertices(road, run.first, run.last, {&RoadSegment::road_mesh})};
      for (uint32_t s = run.first; s <= run.last; ++s) add_deck_strip(deck, road->segments[s].road_mesh);
      finish_collider(deck);

      const auto side_lists = {&RoadSegment::left_parapet_mesh, &RoadSegment::right_parapet_mesh,
                               &RoadSegment::entry_ramp_wall_mesh, &RoadSegment::exit_ramp_wall_mesh};
      // Walls are a collider of their own because material (stone, 5), friction and deck tag hold
      // for a whole collider. At 0.01 a car slides along them almost without grip.
      RoadCollider sides{queue, map, 5, 0.01f, false, total_vertices(road, run.first, run.last, side_lists)};
      for (uint32_t s = run.first; s <= run.last; ++s) {
        for (SegmentList list : side_lists) add_triangle_list(sides, road->segments[s].*list);
      }
      finish_collider(sides);
    }
  }
}
