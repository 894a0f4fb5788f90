// Scenery mesh batches assembled headless: the GPU is a capture, the theme is built in memory.
#include "common/model/scenery_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "tests/common/model/batch_gpu_capture.h"
#include "tests/common/model/batch_test_scene.h"
#include "tests/support/mesh_models.h"

namespace {

// Less than the 448,000 bytes of work array in the large cell test, so that test has to go beyond
// the arena.
constexpr uint32_t kTrackLoadArena = 307200;

class SceneryBatchBuild : public testing::Test {
 protected:
  void SetUp() override { scratch_arena_init(&arena_, kTrackLoadArena); }
  // The batch goes first, then the arena is checked for scratch memory still held. The meshes go
  // last, as the fixture owns them and the objects only point at them.
  void TearDown() override {
    model_free_scenery_batch(&batch_);
    EXPECT_EQ(arena_.depth, 0u);
    EXPECT_EQ(arena_.top, arena_.base);
    scratch_arena_destroy(&arena_);
    for (Mesh* mesh : meshes_) mesh_destroy(mesh);
  }

  // The vector stores pointers, so a mesh returned earlier stays valid when more are added.
  Mesh* cube() { return meshes_.emplace_back(test_make_cube_mesh(0, false)); }

  // A mesh of n vertices along x whose one triangle uses its first, last and second vertex.
  Mesh* long_mesh(int32_t n) {
    Mesh* mesh = meshes_.emplace_back(mesh_create());
    mesh_alloc_vertices(mesh, n);
    // With a spacing of 1e-4, 30,000 vertices reach only to about x = 3, so a large vertex count
    // does not mean a large object.
    for (int32_t i = 0; i < n; ++i)
      mesh->vertices[i] = {{static_cast<float>(i) * 1e-4f, 0, 0}, {0, 0, 1}, {0, 0}};
    mesh_alloc_indices(mesh, 3);
    mesh->indices[0] = 0;
    // Mesh indices are 16 bits wide, so n may be at most 65,536; it must be at least 2 for the
    // index 1 below.
    mesh->indices[1] = static_cast<uint16_t>(n - 1);
    mesh->indices[2] = 1;
    // Set by hand as a unit square: centre (0.5, 0.5), half extents 0.5, axes along x and y, box
    // from 0 to 1.
    mesh->footprint_rect = {{0.5f, 0.5f}, 0.5f, 0.5f, {1, 0}, {0, 1}, {0, 0, 1, 1}};
    return mesh;
  }

  // The list holds addresses inside the caller's vector, which must not be resized during the
  // build. Tests may call this repeatedly on one batch; each build's cells then replace the last
  // one's.
  void build(std::vector<SceneryObject>& objects) {
    MicroVector<SceneryObject*> list;
    for (SceneryObject& object : objects) list.append(&object);
    model_build_scenery_batch(&batch_, 120, list, &arena_);
  }

