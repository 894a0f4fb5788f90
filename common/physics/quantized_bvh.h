#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/physics/aligned_array.h"
#include "common/physics/linear_math.h"

class IndexedTriangleMesh;
class TriangleCallback;

// A node of the tree, 16 bytes in memory as in the stream. Boxes are quantized: minima even, maxima
// odd. The last field is a triangle reference (part × 2²¹ + triangle index, ≥ 0) for a leaf and minus
// the escape index (the node count of the subtree, itself included) for an internal node.
struct QuantizedBvhNode {
  uint16_t quantized_aabb_min[3];
  uint16_t quantized_aabb_max[3];
  int32_t escape_index_or_triangle_index;

  bool is_leaf() const { return escape_index_or_triangle_index >= 0; }
  int escape_index() const { return -escape_index_or_triangle_index; }
  int part_id() const { return escape_index_or_triangle_index >> 21; }
  int triangle_index() const { return escape_index_or_triangle_index & 0x1FFFFF; }
};
static_assert(sizeof(QuantizedBvhNode) == 16);

// The box and extent of a subtree of at most 128 nodes. Kept with the tree; no query uses them.
struct BvhSubtreeHeader {
  uint16_t quantized_aabb_min[3];
  uint16_t quantized_aabb_max[3];
  int32_t root_node_index;
  int32_t subtree_size;
};

// What the tree walks report to: the mesh the leaves refer to and the receiver of its triangles.
struct BvhMeshCallback {
  const IndexedTriangleMesh* mesh;
  TriangleCallback* callback;
};

// A bounding-volume hierarchy over the triangles of one mesh, with node boxes stored as 16-bit
// integers. Nodes are in depth-first order (a node, its left subtree, its right subtree), so both
// walks run without a stack. Built once (phys_optimized_bvh_build) or read once from a mesh file
// (read), then never changed.
class QuantizedBvh : public PhysAlignedObject {
 public:
  QuantizedBvh();
  virtual ~QuantizedBvh() = default;

  // The tree's box: the given box grown by 1 on every side, then by one more quantization step so
  // that its corners quantize inside the 16-bit range.
  void set_quantization(const Vector3& aabb_min, const Vector3& aabb_max);
  // What the build reads of each leaf, worked out once: the centre of its box, and its box quantized
  // again from the box's corners, as a node around it takes it.
  struct LeafMeasure {
    Vector3 centre;
    uint16_t box_min[3];
    uint16_t box_max[3];
  };
  // Fills leaf_measures from leaf_nodes, before the build.
  void measure_leaves();
  // Builds the subtree over leaf_nodes[start, end) (end > start) at the current node index; the
  // leaves' measures move with them.
  void build_tree(int start, int end);
  // Reports every leaf in nodes [start, end) whose box overlaps the quantized box.
  void walk_aabb(const BvhMeshCallback& record, const uint16_t quantized_min[3],
                 const uint16_t quantized_max[3], int start, int end) const;
  // Fills a new tree from the stream at data + offset and moves offset past it. Refuses, with a log
  // line and the tree and offset unchanged, a stream whose counts need more bytes than are left or
  // whose escape indices lead outside the node array.
  bool read(const uint8_t* data, std::size_t size, std::size_t& offset);

  // p per axis as (p − box minimum) × quantization; a minimum rounds down to even, a maximum up to
  // odd. Values outside the 16-bit range saturate.
  void quantize(uint16_t out[3], const Vector3& p, bool is_max) const;
  // The same after clamping p into the tree's box, as queries do.
  void quantize_with_clamp(uint16_t out[3], const Vector3& p, bool is_max) const;
  Vector3 unquantize(const uint16_t q[3]) const;

  Vector3 bvh_aabb_min;
  Vector3 bvh_aabb_max;
  Vector3 quantization;                       // steps per metre
  Vector3 inverse_quantization;               // 1 / quantization
  int32_t current_node_index = 0;             // nodes in use
  AlignedArray<QuantizedBvhNode> leaf_nodes;  // only while building
  AlignedArray<LeafMeasure> leaf_measures;    // only while building
  AlignedArray<QuantizedBvhNode> nodes;
  AlignedArray<BvhSubtreeHeader> subtree_headers;
  int32_t subtree_header_count = 0;  // as read from a stream; 0 for a tree built in memory

 private:
  void set_quantization_steps();
  void push_subtree_header(int node_index);
};

// Builds the tree over every triangle of the mesh inside the given box. A mesh without triangles gives
// an empty tree.
void phys_optimized_bvh_build(QuantizedBvh* bvh, const IndexedTriangleMesh* mesh, const Vector3& aabb_min,
                              const Vector3& aabb_max);
// Reports every triangle whose quantized box overlaps the box (both in the mesh's axes).
void phys_bvh_report_aabb_overlap(const QuantizedBvh* bvh, const BvhMeshCallback& record,
                                  const Vector3& aabb_min, const Vector3& aabb_max);
// Reports every triangle in nodes [first, last) whose quantized box the segment from start to end
// crosses. A segment of zero length reports nothing.
void phys_bvh_report_ray_overlap(const QuantizedBvh* bvh, const BvhMeshCallback& record, const Vector3& start,
                                 const Vector3& end, int first, int last);

// Appends the tree in the stream format that QuantizedBvh::read takes (the nodes in use and every
// subtree header), for the tools that store a tree with a model's collision mesh.
void phys_bvh_write(const QuantizedBvh& bvh, std::vector<uint8_t>& out);
