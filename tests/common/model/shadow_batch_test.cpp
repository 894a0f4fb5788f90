// Shadow sprites, blob shadows and shadow volumes assembled headless: GPU captured, ground height
// injected, theme built in memory.
#include "common/model/shadow_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_state.h"
#include "common/mesh/shadow_volume.h"
#include "common/mesh/tri_box_clip.h"
#include "common/model/hill_surface.h"
#include "common/road/road.h"
#include "tests/common/model/batch_gpu_capture.h"
#include "tests/common/model/batch_test_scene.h"
#include "tests/support/angles.h"
#include "tests/support/mesh_models.h"

namespace {

// Ground heights by corner: the query answers the next value of the table each time.
std::vector<float> ground_answers;
size_t ground_asked = 0;
// The coordinates are ignored, so only the number and order of the queries matter. Past the end of
// the table the answer is 0 and the query is still counted, which lets a test notice one question
// too many.
float answer_ground_height(float, float) {
  float h = ground_asked < ground_answers.size() ? ground_answers[ground_asked] : 0.0f;
  ++ground_asked;
  return h;
}

// The helpers lay out trees, fill batch_ through the arena and read the vertices back from the
// captured buffers, so the tests check what was uploaded rather than intermediate lists.
class ShadowBatchBuild : public testing::Test {
 protected:
  void SetUp() override {
    scratch_arena_init(&arena_, 307200);
    foliage_ = test_make_cube_mesh(MESH_KIND_FOLIAGE, false);
    DaytimeConfig& day = theme_.theme.daytime_configs[0];
    // Entry tree_index * 10 + bin belongs to one tree and one heading bin: bin 3 of tree 1 is
    // entry 13, with u0 0.13. Each entry has its own u0, so a vertex's u tells which one was used.
    // The rectangle is lopsided, so a swapped or mirrored axis moves its corners.
    for (int k = 0; k < 20; ++k) {  // trees 0 and 1
      float u = static_cast<float>(k) * 0.01f;
      day.veg_shadow_uvs.append({u, 0.25f, u + 0.005f, 0.5f});
      day.veg_shadow_rects.append({-1, -2, 3, 2});
    }
    gfx_state.sun_azimuth = 0;
    shadow_ground_height = answer_ground_height;
    ground_answers.clear();
    ground_asked = 0;
  }
  void TearDown() override {
    // No test fills both batches, so these calls also meet batches that were never filled or,
    // after the blob test, one that is already freed.
    model_free_shadow_sprite_batch(&batch_);
    model_free_shadow_volume_batch(&volumes_);
    // Whatever a build took from the arena must have been handed back, also when a cell was too
    // big for it. This has to be checked before the arena is destroyed.
    EXPECT_EQ(arena_.depth, 0u);
    EXPECT_EQ(arena_.top, arena_.base);
    scratch_arena_destroy(&arena_);
    // The query is a global that outlives the fixture, so it is unhooked here.
    shadow_ground_height = nullptr;
    mesh_destroy(foliage_);
  }

  SceneryObject tree(float x, float y, float heading_degrees = 0, int32_t tree_index = 0) {
    SceneryObject t = batch_test_object(foliage_, x, y);
    t.foliage_mesh = foliage_;
    t.tree_index = tree_index;
    t.heading = heading_degrees * kDegree;
    return t;
  }

  // Refills batch_ without freeing it first, and several tests call this repeatedly. Their vertex
  // counts hold only if a fill replaces the earlier contents. The list holds pointers into trees,
  // which must stay in place until the fill returns.
  void build_sprites(std::vector<SceneryObject>& trees, std::vector<Road*> roads = {}) {
    std::vector<SceneryObject*> list;
    for (SceneryObject& t : trees) list.push_back(&t);
    const MicroVector<HillSurface> hills =
        model_collect_hill_surfaces(roads.data(), static_cast<uint32_t>(roads.size()));
    model_fill_tree_shadow_batch(
        &batch_, 100, model_lay_shadow_sprites(list.data(), static_cast<uint32_t>(list.size()), hills),
        &arena_);
  }

