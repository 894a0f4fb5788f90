/*
 * Builds quantized bounding-box trees over triangle meshes and checks their boxes, node layout,
 * queries and byte stream. RandomMesh adds triangles, keeps an exact float box for each under the
 * same index, and builds the tree; the query tests then compare what the tree walks report with a
 * brute-force test over those boxes. The tree may report too much within a small slack, but may
 * not miss a box that is really hit. The stream tests write a tree, read it back or damage single
 * fields, and use fixed byte offsets, so a change to the layout breaks them.
 */
#include "common/physics/quantized_bvh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "common/physics/indexed_triangle_mesh.h"
#include "tests/common/physics/triangle_recorder.h"
#include "tests/support/log_capture.h"

namespace {

struct TriangleBox {
  Vector3 min;
  Vector3 max;
};

// A mesh of separate random triangles of mixed sizes inside (0..50)³, some lying flat, with its tree.
struct RandomMesh {
  RandomMesh(unsigned seed, int triangle_count) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> position(0.0f, 50.0f);
    std::uniform_real_distribution<float> offset(-2.0f, 2.0f);
    for (int t = 0; t < triangle_count; ++t) {
      Vector3 anchor = {position(rng), position(rng), position(rng)};
      Vector3 corners[3];
      // Every fifth triangle takes the anchor's z for all three corners, so its box has no height
      // and the tree has to thicken it.
      for (Vector3& c : corners)
        c = anchor + Vector3{offset(rng), offset(rng), t % 5 == 0 ? 0.0f : offset(rng)};
      add_separate_triangle(mesh, corners[0], corners[1], corners[2]);
      TriangleBox box = {phys_min(phys_min(corners[0], corners[1]), corners[2]),
                         phys_max(phys_max(corners[0], corners[1]), corners[2])};
      // Box t must stay paired with triangle t, since the tests look reported indices up in this
      // vector.
      boxes.push_back(box);
      min = phys_min(min, box.min);
      max = phys_max(max, box.max);
    }
    // A corner can land up to 2 outside the anchors' range, so the build gets the bounds measured
    // from the corners rather than 0 and 50.
    phys_optimized_bvh_build(&bvh, &mesh, min, max);
  }

  IndexedTriangleMesh mesh;
  std::vector<TriangleBox> boxes;
  Vector3 min = {1e30f, 1e30f, 1e30f};
  Vector3 max = {-1e30f, -1e30f, -1e30f};
  QuantizedBvh bvh;
};

bool boxes_overlap(const TriangleBox& a, const Vector3& b_min, const Vector3& b_max) {
  for (int axis = 0; axis < 3; ++axis) {
    if (a.min[axis] > b_max[axis] || a.max[axis] < b_min[axis]) return false;
  }
  return true;
}

// Whether the segment from s to e meets the box (slab test in double precision).
bool segment_hits_box(const Vector3& s, const Vector3& e, const Vector3& box_min, const Vector3& box_max) {
  // Starting from 0 and 1 limits the hit to the segment instead of its whole line. For s 0, e 10
  // and a box from 2 to 4, an axis narrows the range to 0.2..0.4; the box is missed once the
  // ranges of the axes no longer meet.
  double t_enter = 0.0, t_exit = 1.0;
  for (int axis = 0; axis < 3; ++axis) {
    double origin = s[axis], delta = static_cast<double>(e[axis]) - s[axis];
    if (delta == 0.0) {
      // Dividing by a zero delta would give infinities, or NaN when the origin lies on a face, so
      // a parallel axis is decided by position alone and leaves the range as it was.
      if (origin < box_min[axis] || origin > box_max[axis]) return false;
      continue;
    }
    double t0 = (box_min[axis] - origin) / delta, t1 = (box_max[axis] - origin) / delta;
    if (t0 > t1) std::swap(t0, t1);
    t_enter = std::max(t_enter, t0);
    t_exit = std::min(t_exit, t1);
    if (t_enter > t_exit) return false;
  }
  return true;
}

Vector3 grown(const Vector3& v, float by) { return v + Vector3{by, by, by}; }

std::vector<uint8_t> write(const QuantizedBvh& bvh) {
  std::vector<uint8_t> bytes;
  phys_bvh_write(bvh, bytes);
  return bytes;
}

// Overwrites four bytes in the machine's own byte order without a bounds check, so at + 4 must not
// exceed the vector's size.
void put_i32(std::vector<uint8_t>& bytes, std::size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }

}  // namespace

