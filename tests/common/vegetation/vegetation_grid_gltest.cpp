// The vegetation grid: painting, filling, region rebuilds, queries, the tree pool and the
// "vegetation_coverage" text, in the editor and in the race.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "common/model/scenery_object.h"
#include "common/utils/codecs.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/vegetation_scene.h"

namespace {

Vec2 centre_of(uint32_t col, uint32_t row) { return {4.0f * col + 2, 4.0f * row + 2}; }

class VegetationGridTest : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    vegetation_load_editor(nullptr);
  }

  static uint8_t cell(uint32_t col, uint32_t row) { return vegetation_grid.cells[row * 100 + col]; }
  static EditorSceneryObject* tree_at(uint32_t col, uint32_t row) {
    return vegetation_grid.cell_trees[row * 100 + col];
  }
  static uint32_t free_objects() { return vegetation_grid.tree_pool->free.size; }
  // Marks the sprite cache as built, to see whether an operation empties it.
  static void fill_sprite_cache() { tree_sprites_list(&vegetation_grid.tree_sprites, 7); }

  static void expect_tree(const EditorSceneryObject* object, const PatternTree& tree) {
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->name, tree.name);
    EXPECT_FLOAT_EQ(object->position[0], tree.x);
    EXPECT_FLOAT_EQ(object->position[1], tree.y);
    EXPECT_FLOAT_EQ(object->heading, tree.heading);
    EXPECT_EQ(object->z, 0.0f);
  }

  VegetationScene scene_;
};

TEST_F(VegetationGridTest, OneAreaCellIsAHundredByAHundredCells) {
  EXPECT_EQ(vegetation_grid.width, 100u);
  EXPECT_EQ(vegetation_grid.height, 100u);
  std::optional<ByteBuffer> stream = utils_base64_decode(vegetation_encode_grid().c_str());
  ASSERT_TRUE(stream);
  std::optional<ByteBuffer> payload = utils_inflate_buffer(*stream, 0, 1 << 20);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->length, 10000);
}

TEST_F(VegetationGridTest, BrushPlantsThePatternTree) {
  EditorSceneryObject* planted = vegetation_paint_at(centre_of(10, 10), 1);
  expect_tree(planted, kTree1);
  EXPECT_EQ(tree_at(10, 10), planted);

  // The same group again: nothing, and the sprite cache stays.
  fill_sprite_cache();
  EXPECT_EQ(vegetation_paint_at({40.1f, 40.1f}, 1), nullptr);
  EXPECT_EQ(vegetation_grid.tree_sprites.count, 1u);

  // Erasing returns the tree to the pool and empties the cache.
  const uint32_t free_before = free_objects();
  EXPECT_EQ(vegetation_paint_at(centre_of(10, 10), 0), nullptr);
  EXPECT_EQ(cell(10, 10), 0);
  EXPECT_EQ(tree_at(10, 10), nullptr);
  EXPECT_EQ(free_objects(), free_before + 1);
  EXPECT_EQ(vegetation_grid.tree_sprites.count, 0u);

  // A cell without a tree in the pattern keeps the paint but gets no object.
  EXPECT_EQ(vegetation_paint_at(centre_of(12, 10), 1), nullptr);
  EXPECT_EQ(cell(12, 10), 1);
  // Another group in a painted cell swaps the tree; outside the area the nearest cell is painted.
  expect_tree(vegetation_paint_at(centre_of(11, 10), 1), kTree2);
  EXPECT_EQ(vegetation_paint_at(centre_of(11, 10), 3), nullptr);
  EXPECT_EQ(tree_at(11, 10), nullptr);
  vegetation_paint_at({-30, 1e6f}, 2);
  EXPECT_EQ(cell(0, 99), 2);
}

TEST_F(VegetationGridTest, FillReachesOneCellBeyondTheRectangleAndKeepsOtherGroups) {
  vegetation_paint_at(centre_of(11, 10), 2);
  fill_sprite_cache();
  // Columns 9 to 13 and rows 9 to 12.
  vegetation_fill_rect({40, 40, 47, 43}, 1);
  EXPECT_EQ(vegetation_grid.tree_sprites.count, 0u);
  for (uint32_t row = 7; row <= 14; ++row) {
    for (uint32_t col = 7; col <= 15; ++col) {
      const bool inside = col >= 9 && col <= 13 && row >= 9 && row <= 12;
      const uint8_t expected = col == 11 && row == 10 ? 2 : inside ? 1 : 0;
      EXPECT_EQ(cell(col, row), expected) << col << ", " << row;
    }
  }
  expect_tree(tree_at(10, 10), kTree1);
  EXPECT_EQ(tree_at(11, 10), nullptr);  // group 2 has no tree there
  EXPECT_EQ(tree_at(12, 10), nullptr);
}

