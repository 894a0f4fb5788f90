// Ground batches assembled headless from a ground grid built in memory, GPU captured.
#include "common/model/ground_batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/vertex_layout.h"
#include "tests/common/model/batch_gpu_capture.h"
#include "tests/common/model/batch_test_scene.h"
#include "tests/support/theme_fixture.h"

namespace {

// An nx by ny grid of square grid cells of the given size; each quad vertex carries its grid cell's
// number in s, each blend vertex in s0.
struct TestGrid {
  // The four arrays run in step: grid cell p owns cells[p], blend_counts[p], six quad vertices
  // from 6 * p and kGroundBlendSlots blend vertices from kGroundBlendSlots * p.
  std::vector<uint8_t> cells;
  std::vector<GroundQuadVertex> quads;
  std::vector<GroundBlendVertex> blends;
  std::vector<int32_t> blend_counts;

  TestGrid(uint32_t nx, uint32_t ny, float size, const std::function<uint8_t(uint32_t, uint32_t)>& surface,
           const std::function<int32_t(uint32_t, uint32_t)>& blend_count) {
    for (uint32_t y = 0; y < ny; ++y) {
      for (uint32_t x = 0; x < nx; ++x) {
        // Read before the cell is pushed, so it is the new cell's own number, y * nx + x: in a
        // grid 6 wide, x 2 and y 1 give 8. A float holds the numbers used here exactly.
        auto p = static_cast<float>(cells.size());
        float x0 = static_cast<float>(x) * size, y0 = static_cast<float>(y) * size;
        float x1 = x0 + size, y1 = y0 + size;
        // Two triangles that share the diagonal from (x0, y0) to (x1, y1).
        const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
        for (const auto& c : corners) quads.push_back({c[0], c[1], p, 0});
        // Every slot is filled whatever the blend count, since a later cell's blends are found by
        // a fixed stride; the count alone says how many are in use.
        for (uint32_t k = 0; k < kGroundBlendSlots; ++k)
          blends.push_back({x0 + 0.1f * static_cast<float>(k % 6), y0, p, 0, 0, 0});
        cells.push_back(surface(x, y));
        blend_counts.push_back(blend_count(x, y));
      }
    }
  }

  // Borrows the vectors' storage, so the grid must outlive the view and must not grow while it is
  // in use.
  GroundGridCells view() const {
    return {static_cast<uint32_t>(cells.size()), cells.data(), quads.data(), blends.data(),
            blend_counts.data()};
  }
};

class GroundBatchBuild : public testing::Test {
 protected:
  void SetUp() override {
    mesh_init_vertex_layouts();
    scratch_arena_init(&arena_, 307200);
  }
  void TearDown() override {
    // Freed while the arena still exists. Depth 0 and top back at base then show that every build
    // returned the scratch memory it took.
    model_free_ground_batch(&batch_);
    EXPECT_EQ(arena_.depth, 0u);
    EXPECT_EQ(arena_.top, arena_.base);
    scratch_arena_destroy(&arena_);
  }

  // The grid cell numbers each set holds, counted per vertex.
  template <typename Vertex>
  std::multiset<float> numbers(const MicroVector<GroundCell>& cells, const BatchBuffers& buffers) {
    // A multiset, so a grid cell stored twice shows as 12 quad vertices instead of 6 and cannot
    // hide.
    std::multiset<float> out;
    for (const GroundCell& cell : cells) {
      for (const Vertex& v : gpu_capture().read<Vertex>(buffers.vertex_buffer, cell.range)) {
        // The vertex types are told apart by size alone, so their sizes must differ. The branch
        // not taken is not instantiated, so each type needs only the member its own branch reads.
        if constexpr (sizeof(Vertex) == sizeof(GroundQuadVertex))
          out.insert(v.s);
        else
          out.insert(v.s0);
      }
    }
    return out;
  }

