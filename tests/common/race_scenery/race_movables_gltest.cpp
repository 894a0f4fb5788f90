// Movable objects near the cars: which bodies the world simulates as a car comes and goes, and the
// reset that puts every object back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "common/model/scenery_object.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/dynamics_world.h"
#include "common/race/race_state.h"
#include "common/race_physics/race_world.h"
#include "common/race_scenery/race_movables.h"
#include "common/resources/track_area.h"
#include "common/texture/texture_cache.h"
#include "tests/support/fake_race_host.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/log_capture.h"
#include "tools/trackwriter/track_source.h"

namespace {

// Prepares a small track through race_prepare and then moves the world by hand, one step call at a
// time. The game resources are loaded once for the suite, while the track is unloaded after each
// test.
class RaceMovables : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  // The minimal track with the objects placed beside the road.
  void load(const Json& scenery) {
    std::ifstream in(std::string(DUSTREK_FIXTURES_DIR) + "/track/minimal_track.json");
    std::stringstream text;
    text << in.rdbuf();
    Json source = Json::parse(text.str());
    source["scenery"] = scenery;
    track = std::make_shared<const Json>(track_source_to_document(source));
    LogCapture log;
    race_prepare(host, track);
    // The count must be exactly 1 straight after race_prepare, so a host that has already seen a
    // load cannot be used for a second one.
    ASSERT_EQ(host->count("racePrepareCompleted"), 1);
  }
  void TearDown() override { race_unload_track(); }

  // One fixed step of the world as the race runs it, then the activation with the car.
  static void step(Vec2 car) {
    // Gravity is added as a force before the step and the forces are cleared after it; without the
    // clearing they would pile up from step to step. Sleeping bodies get none, so they stay at
    // rest.
    for (RigidBody* body : phys_world->bodies) {
      if (body->activation_state != kActivationSleeping)
        body->total_force = body->total_force + body->gravity_force;
    }
    phys_world->step_simulation();
    for (RigidBody* body : phys_world->bodies) {
      if (body->activation_state != kActivationSleeping) body->total_force = {};
    }
    // Runs after the simulation, so a body that enters the world here is first simulated by the
    // next call, while in_world sees the change at once.
    race_movables_step(&car, 1);
  }

  static bool in_world(const DynamicSceneryObject* object) {
    for (const RigidBody* body : phys_world->bodies) {
      if (body == object->body) return true;
    }
    return false;
  }

  static const AxisBox& leaf_box(const DynamicSceneryObject* object) {
    return race_state.movable_tree->nodes[object->tree_leaf].box;
  }

  // A car east of the object's leaf box, at exactly the distance from it.
  static Vec2 car_east_of(const DynamicSceneryObject* object, float distance) {
    const AxisBox& box = leaf_box(object);
    // The sum is rounded, so x is moved by single float steps until the computed gap no longer
    // exceeds the distance. The test at exactly 10.0 depends on this. With y in the middle of the
    // box, the gap along x is the whole distance.
    float x = box.max_x + distance;
    while (x - box.max_x < distance) x = std::nextafter(x, 1e9f);
    while (x - box.max_x > distance) x = std::nextafter(x, -1e9f);
    return {x, (box.min_y + box.max_y) / 2};
  }

  std::shared_ptr<FakeRaceHost> host = std::make_shared<FakeRaceHost>();
  std::shared_ptr<const Json> track;
};

}  // namespace

TEST_F(RaceMovables, AnObjectEntersTheWorldWhenACarIsNearerThanTen) {
  load({{"sign_left", 200, 150, 0}});
  ASSERT_EQ(race_state.movables.size, 1u);
  DynamicSceneryObject* sign = race_state.movables[0];
  EXPECT_FALSE(in_world(sign)) << "none after preparation";
  // The limit is strict: at exactly 10.0 the object stays out, at 9.9 it comes in.
  step(car_east_of(sign, 10.0f));
  EXPECT_FALSE(in_world(sign)) << "at 10.0";
  step(car_east_of(sign, 9.9f));
  EXPECT_TRUE(in_world(sign)) << "at 9.9";
  EXPECT_EQ(sign->body->activation_state, kActivationSleeping) << "it comes in asleep";
}

TEST_F(RaceMovables, AKnockedObjectLeavesAsleepWhenTheCarGoesAndComesBackAsleep) {
  load({{"sign_left", 200, 150, 0}});
  DynamicSceneryObject* sign = race_state.movables[0];
  const Vec2 near = car_east_of(sign, 3.0f);
  step(near);
  ASSERT_TRUE(in_world(sign));
  // The knock is made by hand: the body came in asleep, and step gives a sleeping body no gravity,
  // so it has to be woken along with getting its velocity.
  sign->body->activation_state = kActivationActive;
  sign->body->linear_velocity = {0.0f, 4.0f, 3.0f};
  int steps = 0;
  // Stops at the first step that leaves the body asleep; the 1200 steps are 20 s at 60 steps a
  // second. The car stays near, so the object is not taken out for distance meanwhile.
  for (; steps < 1200 && sign->body->activation_state != kActivationSleeping; ++steps) step(near);
  ASSERT_EQ(sign->body->activation_state, kActivationSleeping) << "settled within 20 s";
  EXPECT_GT(steps, 30) << "it was knocked and moved before it slept";
  step(near);
  EXPECT_TRUE(in_world(sign)) << "asleep but the car is near";

  // The leaf box is read again here, so the 10 is measured from the object's present box and not
  // from the one that gave near.
  step(car_east_of(sign, 10.0f));
  EXPECT_FALSE(in_world(sign)) << "asleep, untouched and 10 away";
  step(near);
  EXPECT_TRUE(in_world(sign));
  EXPECT_EQ(sign->body->activation_state, kActivationSleeping);
}