TEST_F(VegetationGridTest, FillRefusesTheErasingGroup) {
  EXPECT_DEATH(vegetation_fill_rect({40, 40, 47, 43}, 0), "vegetation group 0 cannot fill");
}

TEST_F(VegetationGridTest, RemovedTreeComesBackWithTheRegionRebuild) {
  EditorSceneryObject* tree = vegetation_paint_at(centre_of(10, 10), 1);
  vegetation_remove_object(tree);
  EXPECT_EQ(tree_at(10, 10), nullptr);
  EXPECT_EQ(cell(10, 10), 1);

  const AxisBox visited = vegetation_create_objects_in_rect({41, 41, 42, 42});
  expect_tree(tree_at(10, 10), kTree1);
  // Cells 9 to 12 on both axes.
  EXPECT_EQ(visited.min_x, 32.0f);
  EXPECT_EQ(visited.min_y, 32.0f);
  EXPECT_EQ(visited.max_x, 56.0f);
  EXPECT_EQ(visited.max_y, 56.0f);

  // A tree lifted off the ground is put back at z = 0.
  tree = tree_at(10, 10);
  tree->z = 3.0f;
  tree->model_matrix[14] = 3.0f;
  vegetation_create_objects_in_rect({41, 41, 42, 42});
  EXPECT_EQ(tree_at(10, 10), tree);
  EXPECT_EQ(tree->z, 0.0f);
  EXPECT_EQ(tree->model_matrix[14], 0.0f);
  EXPECT_FLOAT_EQ(tree->model_matrix[12], kTree1.x);

  // The edges of the area clamp the visited rectangle.
  const AxisBox corner = vegetation_create_objects_in_rect({-50, 390, 3, 500});
  EXPECT_EQ(corner.min_x, 0.0f);
  EXPECT_EQ(corner.max_x, 16.0f);
  EXPECT_EQ(corner.min_y, 380.0f);
  EXPECT_EQ(corner.max_y, 400.0f);
}

TEST_F(VegetationGridTest, QueriesReturnTheTreesUnderARectangle) {
  vegetation_load_editor(
      vegetation_test_coverage({{10, 10, 1}, {11, 10, 1}, {20, 10, 2}, {37, 15, 1}}).c_str());
  vegetation_create_all_objects();
  MicroVector<EditorSceneryObject*> near = vegetation_query_rect({40, 40, 48, 44});
  ASSERT_EQ(near.size, 2u);
  expect_tree(near[0], kTree1);
  expect_tree(near[1], kTree2);
  EXPECT_EQ(near.allocator, scratch_allocator);
  EXPECT_EQ(vegetation_query_rect({300, 300, 310, 310}).size, 0u);

  // A small rectangle at the right edge of tree2 only: tree1's cell is in the window, its footprint is
  // not hit.
  const AxisBox& box2 = near[1]->footprint.box;
  const Vec2 at = {box2.max_x - 0.1f, near[1]->footprint.centre.y};
  ASSERT_GT(at.x - 0.05f, near[0]->footprint.box.max_x);
  OrientedRect thin = {at,     0.05f,  0.05f,
                       {1, 0}, {0, 1}, {at.x - 0.05f, at.y - 0.05f, at.x + 0.05f, at.y + 0.05f}};
  MicroVector<EditorSceneryObject*> hit = vegetation_query_obb(thin);
  ASSERT_EQ(hit.size, 1u);
  expect_tree(hit[0], kTree2);
}

