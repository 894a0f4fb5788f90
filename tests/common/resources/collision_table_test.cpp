/*
 * Checks how a JSON file becomes the global collision_table and what a lookup by model name
 * returns. A test writes its text into a temporary bundle, empties the table, loads the file and
 * reads the entries back through res_get_collision_physics. The death test runs the same load in a
 * child process and matches the message it stops with. Since the table outlives a single test, the
 * fixture empties it again afterwards.
 */
#include "common/resources/collision_table.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_bundle.h"

namespace {

// Loads the text as the bundle's collision file into a table emptied first. The bundle is made by
// the caller, outside any death test, so that the test process removes it.
void load_table(const TempBundle& bundle, const std::string& text) {
  bundle.write("collision_physics.json", text);
  collision_table.destroy();
  res_load_collision_table("collision_physics.json");
}

// TearDown also runs when an ASSERT has ended a test early. The test of the unknown model depends
// on this, as its first lookup expects an empty table.
class CollisionTable : public testing::Test {
 protected:
  void TearDown() override { collision_table.destroy(); }
};

TEST_F(CollisionTable, ReadsTypesMaterialsAndNumbers) {
  TempBundle bundle;
  load_table(bundle, R"({
    "crate.mlz": {"collision": "rectangle", "material": "wood"},
    "fence.mlz": {"collision": "rectangle_all", "material": "metal", "mass": 12, "linear_damping": 0.5,
                  "angular_damping": 1},
    "tree.mlz": {"collision": "circle", "material": "tree"},
    "rock.mlz": {"collision": "trimesh", "material": "stone"},
    "ramp.mlz": {"collision": [[1, 2, 3], [4.5, 5, 6]], "material": "ground"},
    "body.mlz": {"collision": ["hull_a.mlz", "hull_b.mlz"], "material": "rubber", "mass_zshift": -0.25,
                 "wheel_connection_height": 0.3, "susp_rest_length": 0.4, "susp_travel_cm": 20,
                 "susp_stiffness": 30, "susp_compression": 2.5, "susp_force": 6000, "susp_damping": 3.5}
  })");
  EXPECT_EQ(collision_table.count, 6u);

  // Only "collision" and "material": every number reads 0.
  const CollisionPhysics* crate = res_get_collision_physics("crate.mlz");
  EXPECT_EQ(crate->type, COLLISION_RECTANGLE);
  EXPECT_EQ(crate->material, MATERIAL_WOOD);
  EXPECT_EQ(crate->mass, 0.0f);
  EXPECT_EQ(crate->linear_damping, 0.0f);
  EXPECT_EQ(crate->susp_damping, 0.0f);

  const CollisionPhysics* fence = res_get_collision_physics("fence.mlz");
  EXPECT_EQ(fence->type, COLLISION_RECTANGLE_ALL);
  EXPECT_EQ(fence->material, MATERIAL_METAL);
  // Exact comparison works for these floats because 12, 0.5 and 1 have exact binary forms, as do
  // the other numbers compared in this test.
  EXPECT_EQ(fence->mass, 12.0f);
  EXPECT_EQ(fence->linear_damping, 0.5f);
  EXPECT_EQ(fence->angular_damping, 1.0f);
  EXPECT_EQ(res_get_collision_physics("tree.mlz")->type, COLLISION_CIRCLE);
  EXPECT_EQ(res_get_collision_physics("rock.mlz")->type, COLLISION_TRIMESH);

  // An array of arrays is a point list; an array of names a mesh list.
  const CollisionPhysics* ramp = res_get_collision_physics("ramp.mlz");
  EXPECT_EQ(ramp->type, COLLISION_POINT_LIST);
  ASSERT_EQ(ramp->points.size, 2u);
  // The second point is [4.5, 5, 6], so x is its first number and z its third.
  EXPECT_EQ(ramp->points[1].x, 4.5f);
  EXPECT_EQ(ramp->points[1].z, 6.0f);
  const CollisionPhysics* body = res_get_collision_physics("body.mlz");
  EXPECT_EQ(body->type, COLLISION_MESH_LIST);
  EXPECT_EQ(body->material, MATERIAL_RUBBER);
  ASSERT_EQ(body->mesh_names.size, 2u);
  EXPECT_STREQ(body->mesh_names[0], "hull_a.mlz");
  EXPECT_STREQ(body->mesh_names[1], "hull_b.mlz");
  EXPECT_EQ(body->mass_zshift, -0.25f);
  EXPECT_EQ(body->susp_force, 6000.0f);
  EXPECT_EQ(body->susp_damping, 3.5f);
}

