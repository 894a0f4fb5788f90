// Generic cell batches and the wire batch, assembled headless with the GPU captured.
#include "common/model/cell_batch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/vertex_layout.h"
#include "common/model/wire_batch.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "tests/common/model/batch_gpu_capture.h"
#include "tests/support/theme_fixture.h"

namespace {

// A strip of n vertices zigzagging along x from x0, every vertex at its own place.
MicroVector<RoadVertex> zigzag(uint32_t n, float x0 = 0, float y0 = 0) {
  MicroVector<RoadVertex> list;
  list.reserve_exact(n);
  for (uint32_t i = 0; i < n; ++i) {
    RoadVertex v{};
    v.position[0] = x0 + static_cast<float>(i) * 1e-3f;
    v.position[1] = y0 + static_cast<float>(i % 2);
    // Floats hold whole numbers exactly up to 2^24, far above the 99000 vertices used here.
    v.alpha = static_cast<float>(i);  // the vertex's own number, to follow it through the batch
    list.append(v);
  }
  return list;
}

using Triangle = std::array<float, 3>;  // the vertices' numbers, in drawing order

// The triangles a strip draws, each turned to the winding of the strip's even triangles; the
// degenerate ones (a repeated vertex) are left out.
template <typename Vertex>
void strip_triangles(const std::vector<Vertex>& v, std::multiset<Triangle>* out) {
  // Written as k + 2 < size, since size - 2 would wrap for a strip of fewer than two vertices.
  for (size_t k = 0; k + 2 < v.size(); ++k) {
    Triangle t = {v[k].alpha, v[k + 1].alpha, v[k + 2].alpha};
    // Odd triangles of a strip turn the other way: vertices 0, 1, 2, 3 give (0, 1, 2) and (1, 2,
    // 3), stored as (2, 1, 3). A strip that lands at an odd place in a joined one therefore yields
    // different triples and the comparison fails.
    if (k % 2) std::swap(t[0], t[1]);
    if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) out->insert(t);
  }
}

// Builds cell batches over RoadVertex lists with the GPU captured and the scratch arena set up
// anew for each test. A test may build several times into the same batch_, each build taking the
// place of the one before, while the captured buffers pile up and are told apart by name.
class CellBatchBuild : public testing::Test {
 protected:
  void SetUp() override {
    mesh_init_vertex_layouts();
    scratch_arena_init(&arena_, 307200);
  }
  void TearDown() override {
    model_free_cell_batch(&batch_);
    // Checked after the batch is freed: whatever the builds took from the arena must have been
    // given back by then.
    EXPECT_EQ(arena_.depth, 0u);
    EXPECT_EQ(arena_.top, arena_.base);
    scratch_arena_destroy(&arena_);
  }

  void build(const std::vector<const MicroVector<RoadVertex>*>& lists, bool strip) {
    model_build_cell_batch(&batch_, 200, lists.data(), static_cast<uint32_t>(lists.size()), strip, true, 9,
                           19, SHADER_ROUGH, &vertex_layouts[15], &arena_);
  }

  // The two-texture form keeps alpha, which numbers the test's vertices.
  std::vector<CellBatchTwoTextureVertex> cell_vertices(uint32_t j) {
    return gpu_capture().read<CellBatchTwoTextureVertex>(batch_.buffers.vertex_buffer, batch_.cells[j].range);
  }

  // Declared before batch_, so it is destroyed after it and the capture is still installed when
  // batch_ goes.
  ScopedGpuCapture gpu_;
  ScratchArena arena_{};
  CellBatch batch_;
};

