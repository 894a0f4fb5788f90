/*
 * Builds a tree of quantized boxes over a mesh's triangles and walks it for box and segment
 * queries. A build fixes the grid first, then turns each triangle into a leaf, measures the leaves
 * and splits them recursively into one depth-first node array. An internal node stores its
 * subtree's node count, so a walk either steps to the next node or jumps the whole subtree.
 * Queries leave the tree unchanged and select triangles by box alone, so callbacks receive
 * candidates, not exact hits.
 */
#include "common/physics/quantized_bvh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/physics/aabb_tree.h"
#include "common/physics/collision_shape.h"
#include "common/physics/indexed_triangle_mesh.h"

namespace {

// A subtree of at most this many nodes (2048 bytes) gets a header.
constexpr int kMaxSubtreeHeaderNodes = 128;

// Truncation toward zero into 0..65535; NaN gives 0.
uint16_t saturate_u16(float v) {
  // Both range tests must come before the cast, since converting a float that the target type
  // cannot hold is undefined in C++.
  if (!(v >= 0.0f)) return 0;
  if (v >= 65535.0f) return 65535;
  return static_cast<uint16_t>(v);
}

// The corners are local to this call, so a callback that needs them later has to copy them.
void report_leaf(const BvhMeshCallback& record, const QuantizedBvhNode& node) {
  Vector3 corners[3];
  if (record.mesh->get_triangle(node.part_id(), node.triangle_index(), corners)) {
    record.callback->process_triangle(corners, node.part_id(), node.triangle_index());
  }
}

bool quantized_overlap(const uint16_t a_min[3], const uint16_t a_max[3], const QuantizedBvhNode& node) {
  return a_min[0] <= node.quantized_aabb_max[0] && node.quantized_aabb_min[0] <= a_max[0] &&
         a_min[1] <= node.quantized_aabb_max[1] && node.quantized_aabb_min[1] <= a_max[1] &&
         a_min[2] <= node.quantized_aabb_max[2] && node.quantized_aabb_min[2] <= a_max[2];
}

// Turns each triangle into a leaf with its quantized box and reference.
class BvhLeafCallback : public TriangleCallback {
 public:
  explicit BvhLeafCallback(QuantizedBvh* bvh) : bvh_(bvh) {}

  void process_triangle(const Vector3* triangle, int part, int triangle_index) override {
    Vector3 aabb_min = phys_min(phys_min(triangle[0], triangle[1]), triangle[2]);
    Vector3 aabb_max = phys_max(phys_max(triangle[0], triangle[1]), triangle[2]);
    // A flat triangle still gets a box of some thickness, so rays and boxes can find it.
    for (int axis = 0; axis < 3; ++axis) {
      if (aabb_max[axis] - aabb_min[axis] < 0.002f) {
        aabb_max[axis] += 0.001f;
        aabb_min[axis] -= 0.001f;
      }
    }
    QuantizedBvhNode leaf;
    bvh_->quantize(leaf.quantized_aabb_min, aabb_min, false);
    bvh_->quantize(leaf.quantized_aabb_max, aabb_max, true);
    // Part 3, triangle 5 gives 6291461, which shifts back to 3 and masks back to 5. The index must
    // stay below 2097152 or it spills into the part, and the part below 1024 or the value no
    // longer fits the non-negative range that marks a leaf.
    leaf.escape_index_or_triangle_index = part * (1 << 21) + triangle_index;
    bvh_->leaf_nodes.push(leaf);
  }

 private:
  QuantizedBvh* bvh_;
};

}  // namespace

QuantizedBvh::QuantizedBvh() {
  constexpr float kLargest = std::numeric_limits<float>::max();
  bvh_aabb_min = {-kLargest, -kLargest, -kLargest, 0.0f};
  bvh_aabb_max = {kLargest, kLargest, kLargest, 0.0f};
}

// A coordinate at 11.2 steps gives 10 as a minimum and 13 as a maximum, so rounding widens a box
// and does not shrink it.
void QuantizedBvh::quantize(uint16_t out[3], const Vector3& p, bool is_max) const {
  Vector3 v = (p - bvh_aabb_min) * quantization;
  for (int axis = 0; axis < 3; ++axis) {
    out[axis] = is_max ? static_cast<uint16_t>(saturate_u16(v[axis] + 1.0f) | 1)
                       : static_cast<uint16_t>(saturate_u16(v[axis]) & 0xFFFE);
  }
}

void QuantizedBvh::quantize_with_clamp(uint16_t out[3], const Vector3& p, bool is_max) const {
  quantize(out, phys_min(phys_max(p, bvh_aabb_min), bvh_aabb_max), is_max);
}

Vector3 QuantizedBvh::unquantize(const uint16_t q[3]) const {
  Vector3 steps = {static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]), 0.0f};
  return bvh_aabb_min + steps * inverse_quantization;
}