TEST_F(RaceMovables, TheResetPutsEveryObjectBackAtRestAsleepAndOutsideTheWorld) {
  load({{"haybale", 200, 150, 0}, {"sign_left", 190, 150, 30}});
  // Two placements make three objects: a sign_left alone makes one, as the tests above show, so
  // the haybale accounts for the other two.
  ASSERT_EQ(race_state.movables.size, 3u);
  const Vec2 near = car_east_of(race_state.movables[0], 1.0f);
  step(near);
  for (DynamicSceneryObject* object : race_state.movables) {
    object->body->activation_state = kActivationActive;
    object->body->linear_velocity = {2.0f, -1.0f, 4.0f};
    object->body->angular_velocity = {0.0f, 1.0f, 2.0f};
  }
  for (int i = 0; i < 20; ++i) step(near);
  // Makes sure the first object has really moved; otherwise the checks after the reset would hold
  // without any reset.
  EXPECT_NE(race_state.movables[0]->body->world_transform.origin.x, race_state.movables[0]->position[0]);

  race_reset();
  EXPECT_TRUE(race_state.activation.entries.empty());
  for (const DynamicSceneryObject* object : race_state.movables) {
    const RigidBody* body = object->body;
    EXPECT_FALSE(in_world(object));
    EXPECT_EQ(body->broadphase_proxy, nullptr);
    EXPECT_EQ(body->activation_state, kActivationSleeping);
    EXPECT_EQ(body->world_transform.origin.x, object->position[0]);
    EXPECT_EQ(body->world_transform.origin.y, object->position[1]);
    EXPECT_EQ(body->world_transform.origin.z, object->position[2]);
    EXPECT_EQ(phys_length(body->linear_velocity), 0.0f);
    EXPECT_EQ(phys_length(body->angular_velocity), 0.0f);
    // Element 12 is the x translation of the column-major matrix, so the drawn pose has to go back
    // along with the body's.
    EXPECT_EQ(object->model_matrix[12], object->position[0]);
  }
}

TEST_F(RaceMovables, RunsRepeatBitForBit) {
  auto run = [&]() {
    load({{"haybale", 200, 150, 0}, {"haybale", 203, 151, 20}, {"sign_left", 198, 154, 70}});
    for (DynamicSceneryObject* object : race_state.movables) object->body->linear_velocity = {};
    std::vector<float> poses;
    for (int i = 0; i < 240; ++i) {
      // The car is just a position, going from x = 185 to 208.9 past the objects at 198 to 203.
      // What moves them is the push given at step 10, when the car is at 186.
      const Vec2 car{185.0f + 0.1f * static_cast<float>(i), 150.0f};
      step(car);
      if (i == 10) {
        for (DynamicSceneryObject* object : race_state.movables) {
          object->body->activation_state = kActivationActive;
          object->body->linear_velocity = {5.0f, 1.0f, 2.0f};
        }
      }
    }
    for (const DynamicSceneryObject* object : race_state.movables) {
      const Vector3& o = object->body->world_transform.origin;
      poses.insert(poses.end(), {o.x, o.y, o.z});
    }
    race_unload_track();
    return poses;
  };
  const std::vector<float> first = run();
  // load expects a single completed preparation on its host, so the second run needs a host
  // without recorded calls.
  host = std::make_shared<FakeRaceHost>();
  // Vectors of floats compare element by element with ==, so the smallest drift in a pose fails
  // the test.
  EXPECT_EQ(first, run());
}

TEST_F(RaceMovables, ShutdownLeavesTheRaceEmptyAndDropsTheScreen) {
  load({{"haybale", 200, 150, 0}});
  // Called with the track still loaded, so the shutdown has to unload it by itself. TearDown
  // unloads once more afterwards and must find nothing to free.
  race_shutdown();
  EXPECT_FALSE(race_state.track_loaded);
  EXPECT_EQ(race_state.movables.size, 0u);
  EXPECT_EQ(phys_world, nullptr);
  EXPECT_EQ(area_surface_index, -1);
  EXPECT_EQ(texture_cache.count, 0u);
  EXPECT_EQ(race_state.host.call(&RaceHost::getRaceType), 0) << "the screen still lives but is dropped";
  race_unload_track();  // nothing left to free
}