  void build_blobs(std::vector<SceneryObject>& trees) {
    std::vector<SceneryObject*> list;
    for (SceneryObject& t : trees) list.push_back(&t);
    model_fill_tree_shadow_batch(
        &batch_, 180, model_lay_blob_shadows(list.data(), static_cast<uint32_t>(list.size()), {}), &arena_);
  }

  std::vector<ClipVertex> cell_vertices(uint32_t j) {
    return gpu_capture().read<ClipVertex>(batch_.buffers.vertex_buffer, batch_.cells[j].range);
  }

  // Joins the cells in index order. With a single tree there is one cell, so indices 0 to 5 are
  // that tree's two triangles.
  std::vector<ClipVertex> all_vertices() {
    std::vector<ClipVertex> all;
    for (uint32_t j = 0; j < batch_.cells.size; ++j) {
      std::vector<ClipVertex> cell = cell_vertices(j);
      all.insert(all.end(), cell.begin(), cell.end());
    }
    return all;
  }

  BatchTestTheme theme_;
  // As a member, the capture begins before SetUp makes the foliage mesh and ends after TearDown
  // has freed the batches.
  ScopedGpuCapture gpu_;
  ScratchArena arena_{};
  Mesh* foliage_ = nullptr;
  ShadowBatch batch_;
  ShadowVolumeBatch volumes_;
};

// Each bin spans 36 degrees, so 35.9 stays in bin 0 and 36.5 falls in bin 1. Headings are first
// brought into one turn: -370 becomes 350, which is bin 9, and 725 becomes 5, which is bin 0.
TEST_F(ShadowBatchBuild, TheHeadingPicksOneOfTenBinsOfTheTreesShadowPictures) {
  struct Row {
    float heading;
    uint32_t bin;
  };
  const Row rows[] = {
      {0, 0},   {35.9f, 0}, {36.5f, 1}, {359, 9}, {-10, 9}, {-370, 9},  // below 0: wrapped up
      {360, 0}, {725, 0},                                               // from 360: wrapped down
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.heading);
    std::vector<SceneryObject> trees = {tree(0, 0, row.heading, 1)};
    build_sprites(trees);
    std::vector<ClipVertex> v = all_vertices();
    ASSERT_EQ(v.size(), 6u);
    const TextureRect& uv = theme_.theme.daytime_configs[0].veg_shadow_uvs[10 + row.bin];
    EXPECT_EQ(v[0].uv[0], uv.u0);
    EXPECT_EQ(v[1].uv[0], uv.u1);
    EXPECT_EQ(v[2].uv[1], uv.v1);
  }
}

// The rectangle (-1, -2) to (3, 2) is laid along the sun frame's axes from the tree's foot. At
// azimuth 90 its first corner is (50, 60) - 1 * (0, -1) - 2 * (1, 0) = (48, 61).
TEST_F(ShadowBatchBuild, AFlatSpriteIsTurnedAwayFromTheSun) {
  struct Row {
    float azimuth;
    float p0[2], p2[2];  // corners (x0, y0) and (x1, y1) of the ground rectangle in the sun frame
  };
  const Row rows[] = {
      {0, {49, 58}, {53, 62}},   // frame axes (1, 0) and (0, 1)
      {90, {48, 61}, {52, 57}},  // turned back a quarter: axes (0, -1) and (1, 0)
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.azimuth);
    gfx_state.sun_azimuth = row.azimuth;
    std::vector<SceneryObject> trees = {tree(50, 60)};
    build_sprites(trees);
    std::vector<ClipVertex> v = all_vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].position[0], row.p0[0], 1e-4f);
    EXPECT_NEAR(v[0].position[1], row.p0[1], 1e-4f);
    EXPECT_NEAR(v[2].position[0], row.p2[0], 1e-4f);
    EXPECT_NEAR(v[2].position[1], row.p2[1], 1e-4f);
    for (const ClipVertex& vertex : v) EXPECT_EQ(vertex.position[2], 0.0f);
    EXPECT_EQ(gpu_capture().arrays.back().program, SHADER_BLOBS);
    EXPECT_EQ(gpu_capture().arrays.back().layout, &vertex_layouts[2]);
  }
}