// The box's upper corner scales to 65533; the 1 added for a maximum makes 65534 and the odd bit
// 65535, the last value that fits. This has to run again after every change of the box, because
// quantize and unquantize combine the box with these steps.
void QuantizedBvh::set_quantization_steps() {
  Vector3 extent = bvh_aabb_max - bvh_aabb_min;
  quantization = {65533.0f / extent.x, 65533.0f / extent.y, 65533.0f / extent.z, 0.0f};
  inverse_quantization = {1.0f / quantization.x, 1.0f / quantization.y, 1.0f / quantization.z, 0.0f};
}

void QuantizedBvh::set_quantization(const Vector3& aabb_min, const Vector3& aabb_max) {
  const Vector3 kOne = {1.0f, 1.0f, 1.0f, 0.0f};
  bvh_aabb_min = aabb_min - kOne;
  bvh_aabb_max = aabb_max + kOne;
  set_quantization_steps();

  // For 0 to 10 on an axis the box is now −1 to 11. Its minimum quantizes to 0 and moves to −2;
  // the maximum, measured on the new grid, then ends just above 12.
  uint16_t q[3];
  quantize(q, bvh_aabb_min, false);
  bvh_aabb_min = phys_min(bvh_aabb_min, unquantize(q) - kOne);
  set_quantization_steps();

  quantize(q, bvh_aabb_max, true);
  bvh_aabb_max = phys_max(bvh_aabb_max, unquantize(q) + kOne);
  set_quantization_steps();
}

void QuantizedBvh::measure_leaves() {
  leaf_measures.resize(leaf_nodes.size());
  for (int i = 0; i < leaf_nodes.size(); ++i) {
    const QuantizedBvhNode& leaf = leaf_nodes[i];
    LeafMeasure& m = leaf_measures[i];
    const Vector3 low = unquantize(leaf.quantized_aabb_min), high = unquantize(leaf.quantized_aabb_max);
    m.centre = (low + high) / 2.0f;
    quantize(m.box_min, low, false);
    // A maximum can go up by 2 more here: 11 comes back as 11 steps, gains 1 and becomes 13, so
    // parent boxes may be wider than their leaves' boxes.
    quantize(m.box_max, high, true);
  }
}

void QuantizedBvh::push_subtree_header(int node_index) {
  const QuantizedBvhNode& node = nodes[node_index];
  int size = node.is_leaf() ? 1 : node.escape_index();
  if (size > kMaxSubtreeHeaderNodes) return;
  BvhSubtreeHeader header;
  std::copy_n(node.quantized_aabb_min, 3, header.quantized_aabb_min);
  std::copy_n(node.quantized_aabb_max, 3, header.quantized_aabb_max);
  header.root_node_index = node_index;
  header.subtree_size = size;
  subtree_headers.push(header);
}

void QuantizedBvh::build_tree(int start, int end) {
  int k = current_node_index;
  int m = end - start;
  if (m == 1) {
    nodes[k] = leaf_nodes[start];
    current_node_index = k + 1;
    return;
  }

  Vector3 mean;
  for (int i = start; i < end; ++i) mean += leaf_measures[i].centre;
  mean = mean / static_cast<float>(m);
  Vector3 variance;
  for (int i = start; i < end; ++i) {
    Vector3 offset = leaf_measures[i].centre - mean;
    variance += offset * offset;
  }
  variance = variance / static_cast<float>(m - 1);
  int axis = variance.x >= variance.y && variance.x >= variance.z ? 0 : variance.y >= variance.z ? 1 : 2;

  // Centres above the mean go to the front, into the left child. Each measure moves with its leaf
  // because the two arrays share indices.
  int split = start;
  for (int i = start; i < end; ++i) {
    if (leaf_measures[i].centre[axis] > mean[axis]) {
      std::swap(leaf_nodes[i], leaf_nodes[split]);
      std::swap(leaf_measures[i], leaf_measures[split]);
      ++split;
    }
  }
  // Keep the tree balanced when the mean splits badly.
  int third = m / 3;
  // With 30 leaves, a left side of 11 to 18 is kept and anything else becomes 15. Neither side can
  // end up empty, so the recursion ends.
  if (split <= start + third || split >= end - 1 - third) split = start + m / 2;

  QuantizedBvhNode& node = nodes[k];
  // The box starts inside out, its minimum at the top and its maximum at the bottom, so the first
  // leaf replaces both.
  quantize(node.quantized_aabb_min, bvh_aabb_max, false);
  quantize(node.quantized_aabb_max, bvh_aabb_min, true);
  for (int i = start; i < end; ++i) {
    const LeafMeasure& leaf = leaf_measures[i];
    for (int a = 0; a < 3; ++a) {
      node.quantized_aabb_min[a] = std::min(node.quantized_aabb_min[a], leaf.box_min[a]);
      node.quantized_aabb_max[a] = std::max(node.quantized_aabb_max[a], leaf.box_max[a]);
    }
  }

  current_node_index = k + 1;
  build_tree(start, split);
  int right = current_node_index;
  build_tree(split, end);

  int escape = current_node_index - k;
  // Children have to be finished before this, as their size is read from their escape index. With
  // 100 leaves split 60 and 40, this node counts 199, and its children of 119 and 79 nodes get a
  // header each.
  if (escape > kMaxSubtreeHeaderNodes) {
    push_subtree_header(k + 1);
    push_subtree_header(right);
  }
  // Three leaves give the order root, leaf, inner node, leaf, leaf, with −5 stored in the root and
  // −3 in the inner node.
  nodes[k].escape_index_or_triangle_index = -escape;
}