TEST(QuantizedBvh, SetQuantizationWidensTheBoxUntilItsCornersFit) {
  QuantizedBvh bvh;
  bvh.set_quantization({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f});
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(bvh.bvh_aabb_min[axis], -2.0f);
    EXPECT_NEAR(bvh.bvh_aabb_max[axis], 12.0004f, 1e-4f);
    EXPECT_GT(bvh.bvh_aabb_max[axis], 12.0f);
    EXPECT_FLOAT_EQ(bvh.quantization[axis], 65533.0f / (bvh.bvh_aabb_max[axis] - bvh.bvh_aabb_min[axis]));
    EXPECT_FLOAT_EQ(bvh.inverse_quantization[axis], 1.0f / bvh.quantization[axis]);
  }
  uint16_t q[3];
  bvh.quantize(q, bvh.bvh_aabb_max, true);
  // The width times the quantization factor is 65533, and rounding this maximum up adds two more,
  // which lands exactly on the largest 16-bit value.
  EXPECT_EQ(q[0], 65535);
  bvh.quantize(q, bvh.bvh_aabb_min, false);
  EXPECT_EQ(q[0], 0);
  // Minima round down to even steps, maxima up to odd ones.
  Vector3 p = {1.0f, 5.0f, 9.0f};
  uint16_t low[3], high[3];
  bvh.quantize(low, p, false);
  bvh.quantize(high, p, true);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(low[axis] % 2, 0);
    EXPECT_EQ(high[axis] % 2, 1);
    EXPECT_LE(bvh.unquantize(low)[axis], p[axis]);
    EXPECT_GE(bvh.unquantize(high)[axis], p[axis]);
  }
  // Queries clamp into the box first.
  bvh.quantize_with_clamp(high, {-100.0f, 100.0f, 5.0f}, true);
  // −100 is clamped to the lower edge, step 0, and rounded up as a maximum to the odd step 1; 100
  // ends on the top step.
  EXPECT_EQ(high[0], 1);
  EXPECT_EQ(high[1], 65535);
}

TEST(QuantizedBvh, FlatTriangleGetsAThickBox) {
  IndexedTriangleMesh mesh;
  add_separate_triangle(mesh, {0, 0, 5}, {4, 0, 5}, {0, 4, 5});
  QuantizedBvh bvh;
  phys_optimized_bvh_build(&bvh, &mesh, {0, 0, 5}, {4, 4, 5});
  ASSERT_EQ(bvh.current_node_index, 1);
  const QuantizedBvhNode& leaf = bvh.nodes[0];
  EXPECT_TRUE(leaf.is_leaf());
  EXPECT_EQ(leaf.triangle_index(), 0);
  EXPECT_GE(bvh.unquantize(leaf.quantized_aabb_max).z - bvh.unquantize(leaf.quantized_aabb_min).z, 0.002f);
  EXPECT_EQ(bvh.leaf_nodes.capacity(), 0);
  // A lone leaf still gets the header of node 0.
  ASSERT_EQ(bvh.subtree_headers.size(), 1);
  EXPECT_EQ(bvh.subtree_headers[0].root_node_index, 0);
  EXPECT_EQ(bvh.subtree_headers[0].subtree_size, 1);
}