TEST_F(VegetationGridTest, PoolRecyclesWholeBlocks) {
  EXPECT_EQ(vegetation_grid.tree_pool->blocks.size, 0u);
  EditorSceneryObject* first = vegetation_paint_at(centre_of(10, 10), 1);
  ASSERT_EQ(vegetation_grid.tree_pool->blocks.size, 1u);
  EXPECT_EQ(first, vegetation_grid.tree_pool->blocks[0] + 4095);
  EXPECT_EQ(free_objects(), 4095u);
  // The unknown name of group 2 takes an object and gives it back.
  EXPECT_EQ(vegetation_paint_at(centre_of(21, 10), 2), nullptr);
  EXPECT_EQ(free_objects(), 4095u);
  // A new track frees every object without releasing the block.
  vegetation_load_editor(nullptr);
  EXPECT_EQ(free_objects(), 4096u);
  EXPECT_EQ(vegetation_grid.tree_pool->blocks.size, 1u);
  for (int i = 0; i < 4097; ++i) vegetation_take_object();
  EXPECT_EQ(vegetation_grid.tree_pool->blocks.size, 2u);
  vegetation_destroy();
  EXPECT_EQ(vegetation_grid.tree_pool, nullptr);
  EXPECT_EQ(vegetation_grid.cells.capacity, 0u);
}

TEST_F(VegetationGridTest, RaceAndEditorPlantTheSameForest) {
  // Value 7 is no group: read as 0, so the far tree1 of group 1 is not planted.
  const std::string coverage = vegetation_test_coverage(
      {{10, 10, 1}, {11, 10, 1}, {12, 10, 1}, {20, 10, 2}, {21, 10, 2}, {30, 10, 3}, {37, 15, 7}});
  const PatternTree* forest[] = {&kTree1, &kTree2, &kBush1, &kHaybale};

  MicroVector<SceneryObject*> race = vegetation_load_race_objects(coverage.c_str());
  vegetation_load_editor(coverage.c_str());
  vegetation_create_all_objects();
  MicroVector<EditorSceneryObject*> editor = vegetation_query_rect({0, 0, 400, 400});

  ASSERT_EQ(race.size, 4u);
  ASSERT_EQ(editor.size, 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(forest[i]->name);
    expect_tree(editor[i], *forest[i]);
    EXPECT_STREQ(scene_.theme()->object_table[race[i]->object_index]->name, forest[i]->name);
    EXPECT_EQ(race[i]->position[0], editor[i]->position[0]);
    EXPECT_EQ(race[i]->position[1], editor[i]->position[1]);
    EXPECT_EQ(race[i]->heading, editor[i]->heading);
    EXPECT_EQ(race[i]->z, 0.0f);
    EXPECT_EQ(race[i]->footprint.centre.x, editor[i]->footprint.centre.x);
    EXPECT_EQ(race[i]->footprint.centre.y, editor[i]->footprint.centre.y);
    delete race[i];
  }
  EXPECT_EQ(cell(37, 15), 0);

  // Encoding gives back the cells that were read.
  EXPECT_EQ(vegetation_encode_grid(),
            vegetation_test_coverage(
                {{10, 10, 1}, {11, 10, 1}, {12, 10, 1}, {20, 10, 2}, {21, 10, 2}, {30, 10, 3}}));
}

TEST_F(VegetationGridTest, UnusableCoverageMeansNoForest) {
  ByteBuffer short_payload = byte_buffer_make(9999);
  short_payload.length = 9999;
  std::memset(short_payload.data, 1, 9999);
  ByteBuffer wide_payload = byte_buffer_make(20000);
  wide_payload.length = 20000;
  std::memset(wide_payload.data, 1, 20000);
  const struct {
    const char* what;
    std::string text;
  } rows[] = {
      {"not base64", "@@@@"},
      {"not zlib", utils_base64_encode(short_payload)},
      {"one byte short", utils_base64_encode(utils_deflate_buffer(short_payload))},
      {"another area's grid", utils_base64_encode(utils_deflate_buffer(wide_payload))},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    LogCapture log;
    EXPECT_EQ(vegetation_load_race_objects(row.text.c_str()).size, 0u);
    vegetation_load_editor(row.text.c_str());
    vegetation_create_all_objects();
    EXPECT_EQ(cell(10, 10), 0);
    EXPECT_EQ(vegetation_query_rect({0, 0, 400, 400}).size, 0u);
    EXPECT_TRUE(log.contains("read without forest"));
  }
  // No text at all is simply no forest.
  LogCapture quiet;
  EXPECT_EQ(vegetation_load_race_objects("").size, 0u);
  EXPECT_EQ(vegetation_load_race_objects(nullptr).size, 0u);
  EXPECT_TRUE(quiet.lines().empty());
}

}  // namespace