void QuantizedBvh::walk_aabb(const BvhMeshCallback& record, const uint16_t quantized_min[3],
                             const uint16_t quantized_max[3], int start, int end) const {
  int i = start;
  while (i < end) {
    const QuantizedBvhNode& node = nodes[i];
    bool overlap = quantized_overlap(quantized_min, quantized_max, node);
    bool leaf = node.is_leaf();
    if (overlap && leaf) report_leaf(record, node);
    // A miss on an inner node at index 2 with escape index 3 continues at 5, past both its leaves;
    // a hit continues at its left child, 3.
    i += overlap || leaf ? 1 : node.escape_index();
  }
}

void phys_optimized_bvh_build(QuantizedBvh* bvh, const IndexedTriangleMesh* mesh, const Vector3& aabb_min,
                              const Vector3& aabb_max) {
  // The grid must be set before the triangles are visited, because the leaf callback quantizes
  // each one at once.
  bvh->set_quantization(aabb_min, aabb_max);
  BvhLeafCallback leaves(bvh);
  mesh->process_all_triangles(&leaves);
  int n = bvh->leaf_nodes.size();
  // A tree over n leaves has 2n − 1 nodes, so the array need not grow while build_tree holds
  // references into it.
  bvh->nodes.resize(2 * n, QuantizedBvhNode{});
  bvh->current_node_index = 0;
  if (n > 0) {
    bvh->measure_leaves();
    bvh->build_tree(0, n);
    // Up to 64 leaves make at most 127 nodes, for which build_tree adds no header; a single one
    // then covers the whole tree.
    if (bvh->subtree_headers.empty()) {
      const QuantizedBvhNode& root = bvh->nodes[0];
      BvhSubtreeHeader header;
      std::copy_n(root.quantized_aabb_min, 3, header.quantized_aabb_min);
      std::copy_n(root.quantized_aabb_max, 3, header.quantized_aabb_max);
      header.root_node_index = 0;
      header.subtree_size = root.is_leaf() ? 1 : root.escape_index();
      bvh->subtree_headers.push(header);
    }
  }
  bvh->leaf_nodes.clear();
  bvh->leaf_measures.clear();
}

void phys_bvh_report_aabb_overlap(const QuantizedBvh* bvh, const BvhMeshCallback& record,
                                  const Vector3& aabb_min, const Vector3& aabb_max) {
  uint16_t quantized_min[3], quantized_max[3];
  bvh->quantize_with_clamp(quantized_min, aabb_min, false);
  bvh->quantize_with_clamp(quantized_max, aabb_max, true);
  bvh->walk_aabb(record, quantized_min, quantized_max, 0, bvh->current_node_index);
}

void phys_bvh_report_ray_overlap(const QuantizedBvh* bvh, const BvhMeshCallback& record, const Vector3& start,
                                 const Vector3& end, int first, int last) {
  if (!(phys_length(end - start) > 0.0f)) return;
  const RaySlab ray(start, end);

  uint16_t query_min[3], query_max[3];
  bvh->quantize_with_clamp(query_min, phys_min(start, end), false);
  bvh->quantize_with_clamp(query_max, phys_max(start, end), true);

  int i = first;
  while (i < last) {
    const QuantizedBvhNode& node = bvh->nodes[i];
    bool ray_overlap = false;
    // The integer test against the segment's own box spares distant nodes the float test. A
    // diagonal segment can pass the first and still fail the second.
    if (quantized_overlap(query_min, query_max, node)) {
      ray_overlap = phys_ray_crosses_box(start, ray.inverse, ray.signs, ray.lambda_max,
                                         bvh->unquantize(node.quantized_aabb_min),
                                         bvh->unquantize(node.quantized_aabb_max));
    }
    bool leaf = node.is_leaf();
    if (ray_overlap && leaf) report_leaf(record, node);
    i += ray_overlap || leaf ? 1 : node.escape_index();
  }
}