TEST_F(ShadowBatchBuild, TreesWithoutShadowPicturesCastNoSprite) {
  // Index 2 would need entries 20 to 29 of tables that hold 20, and -1 names no tree. The last
  // tree, at 350 degrees with index 1, uses entry 19, the final one, so the bounds check must not
  // reject it.
  std::vector<SceneryObject> trees = {tree(0, 0, 0, 2), tree(5, 0, 0, -1), tree(10, 0), tree(15, 0, 350, 1)};
  trees[2].foliage_mesh = nullptr;
  build_sprites(trees);
  EXPECT_EQ(all_vertices().size(), 6u);  // only the last tree has an entry in the tables

  // A daytime without vegetation shadows has empty tables: an empty batch.
  theme_.theme.daytime_configs[0].veg_shadow_uvs.destroy();
  theme_.theme.daytime_configs[0].veg_shadow_rects.destroy();
  build_sprites(trees);
  // The batch still held a cell from the build above, so an empty layout has to clear the old tree
  // and cells, not just return early.
  EXPECT_EQ(batch_.tree, nullptr);
  EXPECT_EQ(batch_.cells.size, 0u);
}

TEST_F(ShadowBatchBuild, EveryTreeLandsOnceInTheCellThatHoldsIt) {
  // 5,000 trees close together make one cell of 30,000 vertices, more than the arena holds; three
  // far ones make their own.
  std::vector<SceneryObject> trees;
  for (int i = 0; i < 5000; ++i)
    trees.push_back(tree(static_cast<float>(i % 70) * 0.5f, static_cast<float>(i / 70) * 0.5f));
  // The first two are 10 apart and share a cell of 12 vertices; the third gets its own with 6.
  // With the forest that makes three cells.
  for (float x : {600.0f, 610.0f, 1500.0f}) trees.push_back(tree(x, 600));
  build_sprites(trees);
  ASSERT_EQ(batch_.cells.size, 3u);
  size_t total = 0;
  for (uint32_t j = 0; j < batch_.cells.size; ++j) {
    std::vector<ClipVertex> v = cell_vertices(j);
    const CellTreeNode* leaf = batch_test_leaf(batch_.tree, static_cast<int32_t>(j));
    ASSERT_NE(leaf, nullptr);
    // Sprites reach past the tree's foot, from x - 1 to x + 3 here, so the leaf's box has to grow
    // to the vertices. A box around the feet alone would fail this, and could cull a shadow that
    // is still in view.
    for (const ClipVertex& vertex : v) {
      EXPECT_GE(vertex.position[0], leaf->box.min_x);
      EXPECT_LE(vertex.position[0], leaf->box.max_x);
    }
    EXPECT_EQ(batch_.cells[j].range.count, v.size());
    total += v.size();
    EXPECT_TRUE(v.size() == 30000 || v.size() == 12 || v.size() == 6);
  }
  EXPECT_EQ(total, 6u * trees.size());
}

// A road with one hill segment whose slope is a square at height 1 over [40, 60] x [50, 70], and one
// flat segment with geometry that must not count.
Road hill_road() {
  Road road;
  road_reserve_segments(&road, 2);
  RoadSegment& hill = road.segments[0];
  hill.level = 2;
  hill.hill_outline = {{50, 60}, 10, 10, {1, 0}, {0, 1}, {40, 50, 60, 70}};
  const float square[6][2] = {{40, 50}, {60, 50}, {60, 70}, {40, 50}, {60, 70}, {40, 70}};
  for (const auto& p : square) {
    RoadVertex v{};
    v.position[0] = p[0];
    v.position[1] = p[1];
    v.position[2] = 1;
    hill.hill_slope_mesh.append(v);
  }
  road.segments[1] = hill;
  // The level is the only difference between the two segments, so it alone decides which one
  // counts as a hill.
  road.segments[1].level = 0;
  return road;
}