TEST(QuantizedBvh, TreeShapeAndSubtreeHeaders) {
  RandomMesh m(3, 300);
  const QuantizedBvh& bvh = m.bvh;
  // A binary tree with 300 leaves has 299 inner nodes, 599 in all, and the root's escape index
  // spans its whole subtree, itself included.
  ASSERT_EQ(bvh.current_node_index, 2 * 300 - 1);
  EXPECT_EQ(bvh.nodes[0].escape_index(), 599);
  // The build fills the header array but leaves this count at 0; after a read it equals the
  // array's size, as the stream test expects.
  EXPECT_EQ(bvh.subtree_header_count, 0);

  // Every node with more than 128 nodes below gets headers for those children that have at most 128.
  std::vector<std::pair<int, int>> expected;  // (root node, size)
  std::set<int> leaves;
  for (int k = 0; k < bvh.current_node_index; ++k) {
    const QuantizedBvhNode& node = bvh.nodes[k];
    if (node.is_leaf()) {
      leaves.insert(node.triangle_index());
      continue;
    }
    // Nodes are stored depth first: the left child follows its parent, and the right one starts
    // where the left subtree ends. With k 10 and a left subtree of 5 nodes, the children are 11
    // and 16. A leaf takes up one node.
    int left = k + 1;
    int right = left + (bvh.nodes[left].is_leaf() ? 1 : bvh.nodes[left].escape_index());
    // A node's box holds both children's boxes.
    for (int child : {left, right}) {
      for (int a = 0; a < 3; ++a) {
        EXPECT_LE(node.quantized_aabb_min[a], bvh.nodes[child].quantized_aabb_min[a]);
        EXPECT_GE(node.quantized_aabb_max[a], bvh.nodes[child].quantized_aabb_max[a]);
      }
    }
    // A node of 201 with children of 151 and 49 yields a header for the 49 now, while the 151 is
    // split further when the loop reaches it. Smaller nodes are skipped because a header at or
    // above them covers them already.
    if (node.escape_index() <= 128) continue;
    for (int child : {left, right}) {
      int size = bvh.nodes[child].is_leaf() ? 1 : bvh.nodes[child].escape_index();
      if (size <= 128) expected.push_back({child, size});
    }
  }
  EXPECT_EQ(leaves.size(), 300u);
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(bvh.subtree_headers.size(), static_cast<int>(expected.size()));
  std::vector<std::pair<int, int>> made;
  for (const BvhSubtreeHeader& h : bvh.subtree_headers) {
    made.push_back({h.root_node_index, h.subtree_size});
    EXPECT_EQ(std::memcmp(h.quantized_aabb_min, bvh.nodes[h.root_node_index].quantized_aabb_min, 12), 0);
  }
  // The order in which the build emits headers isn't part of the check, so both lists are sorted.
  std::sort(expected.begin(), expected.end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, expected);
}

TEST(QuantizedBvh, WalksFindEveryTriangleABruteForceTestFinds) {
  std::mt19937 rng(11);
  for (int mesh_round = 0; mesh_round < 4; ++mesh_round) {
    RandomMesh m(11 + mesh_round, 50 + 150 * mesh_round);
    const QuantizedBvh& bvh = m.bvh;
    // Leaf boxes grow by up to two quantization steps, flat ones by another 0.001.
    float slack = 0.002f + 8.0f * std::max({bvh.inverse_quantization.x, bvh.inverse_quantization.y,
                                            bvh.inverse_quantization.z});
    std::uniform_real_distribution<float> position(-5.0f, 55.0f);
    std::uniform_real_distribution<float> extent(0.0f, 8.0f);

    for (int query = 0; query < 100; ++query) {
      Vector3 low = {position(rng), position(rng), position(rng)};
      Vector3 high = low + Vector3{extent(rng), extent(rng), extent(rng)};
      TriangleRecorder callback;
      phys_bvh_report_aabb_overlap(&bvh, {&m.mesh, &callback}, low, high);
      for (int t = 0; t < static_cast<int>(m.boxes.size()); ++t) {
        bool exact = boxes_overlap(m.boxes[t], low, high);
        bool reported = callback.indices.count(t) > 0;
        EXPECT_TRUE(!exact || reported) << "box query " << query << " dropped triangle " << t;
        // Quantisation may add a triangle only when it comes within a few steps.
        EXPECT_TRUE(!reported || boxes_overlap(m.boxes[t], grown(low, -slack), grown(high, slack)));
      }

      Vector3 start = {position(rng), position(rng), position(rng)};
      // Every third ray has no extent in y and z, which covers axes with a zero direction in both
      // the walk and the slab test.
      Vector3 end = query % 3 == 0 ? start + Vector3{30.0f, 0.0f, 0.0f}  // along x only
                                   : Vector3{position(rng), position(rng), position(rng)};
      TriangleRecorder ray;
      phys_bvh_report_ray_overlap(&bvh, {&m.mesh, &ray}, start, end, 0, bvh.current_node_index);
      for (int t = 0; t < static_cast<int>(m.boxes.size()); ++t) {
        bool exact = segment_hits_box(start, end, m.boxes[t].min, m.boxes[t].max);
        bool reported = ray.indices.count(t) > 0;
        EXPECT_TRUE(!exact || reported) << "ray query " << query << " dropped triangle " << t;
        // A segment has no sides to widen, so here the triangle's box takes the slack instead of
        // the query.
        EXPECT_TRUE(!reported || segment_hits_box(start, end, grown(m.boxes[t].min, -slack),
                                                  grown(m.boxes[t].max, slack)));
      }
    }
  }
}