  ScopedGpuCapture gpu_;
  ScratchArena arena_{};
  GroundBatch batch_;
};

TEST_F(GroundBatchBuild, EachGridCellOfTheSurfaceLandsOnceInBothSets) {
  // Surfaces in a checker pattern; blend counts 0, 5 and 100 (more than the 48 slots).
  TestGrid grid(
      6, 6, 50, [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x + y) % 2); },
      [](uint32_t x, uint32_t) { return x % 3 == 0   ? 0
                                        : x % 3 == 1 ? 5
                                                     : 100; });
  model_build_ground_batch(&batch_, 200, grid.view(), 1, &arena_);
  ASSERT_NE(batch_.quad_tree, nullptr);
  ASSERT_NE(batch_.blend_tree, nullptr);
  std::multiset<float> quads_expected, blends_expected;
  for (uint32_t p = 0; p < 36; ++p) {
    // Surface 1 covers the 18 grid cells where x + y is odd, three in each column. That makes 108
    // quad vertices and, with six cells each at 0, 5 and 48 blends, 318 blend vertices.
    if (grid.cells[p] != 1) continue;
    for (int k = 0; k < 6; ++k) quads_expected.insert(static_cast<float>(p));
    int32_t used = std::min(grid.blend_counts[p], 48);
    for (int32_t k = 0; k < used; ++k) blends_expected.insert(static_cast<float>(p));
  }
  EXPECT_EQ(numbers<GroundQuadVertex>(batch_.quad_cells, batch_.quad_buffers), quads_expected);
  EXPECT_EQ(numbers<GroundBlendVertex>(batch_.blend_cells, batch_.blend_buffers), blends_expected);
  // Array names count from 1 while the capture's list counts from 0. A name of 0 would wrap to a
  // huge index, which at() refuses.
  const CapturedArray& quad = gpu_capture().arrays.at(batch_.quad_buffers.vertex_array - 1);
  const CapturedArray& blend = gpu_capture().arrays.at(batch_.blend_buffers.vertex_array - 1);
  EXPECT_EQ(quad.program, SHADER_DECAL);
  EXPECT_EQ(quad.layout, &vertex_layouts[1]);
  EXPECT_EQ(blend.program, SHADER_DECAL_TRANSPARENT);
  EXPECT_EQ(blend.layout, &vertex_layouts[3]);
}

TEST_F(GroundBatchBuild, SurfacesWithoutGridCellsOrBlendsLeaveTheirTreesEmpty) {
  TestGrid grid(
      3, 3, 50, [](uint32_t, uint32_t) { return uint8_t{2}; }, [](uint32_t, uint32_t) { return 0; });
  model_build_ground_batch(&batch_, 200, grid.view(), 0, &arena_);
  EXPECT_EQ(batch_.quad_tree, nullptr);
  EXPECT_EQ(batch_.blend_tree, nullptr);
  // The same batch is built again without a free in between, this time for the surface the grid
  // does have.
  model_build_ground_batch(&batch_, 200, grid.view(), 2, &arena_);
  EXPECT_NE(batch_.quad_tree, nullptr);
  EXPECT_EQ(batch_.quad_cells.size, 1u);
  // Nine grid cells of six vertices, all in one batch cell.
  EXPECT_EQ(batch_.quad_cells[0].range.count, 54u);
  EXPECT_EQ(batch_.blend_tree, nullptr);
  EXPECT_EQ(batch_.blend_cells.size, 0u);
}

TEST_F(GroundBatchBuild, AWideGroundIsSpreadOverCellsBeyondTheArena) {
  // 22,500 grid cells: their item boxes alone outgrow the arena, and the tree still groups them into
  // cells of neighbours.
  ScopedScene fog(nullptr, 1, 3);
  TestGrid grid(
      150, 150, 10, [](uint32_t, uint32_t) { return uint8_t{0}; }, [](uint32_t, uint32_t) { return 0; });
  // The ground is 150 * 10 = 1,500 units wide, so it takes at least eight cells side by side to
  // keep each leaf within 200.
  model_build_ground_batch(&batch_, 200, grid.view(), 0, &arena_);
  ASSERT_GT(batch_.quad_cells.size, 20u);
  std::multiset<float> seen = numbers<GroundQuadVertex>(batch_.quad_cells, batch_.quad_buffers);
  EXPECT_EQ(seen.size(), 6u * 22500u);
  // Samples 23 grid cells. The step shares no factor with the row length of 150, so they all fall
  // in different columns.
  for (uint32_t p = 0; p < 22500; p += 997) EXPECT_EQ(seen.count(static_cast<float>(p)), 6u);
  for (uint32_t j = 0; j < batch_.quad_cells.size; ++j) {
    const GroundCell& cell = batch_.quad_cells[j];
    const CellTreeNode* leaf = batch_test_leaf(batch_.quad_tree, static_cast<int32_t>(j));
    ASSERT_NE(leaf, nullptr);
    // Counted first and checked once, so a misplaced cell gives one failure and not one per
    // vertex.
    int outside = 0;
    for (const GroundQuadVertex& v :
         gpu_capture().read<GroundQuadVertex>(batch_.quad_buffers.vertex_buffer, cell.range))
      outside +=
          v.x < leaf->box.min_x || v.x > leaf->box.max_x || v.y < leaf->box.min_y || v.y > leaf->box.max_y;
    EXPECT_EQ(outside, 0);
    EXPECT_LE(leaf->box.max_x - leaf->box.min_x, 200.0f);
  }
  // Follows from weather 3 in the scene above, which has to be in place before the build chooses
  // its program.
  EXPECT_EQ(gpu_capture().arrays.back().program, SHADER_DECAL_FOG);
}

}  // namespace
