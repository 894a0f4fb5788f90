// The bundle's models and collision table in a race world: every entry builds, every trimesh model
// carries its tree and edge angles, and every movable model comes to rest on the ground.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/rigid_body.h"
#include "common/race_physics/race_world.h"
#include "common/resources/collision_table.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/track_area.h"
#include "platform/base/paths.h"
#include "tests/support/physics_scenario.h"

namespace {

// Loads the bundle's collision table and keeps its keys in names, so that each test can walk over
// the models the table knows. Meshes are fetched on demand through the mesh cache, which is why
// the teardown releases the cache as well as the table.
class BundleRaceWorld : public testing::Test {
 protected:
  void SetUp() override {
    // The table is global and may still hold entries of an earlier test; emptying it first keeps
    // names to this file's keys.
    collision_table.destroy();
    res_load_collision_table("collision_physics.json");
    for (const auto& slot : collision_table) names.push_back(slot.key);
  }
  void TearDown() override {
    res_release_all_meshes();
    collision_table.destroy();
  }

  std::vector<std::string> names;
};

// How many triangles of the record found a neighbour across at least one edge.
int triangles_with_neighbours(const Mesh& mesh) {
  int found = 0;
  for (uint32_t t = 0; t < mesh.collision_indices.size / 3; ++t) {
    // The key is made from part 0 and the triangle's number. A triangle without a record gives
    // null and counts as having no neighbour.
    const TriangleInfo* info = phys_edge_info_find(mesh.edge_info, phys_triangle_key(0, static_cast<int>(t)));
    // The angles can carry a sign, so their magnitude is compared: below the constant means that
    // the edge has a neighbour.
    if (info && (std::fabs(info->edge_angles[0]) < kInternalEdgeNoNeighbour ||
                 std::fabs(info->edge_angles[1]) < kInternalEdgeNoNeighbour ||
                 std::fabs(info->edge_angles[2]) < kInternalEdgeNoNeighbour)) {
      ++found;
    }
  }
  return found;
}

}  // namespace

TEST_F(BundleRaceWorld, TrimeshModelsCarryTheirTreeAndEdgeAngles) {
  int trimesh_models = 0;
  for (const std::string& name : names) {
    if (res_get_collision_physics(name.c_str())->type != COLLISION_TRIMESH) continue;
    ++trimesh_models;
    const Mesh* mesh = res_get_mesh(name.c_str(), false);
    // Three indices are one triangle. The pointer checks are assertions too, because the helper
    // below passes edge_info on to the lookup.
    ASSERT_GE(mesh->collision_indices.size, 3u) << name;
    ASSERT_NE(mesh->bvh, nullptr) << name;
    ASSERT_NE(mesh->edge_info, nullptr) << name;
    EXPECT_GT(triangles_with_neighbours(*mesh), 0) << name;
  }
  // Without this the test would pass on a table that has no trimesh entry at all.
  EXPECT_GT(trimesh_models, 0);
}

TEST_F(BundleRaceWorld, EveryModelBuildsAndEveryMovableOneRestsOnTheGround) {
  area_width = area_height = 2;
  phys_init();
  phys_add_ground_plane();
  std::vector<std::unique_ptr<SceneryObject>> statics;
  std::vector<SceneryObject*> static_list;
  std::vector<std::unique_ptr<DynamicSceneryObject>> movables;
  std::vector<DynamicSceneryObject*> movable_list;
  // Both kinds of model share this counter: the first stands at x = 45, the next at 70, and so on.
  // Movable models go to y = 100 and static ones to y = 300, so none settles against another.
  float x = 20.0f;
  for (const std::string& name : names) {
    const CollisionPhysics* entry = res_get_collision_physics(name.c_str());
    // A car body stands on its suspension, not on its hull: the race car tests settle it.
    if (entry->susp_rest_length > 0.0f) continue;
    Mesh* mesh = res_get_mesh(name.c_str(), false);
    x += 25.0f;
    if (entry->mass > 0.0f) {
      auto object = std::make_unique<DynamicSceneryObject>();
      *object = DynamicSceneryObject{};
      object->mesh = mesh;
      // The body's origin is the model's centre: stand it on the ground.
      const float position[3] = {x, 100.0f, (mesh->z_max - mesh->z_min) / 2.0f + 0.01f};
      std::copy(position, position + 3, object->position);
      // With the other three components at zero this is the quaternion of no rotation.
      object->rotation[3] = 1.0f;
      // The raw pointer stays valid after the move, since only the owning pointer changes place
      // and not the object.
      movable_list.push_back(object.get());
      movables.push_back(std::move(object));
    } else {
      auto object = std::make_unique<SceneryObject>();
      *object = SceneryObject{};
      object->mesh = mesh;
      object->position[0] = x;
      object->position[1] = 300.0f;
      static_list.push_back(object.get());
      statics.push_back(std::move(object));
    }
  }
  ASSERT_FALSE(movable_list.empty());
  phys_add_movable_objects(movable_list.data(), static_cast<uint32_t>(movable_list.size()));
  phys_build_static_scenery(static_list.data(), static_cast<uint32_t>(static_list.size()));
  // The ground plane is already one object, so a count above one shows that static scenery arrived
  // too.
  EXPECT_GT(phys_world->objects.size(), 1);
  for (DynamicSceneryObject* object : movable_list) {
    ASSERT_NE(object->body, nullptr) << object->mesh->name << ": a movable model needs a fitting shape";
    // phys_add_movable_objects only creates the bodies; the test has to put them into the world
    // itself.
    phys_world->add_rigid_body(object->body, kRaceMovableGroup, kRaceMovableMask);
  }
  {
    // The block ends the scenario before the bodies are read and destroyed.
    PhysicsScenario scenario(phys_world);
    scenario.step(120);
  }
  for (DynamicSceneryObject* object : movable_list) {
    const RigidBody& body = *object->body;
    EXPECT_LT(phys_length(body.linear_velocity), 0.5f) << object->mesh->name;
    const float half_height = (object->mesh->z_max - object->mesh->z_min) / 2.0f;
    // The body began 0.01 above this height, so one that sank, hopped away or toppled onto a side
    // of another height fails.
    EXPECT_NEAR(body.world_transform.origin.z, half_height, 0.1f)
        << object->mesh->name << " stands on the ground";
    // Bodies go while the world still exists, hence before the shutdown.
    phys_destroy_movable_body(object->body);
  }
  phys_shutdown();
}

TEST_F(BundleRaceWorld, ThemeObjectsStackedInPilesAreMovable) {
  int piles = 0;
  for (const char* theme : {"themes/theme1.json", "themes/theme2.json", "themes/theme3.json"}) {
    std::ifstream in(path_join(path_bundle_dir(), theme));
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document document;
    document.Parse(text.str().c_str());
    // A missing file gives empty text, which parses to no object, so the test stops here and names
    // the theme.
    ASSERT_TRUE(document.IsObject()) << theme;
    for (const auto& member : std::as_const(document).GetObject()) {
      if (!member.value.IsArray()) continue;
      for (const auto& object : member.value.GetArray()) {
        if (!object.IsObject() || !object.HasMember("pile") || !object.HasMember("mesh")) continue;
        ++piles;
        const auto& meshes = object["mesh"];
        // An object may name one mesh or a list of them; of a list only the first is checked.
        const char* mesh = meshes.IsArray() ? meshes[0].GetString() : meshes.GetString();
        EXPECT_GT(res_get_collision_physics(mesh)->mass, 0.0f) << theme << ": " << mesh;
      }
    }
  }
  EXPECT_GT(piles, 0);
}