// The sprite, 49 to 53 by 58 to 62, lies wholly on the slope, so its pieces all sit at height 1.
// The flat quad is added only when a corner's ground height is not 0: with 0.5 as the second
// answer, the asking stops after two.
TEST_F(ShadowBatchBuild, ASpriteOnAHillFollowsItAndKeepsItsFlatQuadOnlyOverRaisedGround) {
  Road road = hill_road();
  struct Row {
    std::vector<float> heights;  // answers for P0, P1, P2, P3
    bool flat_quad;
    size_t asked;
  };
  const Row rows[] = {
      {{0, 0, 0, 0}, false, 4}, {{0, 0.5f, 0, 0}, true, 2},  // the first non-zero answer ends the asking
  };
  for (const Row& row : rows) {
    ground_answers = row.heights;
    ground_asked = 0;
    std::vector<SceneryObject> trees = {tree(50, 60)};
    build_sprites(trees, {&road});
    std::vector<ClipVertex> v = all_vertices();
    EXPECT_EQ(ground_asked, row.asked);
    // The flat quad's six vertices come after the hill pieces, so the two loops below split the
    // list at this distance from its end.
    size_t flat = row.flat_quad ? 6 : 0;
    ASSERT_GT(v.size(), flat);
    const TextureRect& uv = theme_.theme.daytime_configs[0].veg_shadow_uvs[0];
    for (size_t k = 0; k < v.size() - flat; ++k) {
      EXPECT_EQ(v[k].position[2], 1.0f);
      EXPECT_GE(v[k].uv[0], uv.u0 - 1e-6f);
      EXPECT_LE(v[k].uv[0], uv.u1 + 1e-6f);
      EXPECT_GE(v[k].position[0], 49 - 1e-4f);
      EXPECT_LE(v[k].position[0], 53 + 1e-4f);
    }
    for (size_t k = v.size() - flat; k < v.size(); ++k) EXPECT_EQ(v[k].position[2], 0.0f);
  }
  road_reserve_segments(&road, 0);
}

TEST_F(ShadowBatchBuild, HillSurfacesComeFromHillSegmentsOnly) {
  Road road = hill_road();
  RoadSegment& hill = road.segments[0];
  // Each source mesh gets its own height, 1 for the slope, 100 for the road and 200 and 300 for
  // the sides, so z shows where a collected vertex came from.
  for (int i = 0; i < 6; ++i) {  // three (left, right) pairs
    RoadVertex v{};
    v.position[0] = static_cast<float>(i / 2);
    v.position[1] = static_cast<float>(i % 2);
    v.position[2] = 100;
    hill.road_mesh.append(v);
  }
  RoadVertex side{};
  side.position[2] = 200;
  for (int i = 0; i < 3; ++i) hill.left_side_mesh.append(side);
  side.position[2] = 300;
  for (int i = 0; i < 3; ++i) hill.right_side_mesh.append(side);
  Road* roads[] = {&road};
  MicroVector<HillSurface> surfaces = model_collect_hill_surfaces(roads, 1);
  ASSERT_EQ(surfaces.size, 1u);
  const MicroVector<Point3>& v = surfaces[0].vertices;
  // Slope at 0 to 5, road at 6 to 17, left side at 18 to 20, right side at 21 to 23. Only the road
  // mesh changes size: its three pairs make two steps of two triangles each, so 6 vertices become
  // 12.
  ASSERT_EQ(v.size, 6u + 12u + 3u + 3u);
  EXPECT_EQ(v.capacity, v.size);
  EXPECT_EQ(v[0].z, 1.0f);
  // (L, R, R') then (L, R', L') for each step between pairs.
  const float strip[12][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0},
                              {1, 0}, {1, 1}, {2, 1}, {1, 0}, {2, 1}, {2, 0}};
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(v[6 + k].x, strip[k][0]);
    EXPECT_EQ(v[6 + k].y, strip[k][1]);
  }
  EXPECT_EQ(v[18].z, 200.0f);
  EXPECT_EQ(v[23].z, 300.0f);
  EXPECT_EQ(surfaces[0].footprint.box.max_x, 60.0f);
  road_reserve_segments(&road, 0);
}