TEST_F(CellBatchBuild, ACutStripDrawsEveryTriangleOfTheWholeStripOnce) {
  // The lengths lie at and just over the 33000-vertex piece limit, with odd and even remainders,
  // and go on to strips that need three and four pieces.
  for (uint32_t n : {33000u, 33001u, 33002u, 70000u, 99000u}) {
    SCOPED_TRACE(n);
    MicroVector<RoadVertex> list = zigzag(n);
    build({&list}, true);
    // Multisets, because a triangle drawn twice has to make the comparison fail.
    std::multiset<Triangle> whole, drawn;
    strip_triangles(std::vector<RoadVertex>(list.begin(), list.end()), &whole);
    size_t vertices = 0;
    for (uint32_t j = 0; j < batch_.cells.size; ++j) {
      std::vector<CellBatchTwoTextureVertex> cell = cell_vertices(j);
      EXPECT_LE(cell.size(), 2 * (kCellBatchPieceVertices + 2));
      vertices += cell.size();
      strip_triangles(cell, &drawn);
    }
    // A strip of n vertices draws n - 2 triangles, and none is degenerate since every vertex has
    // its own number.
    EXPECT_EQ(whole.size(), n - 2);
    EXPECT_EQ(drawn, whole);
    EXPECT_GE(vertices, n);
  }
}

TEST_F(CellBatchBuild, ListsAreCutIntoPiecesOfAtMostThirtyThreeThousand) {
  struct Row {
    uint32_t n;
    bool strip;
    uint32_t cells;  // pieces, each too heavy to share a cell
  };
  // Triangle lists are cut every 33000 vertices. Strip pieces overlap by two vertices so that no
  // triangle is lost at a cut: two of them cover 33000 + 32998 = 65998, and one vertex more needs
  // a third.
  const Row rows[] = {
      {33000, false, 1}, {33001, false, 2}, {66000, false, 2}, {66001, false, 3},
      {33000, true, 1},  {33001, true, 2},  {65998, true, 2},  {65999, true, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.n << (row.strip ? " strip" : " triangles"));
    MicroVector<RoadVertex> list = zigzag(row.n);
    build({&list}, row.strip);
    ASSERT_EQ(batch_.cells.size, row.cells);
    std::set<float> numbers;
    for (uint32_t j = 0; j < batch_.cells.size; ++j)
      for (const CellBatchTwoTextureVertex& v : cell_vertices(j)) numbers.insert(v.alpha);
    EXPECT_EQ(numbers.size(), row.n);  // every vertex is drawn
  }
}

TEST_F(CellBatchBuild, StripsOfOneCellAreJoinedByDegenerateTriangles) {
  MicroVector<RoadVertex> a = zigzag(10, 0), b = zigzag(6, 20), c = zigzag(4, 40);
  struct Row {
    bool strip;
    size_t count;
  };
  // The lists hold 10 + 6 + 4 = 20 vertices, and each of the two joins adds two more, making 24
  // for the strip.
  for (const Row& row : {Row{true, 24}, Row{false, 20}}) {
    build({&a, &b, &c}, row.strip);
    ASSERT_EQ(batch_.cells.size, 1u);
    std::vector<CellBatchTwoTextureVertex> cell = cell_vertices(0);
    ASSERT_EQ(cell.size(), row.count);
    EXPECT_EQ(batch_.cells[0].range.count, row.count);
    if (row.strip) {
      std::multiset<Triangle> whole, drawn;
      for (const auto* list : {&a, &b, &c})
        strip_triangles(std::vector<RoadVertex>(list->begin(), list->end()), &whole);
      strip_triangles(cell, &drawn);
      EXPECT_EQ(drawn.size(), 8u + 4u + 2u);
      EXPECT_EQ(drawn, whole);  // the joins keep every strip's winding
      EXPECT_EQ(gpu_capture().arrays.back().layout, &vertex_layouts[19]);
      EXPECT_EQ(gpu_capture().arrays.back().index_buffer, 0u);
    }
  }
}

