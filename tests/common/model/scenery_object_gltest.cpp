// Scenery objects and the area border placed from the bundle's forest theme.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/resources/game_resources.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/mesh_models.h"
#include "tests/support/theme_fixture.h"

namespace {

class SceneryObjects : public testing::Test {
 protected:
  // The theme and the scene are members, so they are already constructed when this runs. The size
  // lists need their entry before the area is set; if that fails, the test body is skipped.
  void SetUp() override {
    test_gfx_prepare();
    area_widths.append(1);
    area_heights.append(1);
    ASSERT_TRUE(res_set_track_area(1, 1, nullptr));
  }
  void TearDown() override {
    area_widths.destroy();
    area_heights.destroy();
    // The test body's objects are out of scope by now, so none of them still points at a mesh
    // being released.
    res_release_all_meshes();
  }

  // Only for names the theme has, as the lookup's result is dereferenced without a check.
  uint32_t index_of(const char* name) { return *res_find_theme_object(*theme_, name); }

  // Must stay above scene_, which takes the theme's pointer when it is constructed and is
  // destroyed before the theme.
  std::unique_ptr<Theme> theme_{res_load_theme("themes/theme1.json")};
  ScopedScene scene_{theme_.get(), 1, 1};
};

TEST_F(SceneryObjects, OneByOneAreaHasTwentyTwoBorderModels) {
  MicroVector<SceneryObject*> race = res_build_area_bounds();
  MicroVector<EditorSceneryObject*> editor = res_build_area_bounds_editor();
  ASSERT_EQ(race.size, 22u);
  ASSERT_EQ(editor.size, 22u);
  // Bottom 5, left 6, top 5, right 6.
  const float expected[22][3] = {
      {0, -20, 0},   {80, -20, 0},  {160, -20, 0}, {240, -20, 0}, {320, -20, 0}, {-20, -40, 1},
      {-20, 40, 1},  {-20, 120, 1}, {-20, 200, 1}, {-20, 280, 1}, {-20, 360, 1}, {0, 420, 0},
      {80, 420, 0},  {160, 420, 0}, {240, 420, 0}, {320, 420, 0}, {420, -40, 1}, {420, 40, 1},
      {420, 120, 1}, {420, 200, 1}, {420, 280, 1}, {420, 360, 1},
  };
  // Neighbours stand 80 apart and the sides lie at -20 and 420, so five models along x start from
  // 0 to 320 and six along y from -40 to 360.
  for (uint32_t i = 0; i < 22; ++i) {
    SCOPED_TRACE(i);
    // The third column counts quarter turns: 0 for the bottom and top sides, 1 for the left and
    // right.
    float heading = expected[i][2] * 1.5707964f;
    EXPECT_EQ(race[i]->position[0], expected[i][0]);
    EXPECT_EQ(race[i]->position[1], expected[i][1]);
    EXPECT_EQ(race[i]->heading, heading);
    EXPECT_EQ(race[i]->object_index, static_cast<uint32_t>(THEME_OBJECT_BOUNDS));
    EXPECT_STREQ(race[i]->mesh->name, "bounds_forest.mlz");
    EXPECT_EQ(editor[i]->position[0], expected[i][0]);
    EXPECT_EQ(editor[i]->position[1], expected[i][1]);
    EXPECT_STREQ(editor[i]->name, "bounds");
  }
  // The builders hand over ownership of the objects, so the caller deletes each one.
  for (SceneryObject* object : race) delete object;
  for (EditorSceneryObject* object : editor) delete object;
}

TEST_F(SceneryObjects, FootprintTurnsWithTheHeading) {
  const float position[3] = {10, 20, 0};
  SceneryObject object;
  ASSERT_NE(model_init_object(&object, THEME_OBJECT_BOUNDS, position, nullptr, 0.0f), nullptr);
  const OrientedRect& mesh_rect = object.mesh->footprint_rect;
  // At heading 0 the footprint is only moved: its centre shifts by the position's 10 and the box
  // keeps its size.
  EXPECT_NEAR(object.footprint.centre.x, mesh_rect.centre.x + 10, 1e-4f);
  EXPECT_NEAR(object.footprint.box.max_x - object.footprint.box.min_x,
              mesh_rect.box.max_x - mesh_rect.box.min_x, 1e-3f);
  EXPECT_EQ(object.tree_index, -1);
  EXPECT_NE(object.texture, 0u);
  EXPECT_EQ(object.model_matrix[12], 10.0f);

  // A quarter turn counter-clockwise about the object's position swaps the box's extents.
  model_set_object_angle(&object, static_cast<float>(M_PI / 2));
  EXPECT_NEAR(object.footprint.box.max_x - object.footprint.box.min_x,
              mesh_rect.box.max_y - mesh_rect.box.min_y, 1e-3f);
  // A quarter turn takes (x, y) to (-y, x), so the axis's old x is now its y. The matrix follows
  // the same rule: column 0 becomes (0, 1) and column 1 (-1, 0), which are elements 1 and 4.
  EXPECT_NEAR(object.footprint.u.y, mesh_rect.u.x, 1e-6f);
  EXPECT_NEAR(object.model_matrix[1], 1.0f, 1e-6f);
  EXPECT_NEAR(object.model_matrix[4], -1.0f, 1e-6f);
}

TEST_F(SceneryObjects, TreesAndGatesChooseTheirMeshes) {
  const float position[3] = {0, 0, 0};
  SceneryObject tree;
  ASSERT_NE(model_init_object(&tree, index_of("tree2"), position, nullptr, 0.0f), nullptr);
  // Tree indices count from 0, so "tree2" has 1; the border model above, not being a tree, has -1.
  EXPECT_EQ(tree.tree_index, 1);
  EXPECT_STREQ(tree.foliage_mesh->name, "forest_tree2_foliage.mlz");
  // A tree's footprint is taken from its foliage mesh.
  EXPECT_NEAR(tree.footprint.hx, tree.foliage_mesh->footprint_rect.hx, 1e-5f);
  SceneryObject gate;
  ASSERT_NE(model_init_object(&gate, THEME_OBJECT_START, position, "start11.mlz", 0.0f), nullptr);
  EXPECT_STREQ(gate.mesh->name, "start11.mlz");
  // A gate accepts only the meshes listed for it, and another name stops the program. The expected
  // text is a regular expression, hence the escaped brackets.
  EXPECT_DEATH(model_init_object(&gate, THEME_OBJECT_START, position, "start17.mlz", 0.0f),
               "mesh_name \\(\"start17.mlz\"\\) neni soucasti meshu v start");
}

TEST_F(SceneryObjects, MovableObjectStandsOnItsLowestPoint) {
  // Only x and y are given; the height comes from the mesh. With a lowest point of -0.5 the object
  // would be placed at z = 0.5, so that it touches 0.
  const float position[2] = {10, 20};
  DynamicSceneryObject bale;
  ASSERT_NE(model_init_dynamic_object(&bale, index_of("haybale"), position, static_cast<float>(M_PI / 2)),
            nullptr);
  EXPECT_EQ(bale.body, nullptr);
  EXPECT_NE(bale.mesh->vertex_array, 0u);
  EXPECT_EQ(bale.position[2], -bale.mesh->z_min);
  // A turn by h about z is the quaternion (0, 0, sin(h/2), cos(h/2)), with w last; for a quarter
  // turn both values are the root of 0.5.
  EXPECT_NEAR(bale.rotation[2], std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(bale.rotation[3], std::sqrt(0.5f), 1e-6f);
  // The box is the drawn mesh's, turned a quarter turn.
  test_expect_box_of_placed_mesh(*bale.mesh, bale.model_matrix, bale.bounds_min, bale.bounds_max);
  EXPECT_NEAR(bale.bounds_min[2], 0.0f, 1e-4f);
  // Returns the footprint as well as updating the object; the quarter turn shows as a first axis
  // pointing along y.
  OrientedRect footprint = model_update_dynamic_bounds(&bale);
  EXPECT_NEAR(footprint.u.y, 1.0f, 1e-6f);
  EXPECT_NEAR(bale.model_matrix[14], bale.position[2], 1e-6f);
}

TEST_F(SceneryObjects, EditorObjectsByName) {
  const float position[2] = {5, 5};
  EditorSceneryObject barn;
  ASSERT_TRUE(model_init_object_by_name(&barn, "barn", position, 0.0f));
  EXPECT_EQ(barn.z, -barn.mesh->z_min);
  EXPECT_EQ(barn.editor_index, -1);
  EXPECT_EQ(barn.road_param, -1.0f);
  float scale = theme_->object_table[index_of("barn")]->obb_scale;
  // The editor's footprint is the mesh's scaled by the theme's factor: a half extent of 2 and a
  // scale of 1.5 would give 3.
  EXPECT_NEAR(barn.footprint.hx, barn.mesh->footprint_rect.hx * scale, 1e-5f);
  const LightBlock& light = res_current_light_block();
  // The product depends on the current scene, so the expected light is read from it and not
  // written out as a number.
  EXPECT_FLOAT_EQ(barn.ambient[0], light.ambient[0] * theme_->object_table[index_of("barn")]->ambient_coef);

  // A tree stands at z 0 on its foliage; a gate's variants are the editor's to choose.
  EditorSceneryObject tree;
  ASSERT_TRUE(model_init_object_by_name(&tree, "tree1", position, 0.0f));
  EXPECT_EQ(tree.z, 0.0f);
  EXPECT_NE(tree.foliage_mesh, nullptr);
  EditorSceneryObject gate;
  ASSERT_TRUE(model_init_object_by_name(&gate, "start", position, 0.0f));
  // Success does not imply a mesh: a gate returns true with a null one, and its matrix is not
  // filled in.
  EXPECT_EQ(gate.mesh, nullptr);
  EXPECT_EQ(gate.model_matrix[0], 0.0f);
}

TEST_F(SceneryObjects, TrackNamesAndIndicesTheThemeLacksAreRefused) {
  const float position3[3] = {0, 0, 0};
  const float position2[2] = {0, 0};
  SceneryObject object;
  EditorSceneryObject editor;
  // The smallest index out of range. The huge index tries the other end, where adding 1 would wrap
  // to 0.
  const uint32_t past_table = theme_->object_table.size;
  // Each call is wrapped in a function so that it runs inside the loop, under that row's own log
  // capture. The long name has 24 characters, one over the limit.
  const struct {
    const char* what;
    std::function<bool()> place;
    std::string message;
  } rows[] = {
      {"index past the table",
       [&] { return model_init_object(&object, past_table, position3, nullptr, 0) != nullptr; },
       "is not in theme theme1 (" + std::to_string(past_table) + " objects)"},
      {"huge index",
       [&] { return model_init_object(&object, 0xffffffffu, position3, nullptr, 0) != nullptr; },
       "object index 4294967295 is not in theme theme1"},
      {"movable past the table",
       [&] {
         DynamicSceneryObject movable;
         return model_init_dynamic_object(&movable, past_table, position2, 0) != nullptr;
       },
       "is not in theme theme1"},
      {"unknown name", [&] { return model_init_object_by_name(&editor, "spaceship", position2, 0); },
       "theme theme1 has no object \"spaceship\""},
      {"long name",
       [&] { return model_init_object_by_name(&editor, "a_name_of_twenty_four_ch", position2, 0); },
       "is longer than 23 characters"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // New for each row, so a message logged by an earlier row cannot satisfy a later one.
    LogCapture log;
    EXPECT_FALSE(row.place());
    // When nothing was logged there is no first line to print, so the failure text falls back to
    // an empty one.
    EXPECT_TRUE(log.contains(row.message)) << (log.lines().empty() ? "" : log.lines()[0]);
  }
}

}  // namespace
