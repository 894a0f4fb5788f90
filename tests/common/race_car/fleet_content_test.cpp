// The bundle's car fleet as the race reads it: every car's model and driving values are complete, its
// files exist, and its collision entry lets the body rest on its springs with the hull below the
// wheels' hard points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/player/td_fleet.h"
#include "common/mesh/mesh.h"
#include "common/resources/collision_table.h"
#include "common/resources/mesh_cache.h"
#include "tests/support/fleet_cars.h"

namespace {

bool in_bundle(const std::string& name) {
  return std::filesystem::exists(std::string(DUSTREK_TEST_BUNDLE_DIR) + "/" + name);
}

class FleetContent : public testing::Test {
 protected:
  void SetUp() override {
    collision_table.destroy();
    res_load_collision_table("collision_physics.json");
  }
  void TearDown() override {
    res_release_all_meshes();
    collision_table.destroy();
  }
};

TEST_F(FleetContent, EveryCarCarriesWhatTheRaceReads) {
  ASSERT_GE(fleet_car_keys().size(), 2u);
  for (const std::string& key : fleet_car_keys()) {
    SCOPED_TRACE(key);
    const Json& model = TDFleet::fleet().car(key)["model"];
    for (const char* part : {"body", "windows", "wheel", "brakes"})
      EXPECT_TRUE(in_bundle(model[part]["mesh"])) << part;
    for (const char* lamp : {"on", "off", "reverse"}) EXPECT_TRUE(in_bundle(model["brakes"][lamp])) << lamp;
    for (const auto& [paint, entry] : model["paint"].items()) {
      const std::string texture = entry["texture"];
      EXPECT_TRUE(in_bundle(texture.substr(0, texture.find('|')))) << paint;
    }
    EXPECT_TRUE(in_bundle(model["shadow"]));
    EXPECT_TRUE(in_bundle(model["wheel_shadow"]));
    EXPECT_EQ(model["rear_flare"].size(), 3u);
    EXPECT_EQ(model["front_flare"].size(), 3u);
    const Json& dimensions = model["dimensions"];
    EXPECT_TRUE(dimensions["z_pos"].is_number());
    EXPECT_EQ(dimensions["front_wheel"].size(), 2u);
    EXPECT_EQ(dimensions["rear_wheel"].size(), 2u);
    EXPECT_TRUE(model["engine_sound_type"].is_number_integer());
    for (const char* value :
         {"pitch_accel_affinity", "pitch_limit", "pitch_damping", "angular_accel_affinity",
          "roll_speed_affinity", "roll_limit", "roll_damping"}) {
      EXPECT_TRUE(model["fspring"][value].is_number()) << value;
    }
    const FleetRaceCar car = fleet_race_car(key);
    for (const char* value : {"speed_max", "speed_max_undamaged", "decel", "power_coeficient", "grip",
                              "steer_speed_multiplier", "steer_change_multiplier"}) {
      EXPECT_GT(car.performance[value].get<float>(), 0.0f) << value;
    }
    EXPECT_EQ(car.performance["speed_max_undamaged"], car.performance["speed_max"]);
    EXPECT_EQ(car.performance["fspring"], model["fspring"]);
  }
}

// Every car names one body and paints of its own, several of them; the bodies are many, and no two
// classes share one.
TEST_F(FleetContent, EveryCarHasItsBodyAndItsOwnPaintsAndClassesDifferInBody) {
  std::map<std::string, std::string> paint_owner;
  std::map<std::string, std::set<std::string>> classes_of_body;
  for (const std::string& key : fleet_car_keys()) {
    SCOPED_TRACE(key);
    const Json& car = TDFleet::fleet().car(key);
    const Json& model = car["model"];
    const std::string body = model["body"]["mesh"];
    classes_of_body[body].insert(car["class"].get<std::string>());
    EXPECT_GE(model["paint"].size(), 3u);
    for (const auto& [paint, entry] : model["paint"].items()) {
      const std::string texture = entry["texture"];
      EXPECT_EQ(entry.value("garage_texture", ""), texture) << paint << ": the garage shows the race's paint";
      const auto [owner, added] = paint_owner.emplace(texture, key);
      EXPECT_TRUE(added) << texture << " is " << owner->second << "'s paint too";
    }
  }
  EXPECT_GE(classes_of_body.size(), 5u) << "distinct bodies";
  for (const auto& [body, classes] : classes_of_body)
    EXPECT_EQ(classes.size(), 1u) << body << " in several classes";
}

TEST_F(FleetContent, EveryBodyRestsOnItsSpringsWithTheHullBelowTheHardPoints) {
  for (const std::string& key : fleet_car_keys()) {
    SCOPED_TRACE(key);
    const Json& model = TDFleet::fleet().car(key)["model"];
    const std::string body = model["body"]["mesh"];
    const CollisionPhysics& entry = *res_get_collision_physics(body.c_str());
    ASSERT_EQ(entry.type, COLLISION_MESH_LIST);
    ASSERT_GT(entry.mesh_names.size, 0u);
    EXPECT_GT(entry.mass, 0.0f);
    EXPECT_GE(entry.susp_force, 20.0f * entry.mass);
    EXPECT_GT(entry.susp_stiffness, 0.0f);

    // In chassis axes: the hard points, the lowest point of the hull, and where the ground is when the
    // springs carry the weight (a quarter of mass x 20 each, compression 5 / stiffness).
    const float hard_point = entry.wheel_connection_height - entry.mass_zshift / 2.0f;
    float hull_bottom = 1e9f;
    for (const char* name : entry.mesh_names) {
      const Mesh* hull = res_get_mesh(name, false);
      for (int32_t i = 0; i < hull->vertex_count; ++i)
        hull_bottom = std::min(hull_bottom, hull->vertices[i].position[2] + entry.mass_zshift / 2.0f);
    }
    EXPECT_LT(hull_bottom, hard_point);
    const float radius = res_get_mesh(model["wheel"]["mesh"].get<std::string>().c_str(), false)->z_max;
    const float ground = hard_point - (entry.susp_rest_length - 5.0f / entry.susp_stiffness) - radius;
    EXPECT_NEAR(-ground, model["dimensions"]["z_pos"].get<float>(), 0.02f);
    EXPECT_GT(hull_bottom, ground);  // the hull clears the ground at rest
  }
}

}  // namespace