// The square ignores the heading of 123 degrees and stays aligned with the axes. It also shows the
// whole picture, with u and v running from 0 to 1.
TEST_F(ShadowBatchBuild, BlobsAreSquaresAroundTheTreesFeet) {
  // That is 0.6 times the footprint's half diagonal, about 0.424, so the square runs from 9.576 to
  // 10.424 in x.
  const float r = 0.6f * std::sqrt(0.5f);  // the foliage footprint's half extents are 0.5
  for (int weather : {2, 3}) {
    ScopedScene scene(&theme_.theme, 1, weather);
    std::vector<SceneryObject> trees = {tree(10, 20, 123, -1)};  // blobs need no tree index
    build_blobs(trees);
    std::vector<ClipVertex> v = all_vertices();
    ASSERT_EQ(v.size(), 6u);
    const float expected[6][4] = {{10 - r, 20 - r, 0, 0}, {10 + r, 20 - r, 1, 0}, {10 + r, 20 + r, 1, 1},
                                  {10 - r, 20 - r, 0, 0}, {10 + r, 20 + r, 1, 1}, {10 - r, 20 + r, 0, 1}};
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(v[k].position[0], expected[k][0], 1e-5f);
      EXPECT_NEAR(v[k].position[1], expected[k][1], 1e-5f);
      EXPECT_EQ(v[k].uv[0], expected[k][2]);
      EXPECT_EQ(v[k].uv[1], expected[k][3]);
    }
    EXPECT_EQ(gpu_capture().arrays.back().program, SHADER_BLOBS_FOG);
    model_free_blob_shadow_batch(&batch_);
  }
}

TEST_F(ShadowBatchBuild, VolumesOfCastersFarApartGetTheirOwnCellsWithTheirTops) {
  const float length = std::sqrt(1.0f + 4.0f);
  gfx_state.light_direction[0] = 1 / length;
  gfx_state.light_direction[1] = 0;
  gfx_state.light_direction[2] = 2 / length;
  Mesh* cube = test_make_cube_mesh(0, true);
  const float places[3][3] = {{0, 0, 0}, {500, 0, 3}, {900, 900, -10}};
  std::vector<float> matrices;
  std::vector<ShadowCaster*> casters;
  for (const auto& p : places) {
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p[0], p[1], p[2], 1};
    matrices.insert(matrices.end(), m, m + 16);
    casters.push_back(cube->shadow_caster);
  }
  casters.push_back(nullptr);
  // Adds a zeroed matrix for the null caster, keeping 16 floats per caster. The entry must be
  // skipped, as only three cells are expected.
  matrices.resize(matrices.size() + 16);
  model_build_shadow_volume_batch(&volumes_, 120, casters.data(), matrices.data(), 4, &arena_);
  ASSERT_EQ(volumes_.cells.size, 3u);
  MicroVector<Point3> one;
  // The first cube's volume as plain triangles gives the number of silhouette edges: its size
  // divided by the points per edge. The light is the same for all three cubes and they differ only
  // by a shift, so one count serves every cell.
  mesh_build_shadow_volume(cube->shadow_caster, matrices.data(), &one);
  // Array names start at 1 while the capture's list starts at 0.
  const CapturedArray& array = gpu_capture().arrays.at(volumes_.buffers.vertex_array - 1);
  EXPECT_EQ(array.program, SHADER_STENCIL_VOLUME);
  EXPECT_EQ(array.layout, &vertex_layouts[4]);
  for (const VolumeCell& cell : volumes_.cells) {
    std::vector<Point3> v = gpu_capture().read<Point3>(array.vertex_buffer, cell.range);
    // A cell after the first leads with two points that join its strip to the one before it.
    v.erase(v.begin(), v.begin() + (cell.range.first > 0 ? 2 : 0));
    // The cube's silhouette is one loop: two points for each edge and two that close it.
    EXPECT_EQ(v.size(), 2 * (one.size / kShadowVolumePointsPerEdge + 1));
    // Starting from 0 keeps the top from going below the ground.
    float top = 0;
    for (const Point3& p : v) top = std::max(top, p.z);
    EXPECT_EQ(cell.top, top);
    // Each cell's box follows its caster: the one sunk below the ground has top 0.
    float expected_top = v[0].x > 800 ? 0.0f : v[0].x > 400 ? 4.0f : 1.0f;
    // The raised cube ends at 3 + 1 = 4. The sunk one ends at -10 + 1 = -9, which is lifted to 0.
    // The cells are told apart by x because their order is not fixed here.
    EXPECT_EQ(cell.top, expected_top);
  }
  mesh_destroy(cube);
}

}  // namespace