TEST_F(CellBatchBuild, AdjacentStripCellsDrawnAsOneStripDrawTheirOwnTrianglesAndNothingBetween) {
  // Four lists far apart, a cell each, one of an odd length; each numbers its vertices apart.
  MicroVector<RoadVertex> a = zigzag(10, 0, 0), b = zigzag(7, 900, 0), c = zigzag(6, 0, 900),
                          d = zigzag(8, 900, 900);
  // No list has 100 vertices, so steps of 100 keep the numbers of different lists apart.
  float offset = 0;
  for (MicroVector<RoadVertex>* list : {&a, &b, &c, &d}) {
    for (RoadVertex& v : *list) v.alpha += offset;
    offset += 100;
  }
  // The list of 7 vertices would leave whatever follows it on an odd place, with its winding
  // turned, unless the build makes up for it.
  build({&a, &b, &c, &d}, true);
  ASSERT_EQ(batch_.cells.size, 4u);
  std::multiset<Triangle> whole;
  for (const auto* list : {&a, &b, &c, &d})
    strip_triangles(std::vector<RoadVertex>(list->begin(), list->end()), &whole);
  std::multiset<Triangle> cells;
  for (uint32_t j = 0; j < 4; ++j) strip_triangles(cell_vertices(j), &cells);
  EXPECT_EQ(cells, whole);  // each cell alone draws its list with its winding
  for (uint32_t from = 0; from < 4; ++from) {
    for (uint32_t to = from; to < 4; ++to) {
      SCOPED_TRACE(testing::Message() << "cells " << from << " to " << to);
      const CellRange& last = batch_.cells[to].range;
      // Takes everything from the first cell's start to the last cell's end, including what the
      // build put between the cells; those extra vertices may add only degenerate triangles.
      const uint32_t first = batch_.cells[from].range.first;
      std::multiset<Triangle> run, expected;
      strip_triangles(gpu_capture().read<CellBatchTwoTextureVertex>(batch_.buffers.vertex_buffer,
                                                                    {first, last.first + last.count - first}),
                      &run);
      for (uint32_t j = from; j <= to; ++j) strip_triangles(cell_vertices(j), &expected);
      EXPECT_EQ(run, expected);
    }
  }
}

TEST_F(CellBatchBuild, ListsFarApartGetTheirOwnCellsAndEmptyListsNone) {
  MicroVector<RoadVertex> near1 = zigzag(30, 0, 0), near2 = zigzag(30, 10, 10), far = zigzag(30, 900, 900),
                          empty;
  build({&near1, &empty, &far, &near2}, false);
  ASSERT_EQ(batch_.cells.size, 2u);
  for (uint32_t j = 0; j < 2; ++j) {
    std::vector<CellBatchTwoTextureVertex> cell = cell_vertices(j);
    bool is_far = cell[0].position[0] >= 900;
    EXPECT_EQ(cell.size(), is_far ? 30u : 60u);
    for (const CellBatchTwoTextureVertex& v : cell) EXPECT_EQ(v.position[0] >= 900, is_far);
  }
  EXPECT_EQ(batch_.texture, 9u);
  EXPECT_EQ(batch_.render_state, 19u);

  // A build with nothing to draw also has to clear the two cells of the build before.
  build({&empty}, true);
  EXPECT_EQ(batch_.tree, nullptr);
  EXPECT_EQ(batch_.cells.size, 0u);
}

