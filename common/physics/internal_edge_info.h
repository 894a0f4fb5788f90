#pragma once

#include <cstdint>
#include <string>

#include "common/physics/aligned_array.h"

// Per-triangle edge data for smooth contacts on triangle meshes: a hash map from a triangle key
// ((part << 21) | triangle index) to the angles towards its neighbours, with the thresholds it was made
// with. Road colliders generate one at track load; mesh files may carry one ready-made, which the mesh
// loader fills in this layout. The contact correction reads it.

struct TriangleInfo {
  int32_t flags;
  float edge_angles[3];  // edges 0-1, 1-2, 2-0; 2 pi while the edge has no neighbour
};
static_assert(sizeof(TriangleInfo) == 16);

constexpr float kInternalEdgeNoNeighbour = 6.2831855f;

// TriangleInfo::flags: edge k (0-1, 1-2, 2-0) is convex with bit 1 << k; its neighbour's normal was
// found flipped with bit 8 << k.
constexpr int32_t kTriangleEdgeConvex01 = 1;
constexpr int32_t kTriangleEdgeFlipped01 = 8;

struct InternalEdgeInfo {
  AlignedArray<int32_t> hash_table;  // chain heads, -1 empty
  AlignedArray<int32_t> next_links;  // -1 ends a chain
  AlignedArray<TriangleInfo> values;
  AlignedArray<int32_t> keys;
  float convex_epsilon = 0.0f;
  float planar_epsilon = 0.0001f;
  float equal_vertex_threshold = 1e-8f;
  float edge_distance_threshold = 0.1f;
  float max_edge_angle = kInternalEdgeNoNeighbour;
  float zero_area_threshold = 1e-8f;
};

class BvhTriangleMeshShape;
struct CollisionObjectRef;
struct ManifoldPoint;

inline int32_t phys_triangle_key(int part, int triangle_index) { return (part << 21) | triangle_index; }

// The entry of the key, or null. The slot is the key masked by the hash table's size, so a record read
// from a file (whose value array holds exactly its entries) is found the same way as a generated one.
const TriangleInfo* phys_edge_info_find(const InternalEdgeInfo* info, int32_t key);
// Why the record's links cannot be followed safely, or empty when they can: keys and values must
// match in count, every entry needs a next link, every hash table entry and next link of an entry
// must be -1 or an entry, and each entry may be reached once (no loop). Mesh files are checked with
// it when they load.
std::string phys_edge_info_link_fault(const InternalEdgeInfo& info);
// Appends a default entry (flags 0, no neighbours) under a key that is not present yet and returns it.
TriangleInfo* phys_edge_info_insert(InternalEdgeInfo* info, int32_t key);

// Fills the info with the angle towards the neighbour across every shared edge of the shape's mesh and
// attaches it to the shape; nothing when the shape already has one. The neighbours come from the
// mesh's vertex identities; a triangle they cannot tell exactly (a corner near but not on another
// vertex, two neighbours on one edge) takes the search of the shape's tree, so the result is the
// search's throughout.
void phys_generate_internal_edge_info(BvhTriangleMeshShape* shape, InternalEdgeInfo* info);
// Adds one triangle's angles towards the neighbours a search of the shape's tree around it finds.
void phys_search_edge_angles(const BvhTriangleMeshShape* shape, InternalEdgeInfo* info, int part,
                             int triangle);

// Corrects one new contact on a mesh triangle in place: a normal that points out across an internal
// edge is turned back to the face normal (flat or concave edge) or clamped to the range the neighbour
// allows (convex edge). triangle is the narrow phase's reference of that triangle, whose object is the
// mesh's collision object, and must be the contact's body B. other is not used.
void phys_adjust_internal_edge_contact(ManifoldPoint& point, const CollisionObjectRef* triangle,
                                       const CollisionObjectRef* other, int part, int triangle_index);