TEST(QuantizedBvh, MeshWithoutTrianglesGivesAnEmptyTree) {
  IndexedTriangleMesh mesh;
  QuantizedBvh bvh;
  phys_optimized_bvh_build(&bvh, &mesh, {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(bvh.current_node_index, 0);
  EXPECT_EQ(bvh.subtree_headers.size(), 0);
  TriangleRecorder callback;
  phys_bvh_report_aabb_overlap(&bvh, {&mesh, &callback}, {-10, -10, -10}, {10, 10, 10});
  // The node range is 0 to 0 here, so the walk has to end before it reads a node.
  phys_bvh_report_ray_overlap(&bvh, {&mesh, &callback}, {-10, 0, 0}, {10, 0, 0}, 0, bvh.current_node_index);
  EXPECT_TRUE(callback.indices.empty());

  std::vector<uint8_t> bytes = write(bvh);
  EXPECT_EQ(bytes.size(), 45u);
  QuantizedBvh read;
  std::size_t offset = 0;
  ASSERT_TRUE(read.read(bytes.data(), bytes.size(), offset));
  EXPECT_EQ(read.current_node_index, 0);
}

// The point lies in triangle 0's box, where segment_hits_box would say yes, yet the walk is
// expected to report nothing, so a zero-length ray can't serve as a point query.
TEST(QuantizedBvh, RayOfZeroLengthReportsNothing) {
  RandomMesh m(2, 40);
  const QuantizedBvh& bvh = m.bvh;
  TriangleRecorder callback;
  Vector3 inside = (m.boxes[0].min + m.boxes[0].max) / 2.0f;
  phys_bvh_report_ray_overlap(&bvh, {&m.mesh, &callback}, inside, inside, 0, bvh.current_node_index);
  EXPECT_TRUE(callback.indices.empty());
}

TEST(QuantizedBvhStream, WriterAndReaderAreInverses) {
  RandomMesh m(8, 200);
  const QuantizedBvh& built = m.bvh;
  std::vector<uint8_t> bytes = write(built);
  ASSERT_EQ(bytes.size(), 45u + 16u * 399u + 20u * static_cast<std::size_t>(built.subtree_headers.size()));

  // The tree sits inside a larger file: the reader starts and stops at its own bytes.
  std::vector<uint8_t> file = {0xAA, 0xBB, 0xCC};
  file.insert(file.end(), bytes.begin(), bytes.end());
  file.push_back(0xDD);
  QuantizedBvh read;
  std::size_t offset = 3;
  ASSERT_TRUE(read.read(file.data(), file.size(), offset));
  EXPECT_EQ(offset, file.size() - 1);

  EXPECT_EQ(read.current_node_index, built.current_node_index);
  EXPECT_EQ(read.subtree_header_count, built.subtree_headers.size());
  EXPECT_EQ(std::memcmp(&read.bvh_aabb_min, &built.bvh_aabb_min, 12), 0);
  EXPECT_EQ(std::memcmp(&read.bvh_aabb_max, &built.bvh_aabb_max, 12), 0);
  EXPECT_EQ(std::memcmp(&read.quantization, &built.quantization, 12), 0);
  // The 45 fixed bytes have no room for the inverse factors, so the reader has to work them out
  // again to the same bits.
  EXPECT_EQ(std::memcmp(&read.inverse_quantization, &built.inverse_quantization, 12), 0);
  ASSERT_EQ(read.nodes.size(), built.current_node_index);
  EXPECT_EQ(std::memcmp(read.nodes.data(), built.nodes.data(), 16u * 399u), 0);
  ASSERT_EQ(read.subtree_headers.size(), built.subtree_headers.size());
  for (int i = 0; i < read.subtree_headers.size(); ++i) {
    EXPECT_EQ(std::memcmp(&read.subtree_headers[i], &built.subtree_headers[i], sizeof(BvhSubtreeHeader)), 0);
  }
  // And back to the same bytes.
  EXPECT_EQ(write(read), bytes);

  // The read tree answers queries like the built one.
  TriangleRecorder from_built, from_read;
  phys_bvh_report_aabb_overlap(&built, {&m.mesh, &from_built}, {10, 10, 10}, {30, 30, 30});
  phys_bvh_report_aabb_overlap(&read, {&m.mesh, &from_read}, {10, 10, 10}, {30, 30, 30});
  EXPECT_FALSE(from_built.indices.empty());
  EXPECT_EQ(from_read.indices, from_built.indices);
}

TEST(QuantizedBvhStream, StreamLayoutOfTheHeader) {
  IndexedTriangleMesh mesh;
  add_separate_triangle(mesh, {0, 0, 0}, {1, 0, 0}, {0, 1, 1});
  QuantizedBvh bvh;
  phys_optimized_bvh_build(&bvh, &mesh, {0, 0, 0}, {1, 1, 1});
  std::vector<uint8_t> bytes = write(bvh);
  ASSERT_EQ(bytes.size(), 45u + 16u + 20u);
  int32_t node_count, header_count;
  float min_x, quantization_z;
  // The fixed part holds the node count at 0, three vectors of 12 bytes from 4 to 39, a single
  // byte at 40 and the header count at 41. That odd offset is why the fields are copied with
  // memcpy instead of being read through a pointer.
  std::memcpy(&node_count, &bytes[0], 4);
  std::memcpy(&min_x, &bytes[4], 4);
  std::memcpy(&quantization_z, &bytes[36], 4);
  std::memcpy(&header_count, &bytes[41], 4);
  EXPECT_EQ(node_count, 1);
  EXPECT_EQ(min_x, bvh.bvh_aabb_min.x);
  EXPECT_EQ(quantization_z, bvh.quantization.z);
  EXPECT_EQ(header_count, 1);
  EXPECT_EQ(std::memcmp(&bytes[45], bvh.nodes.data(), 16), 0);
}

TEST(QuantizedBvhStream, ReaderRefusesStreamsThatWouldLeadOutOfBounds) {
  RandomMesh m(4, 20);
  const QuantizedBvh& built = m.bvh;
  const std::vector<uint8_t> good = write(built);
  const int node_count = built.current_node_index;
  // The root's last four bytes, behind its 12 bytes of box. An inner node stores its escape index
  // there negated.
  const std::size_t root_value = 45 + 12;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 44), "the header needs 45"});
  cases.push_back({"last header cut off", std::vector<uint8_t>(good.begin(), good.end() - 1), "bytes, "});
  std::vector<uint8_t> huge_count = good;
  // This many nodes times 16 bytes exceeds 32 bits, so the size check needs wider arithmetic to
  // notice it.
  put_i32(huge_count, 0, 0x7fffffff);
  cases.push_back({"node count past the end", huge_count, "2147483647 nodes"});
  std::vector<uint8_t> huge_headers = good;
  put_i32(huge_headers, 41, 1000);
  cases.push_back({"header count past the end", huge_headers, "1000 subtree headers"});
  std::vector<uint8_t> negative = good;
  put_i32(negative, 41, -1);
  cases.push_back({"negative header count", negative, "negative count"});
  std::vector<uint8_t> far_escape = good;
  // 20 triangles give 39 nodes, so −40 would send a walk from node 0 to index 40, beyond the end
  // at 39.
  put_i32(far_escape, root_value, -(node_count + 1));
  cases.push_back({"root escapes past the array", far_escape, "node 0 escapes"});
  std::vector<uint8_t> lowest = good;
  // INT32_MIN has no positive counterpart in 32 bits, so negating it directly would overflow.
  put_i32(lowest, root_value, INT32_MIN);
  cases.push_back({"lowest escape value", lowest, "node 0 escapes"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    QuantizedBvh bvh;
    std::size_t offset = 0;
    EXPECT_FALSE(bvh.read(c.bytes.data(), c.bytes.size(), offset));
    // A refusal must leave the caller's offset alone and keep no partly read nodes.
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(bvh.current_node_index, 0);
    EXPECT_EQ(bvh.nodes.size(), 0);
    EXPECT_TRUE(log.contains(c.reason)) << (log.lines().empty() ? "no log line" : log.lines()[0]);
  }

  // An offset beyond the data is refused too; an escape that ends exactly at the array end is fine.
  QuantizedBvh bvh;
  // Size minus offset would wrap around to a huge unsigned number here, so the offset itself has
  // to be checked.
  std::size_t offset = good.size() + 1;
  LogCapture log;
  EXPECT_FALSE(bvh.read(good.data(), good.size(), offset));
  std::vector<uint8_t> exact = good;
  // −39 leads to index 39, one past the last node, which is where a walk over the whole tree ends.
  // The tree object is the one whose read was just refused, so it must still be usable.
  put_i32(exact, root_value, -node_count);
  offset = 0;
  EXPECT_TRUE(bvh.read(exact.data(), exact.size(), offset));
}