// The bytes of the packed vertex whose layout's slot starts at the byte offset.
template <typename T>
T field(const std::vector<uint8_t>& bytes, size_t at) {
  T value;
  // memcpy, because the bytes at this offset need not be aligned for T.
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

TEST_F(CellBatchBuild, EachRoadLayoutKeepsWhatItReadsWithTheNormalPacked) {
  MicroVector<RoadVertex> list = zigzag(6);
  for (uint32_t i = 0; i < list.size; ++i) {
    list[i].normal[0] = 0.6f;
    list[i].normal[2] = -0.8f;
    list[i].tex0[0] = static_cast<float>(i);
    list[i].tex0[1] = 2;
    list[i].tex1[0] = 3;
    list[i].tex1[1] = static_cast<float>(i) + 0.5f;
  }
  // Each row pairs the layout a caller asks for with the layout the batch is expected to write and
  // its stride in bytes.
  const struct {
    int layout, packed;
    uint16_t stride;
  } rows[] = {{13, 17, 24}, {14, 18, 28}, {15, 19, 36}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.layout);
    // The temporary vector lasts until the end of this whole call, so the pointer from data()
    // holds for as long as the build runs.
    model_build_cell_batch(&batch_, 200, std::vector<const MicroVector<RoadVertex>*>{&list}.data(), 1, true,
                           true, 9, 19, SHADER_ROAD, &vertex_layouts[row.layout], &arena_);
    ASSERT_EQ(batch_.cells.size, 1u);
    const VertexLayout& packed = vertex_layouts[row.packed];
    const CapturedArray& array = gpu_capture().arrays.back();
    EXPECT_EQ(array.layout, &packed);
    EXPECT_EQ(packed.stride, row.stride);
    const std::vector<uint8_t>& bytes = gpu_capture().buffers.at(array.vertex_buffer - 1);
    ASSERT_EQ(bytes.size(), 6u * row.stride);
    for (int slot = 0; slot < ATTRIB_COUNT; ++slot) {
      const bool read = vertex_layouts[row.layout].formats[slot] != VERTEX_FORMAT_ABSENT;
      // The packed layout has a slot exactly when the requested one does: no attribute is dropped
      // and none is added.
      EXPECT_EQ(packed.formats[slot] != VERTEX_FORMAT_ABSENT, read) << "slot " << slot;
    }
    for (uint32_t i = 0; i < 6; ++i) {
      const size_t at = i * row.stride;
      const RoadVertex& v = list[i];
      EXPECT_EQ(field<float>(bytes, at + packed.offsets[ATTRIB_POSITION]), v.position[0]);
      EXPECT_EQ(field<float>(bytes, at + packed.offsets[ATTRIB_POSITION] + 4), v.position[1]);
      EXPECT_EQ(field<uint32_t>(bytes, at + packed.offsets[ATTRIB_NORMAL]), gfx_pack_normal(v.normal));
      EXPECT_EQ(field<float>(bytes, at + packed.offsets[ATTRIB_TEX0]), v.tex0[0]);
      if (packed.formats[ATTRIB_TEX1] != VERTEX_FORMAT_ABSENT) {
        // Four bytes on is the second float, the one that differs from vertex to vertex in tex1.
        EXPECT_EQ(field<float>(bytes, at + packed.offsets[ATTRIB_TEX1] + 4), v.tex1[1]);
      }
      if (packed.formats[ATTRIB_ALPHA] != VERTEX_FORMAT_ABSENT) {
        EXPECT_EQ(field<float>(bytes, at + packed.offsets[ATTRIB_ALPHA]), v.alpha);
      }
    }
  }
}

// Wires: one triangle each, centred at (x, y).
MicroVector<Point4> wire_at(float x, float y) {
  MicroVector<Point4> wire;
  wire.append({x - 1, y, 5, 0});
  wire.append({x + 1, y, 5, 0});
  // The peak is 0.2 above the ends, which gives the bounds a height to check: 5 to 5.2.
  wire.append({x, y, 5.2f, 0});
  return wire;
}

// Builds wire batches with the area size set by each test. area_width and area_height are globals,
// so the fixture saves them on construction and TearDown puts them back for the tests that follow.
class WireBatchBuild : public testing::Test {
 protected:
  void SetUp() override { mesh_init_vertex_layouts(); }
  void TearDown() override {
    area_width = saved_width_;
    area_height = saved_height_;
  }

  WireNode* build(std::vector<MicroVector<Point4>>& wires) {
    return model_build_wire_batch(100, wires.data(), static_cast<uint32_t>(wires.size()));
  }

  void release(WireNode* root) {
    model_free_wire_batch(root);
    // The root node itself belongs to the caller and is deleted after the batch's contents are
    // freed.
    delete root;
  }

  static size_t leaf_count(const WireNode* node) {
    if (!node) return 0;
    return (node->vertex_array ? 1 : 0) + leaf_count(node->first) + leaf_count(node->second);
  }

  uint32_t saved_width_ = area_width;
  uint32_t saved_height_ = area_height;
  ScopedGpuCapture gpu_;
  ScopedScene scene_{nullptr, 1, 1};
};