  BatchTestTheme theme_;
  ScopedGpuCapture gpu_;
  ScratchArena arena_{};
  SceneryBatch batch_;
  std::vector<Mesh*> meshes_;
};

TEST_F(SceneryBatchBuild, EveryObjectLandsOnceInTheCellThatHoldsIt) {
  Mesh* mesh = cube();
  std::vector<SceneryObject> objects;
  // Two clusters about 707 units apart, three objects and two, listed in turns, so the build must
  // group by place and not by list order.
  const float places[5][2] = {{0, 0}, {500, 500}, {10, 0}, {510, 500}, {0, 10}};
  for (const auto& p : places) objects.push_back(batch_test_object(mesh, p[0], p[1]));
  build(objects);

  ASSERT_EQ(batch_.cells.size, 2u);
  EXPECT_EQ(batch_.texture, 7u);
  const CapturedArray& array = gpu_capture().arrays.at(batch_.buffers.vertex_array - 1);
  EXPECT_EQ(array.program, SHADER_MODELNODE);
  EXPECT_EQ(array.layout, &vertex_layouts[0]);
  const std::vector<SceneryVertex> vertices = gpu_capture().read<SceneryVertex>(array.vertex_buffer);
  ASSERT_EQ(vertices.size(), 5u * 8u);
  std::multiset<std::pair<float, float>> seen;
  uint32_t next = 0;
  for (uint32_t j = 0; j < batch_.cells.size; ++j) {
    SCOPED_TRACE(j);
    const SceneryCell& cell = batch_.cells[j];
    // Starting where the last range ended rules out gaps and overlaps; the final total of 5 * 36 =
    // 180 then shows that nothing was left out.
    EXPECT_EQ(cell.range.first, next);  // the cells follow each other in the index buffer
    next += cell.range.count;
    std::vector<uint32_t> indices = gpu_capture().read<uint32_t>(array.index_buffer, cell.range);
    ASSERT_EQ(indices.size() % 36, 0u);
    const CellTreeNode* leaf = batch_test_leaf(batch_.tree, static_cast<int32_t>(j));
    ASSERT_NE(leaf, nullptr);
    for (size_t k = 0; k < indices.size(); k += 36) {
      // Each object's indices address its own eight vertices in the batch's buffer.
      const uint32_t base = indices[k] - mesh->indices[0];
      // The base is the offset added to the mesh's own 16-bit indices, so it steps by eight: the
      // third cube in the buffer starts at 16. A wrapped subtraction would give a huge base and
      // fail the next check.
      ASSERT_EQ(base % 8, 0u);
      ASSERT_LT(base, vertices.size());
      for (size_t m = 0; m < 36; ++m) EXPECT_EQ(indices[k + m], mesh->indices[m] + base);
      // The cube's corner 0 is its origin: the object's place, moved to world space once.
      float x = vertices[base].position[0], y = vertices[base].position[1];
      seen.insert({x, y});
      EXPECT_GE(x, leaf->box.min_x);
      // The cube is one unit wide and unturned, so x + 1 is its far side.
      EXPECT_LE(x + 1, leaf->box.max_x);
      EXPECT_GE(y, leaf->box.min_y);
      EXPECT_LE(y + 1, leaf->box.max_y);
    }
    EXPECT_EQ(cell.top, 1.0f);
    // The first point is repeated at the end to close the outline, so four corners make five
    // points.
    ASSERT_GE(cell.hull.size, 5u);  // a closed outline around the cluster's footprints
    EXPECT_EQ(cell.hull[0].x, cell.hull[cell.hull.size - 1].x);
  }
  EXPECT_EQ(next, 5u * 36u);
  std::multiset<std::pair<float, float>> expected;
  for (const auto& p : places) expected.insert({p[0], p[1]});
  EXPECT_EQ(seen, expected);

  // TearDown frees the same batch once more, so a free must leave it in a state that can be freed
  // again. One vertex array and its vertex and index buffers are released.
  model_free_scenery_batch(&batch_);
  EXPECT_EQ(gpu_capture().deleted_arrays, 1);
  EXPECT_EQ(gpu_capture().deleted_buffers, 2);
  EXPECT_EQ(batch_.tree, nullptr);
}

TEST_F(SceneryBatchBuild, NormalsAreTurnedWithTheObjectAndPacked) {
  Mesh* mesh = cube();
  std::vector<SceneryObject> objects = {batch_test_object(mesh, 3, 4)};
  // A quarter turn about z: x goes to y, y to -x.
  const float turn[8] = {0, 1, 0, 0, -1, 0, 0, 0};
  // Replaces only the first two matrix columns; elements 8 to 15, with the z axis and the place,
  // stay as they were.
  std::copy(turn, turn + 8, objects[0].model_matrix);
  build(objects);
  const std::vector<SceneryVertex> vertices =
      gpu_capture().read<SceneryVertex>(gpu_capture().arrays.at(0).vertex_buffer);
  ASSERT_EQ(vertices.size(), static_cast<size_t>(mesh->vertex_count));
  for (int32_t v = 0; v < mesh->vertex_count; ++v) {
    const float* n = mesh->vertices[v].normal;
    // The normal (1, 0, 0) becomes (0, 1, 0), and (0, 1, 0) becomes (-1, 0, 0).
    const float turned[3] = {-n[1], n[0], n[2]};
    // Both sides go through the same packing, so they can be compared exactly. With a single
    // object the batch's vertices keep the mesh's order.
    EXPECT_EQ(vertices[v].normal, gfx_pack_normal(turned));
    EXPECT_EQ(vertices[v].uv[0], mesh->vertices[v].uv[0]);
  }
}

TEST_F(SceneryBatchBuild, CellTopIsTheHighestMeshTopAndNeverBelowGround) {
  Mesh* mesh = cube();
  struct Row {
    float z1, z2, top;
  };
  // The cube is one unit tall, so the first row's tops are -4 and -2, both under the ground at 0,
  // and the second row's are 3 and 1.5.
  const Row rows[] = {
      {-5, -3, 0},  // sunk objects: the ground
      {2, 0.5f, 3},
  };
  for (const Row& row : rows) {
    std::vector<SceneryObject> objects = {batch_test_object(mesh, 0, 0, row.z1),
                                          batch_test_object(mesh, 5, 0, row.z2)};
    build(objects);
    ASSERT_EQ(batch_.cells.size, 1u);
    EXPECT_EQ(batch_.cells[0].top, row.top);
  }
}

TEST_F(SceneryBatchBuild, ColoursAreTheWeathersLightTimesTheObjectsCoefficients) {
  // Set before the builds, which store the finished products in the batch.
  theme_.theme.special_objects[0].ambient_coef = 2.0f;
  theme_.theme.special_objects[0].diffuse_coef = 0.5f;
  Mesh* mesh = cube();
  struct Row {
    int weather;
    ShaderProgramId program;
    float ambient, diffuse;
  };
  // Divided by the coefficients 2 and 0.5, the rows give the weathers' light: ambient 0.1, 0.2 and
  // 0.3, diffuse 0.2, 0.4 and 0.6.
  const Row rows[] = {{1, SHADER_MODELNODE, 0.2f, 0.1f},
                      {2, SHADER_MODELNODE_FOG, 0.4f, 0.2f},
                      {3, SHADER_MODELNODE_FOG, 0.6f, 0.3f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.weather);
    ScopedScene scene(&theme_.theme, 1, row.weather);
    std::vector<SceneryObject> objects = {batch_test_object(mesh, 0, 0)};
    build(objects);
    EXPECT_FLOAT_EQ(batch_.ambient[0], row.ambient);
    EXPECT_FLOAT_EQ(batch_.diffuse[0], row.diffuse);
    EXPECT_EQ(batch_.ambient[3], 0.0f);
    // Each pass builds afresh, so the newest array is the one to look at.
    EXPECT_EQ(gpu_capture().arrays.back().program, row.program);
  }
}

TEST_F(SceneryBatchBuild, IndicesReachVerticesBeyondWhatSixteenBitsAddress) {
  // Each mesh fits 16-bit indices by itself, but five make 150,000 vertices. The third one's run
  // from 60,000 to 89,999, across the 65,535 limit.
  Mesh* mesh = long_mesh(30000);
  std::vector<SceneryObject> objects;
  for (int i = 0; i < 5; ++i) objects.push_back(batch_test_object(mesh, static_cast<float>(i), 0));
  build(objects);
  // The objects are spread over a few units, far less than the 120 given to the build, so distance
  // is not what divides them into three cells or more.
  ASSERT_GE(batch_.cells.size, 3u);
  const GLuint index_buffer = gpu_capture().arrays.at(0).index_buffer;
  EXPECT_EQ(gpu_capture().read<SceneryVertex>(gpu_capture().arrays.at(0).vertex_buffer).size(), 5u * 30000u);
  std::set<uint32_t> firsts;
  for (const SceneryCell& cell : batch_.cells) {
    std::vector<uint32_t> indices = gpu_capture().read<uint32_t>(index_buffer, cell.range);
    for (size_t k = 0; k < indices.size(); k += 3) {
      const uint32_t first = indices[k];
      // Every triangle repeats the pattern 0, 29,999, 1 on top of its object's base, so its first
      // index is the base itself.
      EXPECT_EQ(first % 30000, 0u);
      EXPECT_EQ(indices[k + 1], first + 29999);
      EXPECT_EQ(indices[k + 2], first + 1);
      firsts.insert(first);
    }
  }
  EXPECT_EQ(firsts, (std::set<uint32_t>{0, 30000, 60000, 90000, 120000}));  // each object's own vertices
}

TEST_F(SceneryBatchBuild, ACellLargerThanTheArenaIsBuiltFromTheHeap) {
  // 2,000 cubes on one spot: one cell of 16,000 vertices, 448,000 bytes of work array.
  Mesh* mesh = cube();
  std::vector<SceneryObject> objects;
  // The cubes form a block 40 by 50 units, inside the 120 given to the build, so they stay in one
  // cell.
  for (int i = 0; i < 2000; ++i)
    objects.push_back(batch_test_object(mesh, static_cast<float>(i % 40), static_cast<float>(i / 40)));
  build(objects);
  ASSERT_EQ(batch_.cells.size, 1u);
  EXPECT_EQ(gpu_capture().read<SceneryVertex>(gpu_capture().arrays[0].vertex_buffer).size(), 16000u);
  std::vector<uint32_t> indices = gpu_capture().read<uint32_t>(gpu_capture().arrays[0].index_buffer);
  ASSERT_EQ(indices.size(), 72000u);
  // The last cube written starts at vertex 1999 * 8 = 15,992, which shows that the offsets kept
  // growing to the end of the cell.
  EXPECT_EQ(indices.back(), mesh->indices[35] + 1999 * 8);
}

TEST_F(SceneryBatchBuild, NoObjectsMakeAnEmptyBatch) {
  std::vector<SceneryObject> none;
  build(none);
  EXPECT_EQ(batch_.tree, nullptr);
  EXPECT_EQ(batch_.cells.size, 0u);
  // An empty batch has a null tree, and drawing it must be accepted as a call that does nothing.
  model_draw_scenery_batch(&batch_, batch_.tree);
  EXPECT_TRUE(gpu_capture().buffers.empty());
}

TEST_F(SceneryBatchBuild, ADaytimeOutsideTheThreeStopsTheProgram) {
  Mesh* mesh = cube();
  std::vector<SceneryObject> objects = {batch_test_object(mesh, 0, 0)};
  // The second argument is the daytime, 1 to 3 being the valid ones; the weather stays at 1 so
  // that only the daytime can be the cause.
  ScopedScene scene(&theme_.theme, 4, 1);
  // The build runs in a child process, so here batch_ stays empty and the arena checks in TearDown
  // still hold.
  EXPECT_DEATH(build(objects), "");
}

}  // namespace