TEST_F(CollisionTable, LaterEntryOfTheSameNameWins) {
  TempBundle bundle;
  load_table(bundle, R"({
    "gate.mlz": {"collision": ["a.mlz", "b.mlz", "c.mlz"], "material": "metal", "mass": 5},
    "gate.mlz": {"collision": ["d.mlz"], "material": "hay"}
  })");
  EXPECT_EQ(collision_table.count, 1u);
  const CollisionPhysics* gate = res_get_collision_physics("gate.mlz");
  // The second entry replaces the first as a whole and nothing is merged: the mass of 5 is gone
  // and reads 0, and the list of three meshes is now a list of one.
  EXPECT_EQ(gate->material, MATERIAL_HAY);
  EXPECT_EQ(gate->mass, 0.0f);
  ASSERT_EQ(gate->mesh_names.size, 1u);
  EXPECT_STREQ(gate->mesh_names[0], "d.mlz");
}

TEST_F(CollisionTable, UnknownModelGetsTheSharedDefault) {
  // This lookup comes before the load, while the table is empty. Comparing the pointers below
  // shows that one default object answers with and without a loaded file, and for different names.
  const CollisionPhysics* empty_table = res_get_collision_physics("missing.mlz");
  TempBundle bundle;
  load_table(bundle, R"({"rock.mlz": {"collision": "trimesh", "material": "stone"}})");
  const CollisionPhysics* missing = res_get_collision_physics("missing.mlz");
  EXPECT_EQ(missing, empty_table);
  EXPECT_EQ(missing, res_get_collision_physics("other.mlz"));
  EXPECT_EQ(missing->type, COLLISION_NONE);
  EXPECT_EQ(missing->material, 0);
  EXPECT_TRUE(missing->points.empty());
  EXPECT_TRUE(missing->mesh_names.empty());
}

// Each message is a regular expression searched for in the error output of the child process,
// which is why the parentheses are escaped; the empty one accepts whatever is printed. The table
// changes only in the child, so this test needs no fixture to empty it. The last row opens 100000
// brackets, far past the 256 levels its message names, so the reader has to stop at its limit and
// not when the stack runs out.
TEST(CollisionTableDeathTest, BrokenEntriesStopTheProgram) {
  // A model name of 48 characters is a length the load must stop on.
  const std::string long_name(48, 'm');
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } rows[] = {
      // unknown collision types
      {"unknown name", R"({"a.mlz": {"collision": "sphere", "material": "wood"}})",
       "collision_physics.json: unknown collision type \\(5\\) for a.mlz"},
      {"absent", R"({"a.mlz": {"material": "wood"}})", "unknown collision type \\(-1\\) for a.mlz"},
      {"a number", R"({"a.mlz": {"collision": 3, "material": "wood"}})",
       "unknown collision type \\(6\\) for a.mlz"},
      {"empty list", R"({"a.mlz": {"collision": [], "material": "wood"}})",
       "unknown collision type \\(4\\) for a.mlz"},
      {"bad point", R"({"a.mlz": {"collision": [[1, 2]], "material": "wood"}})",
       "a collision point of a.mlz is not three numbers"},
      // materials
      {"unknown material", R"({"a.mlz": {"collision": "circle", "material": "glass"}})",
       "unknown material type \\(glass\\) for a.mlz"},
      {"no material", R"({"a.mlz": {"collision": "circle"}})", "no material for a.mlz"},
      // names and numbers
      {"long name", R"({")" + long_name + R"(": {"collision": "circle", "material": "wood"}})", ""},
      {"text mass", R"({"a.mlz": {"collision": "circle", "material": "wood", "mass": "1"}})",
       "\"mass\" of a.mlz must be a number"},
      // a document no JSON reader takes
      {"nested too deep", std::string(100000, '['), "collision_physics.json: nested deeper than 256 levels"},
  };
  // One bundle serves all the rows, since each load writes its text under the same file name.
  TempBundle bundle;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_DEATH(load_table(bundle, row.text), row.message);
  }
}

}  // namespace