TEST_F(WireBatchBuild, WiresOfOneGridCellShareALeafAndOutsideWiresGoToTheBorder) {
  area_width = 1;
  area_height = 1;  // a 4 by 4 grid of 100-unit cells
  std::vector<MicroVector<Point4>> wires;
  wires.push_back(wire_at(10, 10));
  wires.push_back(wire_at(90, 50));
  wires.push_back(wire_at(-300, 20));  // centre outside the area: the nearest cell, (0, 0)
  wires.push_back(wire_at(350, 350));
  wires.push_back(wire_at(990, 380));  // beyond the far corner: cell (3, 3)
  WireNode* root = build(wires);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(leaf_count(root), 2u);
  ASSERT_EQ(gpu_capture().arrays.size(), 2u);
  // Grid order: cell (0, 0) first, its wires in list order; positions as three floats.
  std::vector<Point3> first = gpu_capture().read<Point3>(gpu_capture().arrays[0].vertex_buffer);
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(first[0].x, 9.0f);
  EXPECT_EQ(first[3].x, 89.0f);
  // Third wire in the leaf, with its true position kept: only the choice of cell was clamped.
  EXPECT_EQ(first[6].x, -301.0f);
  EXPECT_EQ(gpu_capture().arrays[0].program, SHADER_SOLID);
  EXPECT_EQ(gpu_capture().arrays[0].layout, &vertex_layouts[4]);
  // The bounds also follow the true positions, -300 - 1 and 990 + 1, and so reach outside the
  // area.
  EXPECT_EQ(root->min[0], -301.0f);
  EXPECT_EQ(root->max[0], 991.0f);
  EXPECT_EQ(root->max[2], 5.2f);
  release(root);
  EXPECT_EQ(gpu_capture().deleted_arrays, 2);
  EXPECT_EQ(gpu_capture().deleted_buffers, 2);
}

TEST_F(WireBatchBuild, NearestLeavesAreJoinedFirst) {
  // Sixteen cells in a row, 100 units each: the wires fall in cells 14, 0 and 1.
  area_width = 4;
  area_height = 1;
  std::vector<MicroVector<Point4>> wires;
  wires.push_back(wire_at(1450, 50));
  wires.push_back(wire_at(50, 50));
  wires.push_back(wire_at(150, 50));
  WireNode* root = build(wires);
  ASSERT_NE(root, nullptr);
  // The two western cells pair up; the far one joins last.
  const WireNode* pair = root->first->vertex_array ? root->second : root->first;
  // The test accepts the children in either order and tells them apart by which one is a leaf.
  const WireNode* alone = root->first->vertex_array ? root->first : root->second;
  EXPECT_EQ(alone->min[0], 1449.0f);
  EXPECT_EQ(pair->min[0], 49.0f);
  EXPECT_EQ(pair->max[0], 151.0f);
  EXPECT_EQ(pair->vertex_array, 0u);
  release(root);
}

TEST_F(WireBatchBuild, OnlyWholeTrianglesOfAWireAreDrawn) {
  area_width = 1;
  area_height = 1;
  std::vector<MicroVector<Point4>> wires;
  wires.push_back(wire_at(10, 10));
  wires.back().append({50, 50, 50, 0});  // a stray fourth point
  wires.push_back(wire_at(20, 10));
  wires.push_back(MicroVector<Point4>());
  wires.back().append({30, 10, 5, 0});  // no triangle at all
  WireNode* root = build(wires);
  ASSERT_NE(root, nullptr);
  std::vector<Point3> v = gpu_capture().read<Point3>(gpu_capture().arrays.at(0).vertex_buffer);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[3].x, 19.0f);  // the second wire's triangle starts right after the first's
  // The stray point at height 50 is left out of the bounds as well as of the vertices.
  EXPECT_EQ(root->max[2], 5.2f);
  release(root);
}

TEST_F(WireBatchBuild, NoWiresOrNoAreaMakeNoBatch) {
  std::vector<MicroVector<Point4>> none;
  area_width = 1;
  area_height = 1;
  EXPECT_EQ(build(none), nullptr);
  std::vector<MicroVector<Point4>> wires;
  wires.push_back(wire_at(10, 10));
  area_width = 0;
  EXPECT_EQ(build(wires), nullptr);
  // Nothing may be uploaded on the way to a null result, since there is no root to free it by.
  EXPECT_TRUE(gpu_capture().buffers.empty());
}

}  // namespace
