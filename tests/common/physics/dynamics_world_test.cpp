/*
 * Checks the bookkeeping that the dynamics world does around its solver: sleep timers, islands and
 * their batches, the ordered body list, refused and broken bodies, actions and the contact dump.
 * Most tests build a small scenario, advance it by a known number of steps and read the state
 * straight from the bodies or the world. The batching test instead feeds the scenario's batcher by
 * hand. Several expected values depend on the exact step count and on the order in which bodies
 * were added.
 */
#include "common/physics/dynamics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "common/physics/collision_dispatcher.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/contact_solver.h"
#include "tests/support/log_capture.h"
#include "tests/support/physics_scenario.h"

namespace {}  // namespace

// Each step adds 1/60 to the timer of a resting body: 17 steps give 0.2833 and the 18th gives
// 0.30000004, where the state changes. Sleep itself follows one step later, on the 19th.
TEST(DynamicsWorldSleeping, QuietBodyWantsDeactivationOnItsEighteenthStepAndSleepsAtTheNextPass) {
  PhysicsScenario scenario(kZeroGravity);
  RigidBody* body = scenario.add_box(kUnitBox, 1.0f, at(0, 0, 0));
  scenario.step(17);
  EXPECT_EQ(body->activation_state, kActivationActive);
  EXPECT_FLOAT_EQ(body->deactivation_time, 0.28333336f);
  scenario.step();
  EXPECT_EQ(body->activation_state, kActivationWantsDeactivation);
  EXPECT_FLOAT_EQ(body->deactivation_time, 0.30000004f);
  scenario.step();
  EXPECT_EQ(body->activation_state, kActivationSleeping);
}

TEST(DynamicsWorldSleeping, ThresholdSpeedCountsAsMovingAndStateFourNeverSleeps) {
  PhysicsScenario scenario(kZeroGravity);
  RigidBody* moving = scenario.add_box(kUnitBox, 1.0f, at(0, 0, 0));
  RigidBody* always = scenario.add_box(kUnitBox, 1.0f, at(10, 0, 0));
  always->activation_state = kActivationAlwaysActive;
  // The squared speed equals the threshold exactly.
  moving->linear_velocity = {0.8f, 0.0f, 0.0f, 0.0f};
  // Computed from the velocity rather than written as 0.64, so that both sides carry the same
  // rounding. Only a speed below the threshold counts as quiet, so the timer has to stay at zero.
  moving->linear_sleeping_threshold = phys_length2(moving->linear_velocity);
  // Far more than the 19 steps that put a quiet body to sleep. The moving box covers only about
  // 1.6 in this time and does not reach the other one.
  scenario.step(120);
  EXPECT_EQ(moving->activation_state, kActivationActive);
  EXPECT_EQ(moving->deactivation_time, 0.0f);
  EXPECT_EQ(always->activation_state, kActivationAlwaysActive);
}

TEST(DynamicsWorldIslands, BodiesTouchingOnlyThroughStaticGroundAreSeparateIslands) {
  PhysicsScenario scenario;
  scenario.add_plane();
  // Each box starts with an overlap of 0.01: the lower ones reach that far into the plane, and the
  // top one at 1.48 reaches that far into the box below it. The contacts therefore exist on the
  // first step.
  RigidBody* lone = scenario.add_box(kUnitBox, 1.0f, at(-5, 0, 0.49f));
  RigidBody* under = scenario.add_box(kUnitBox, 1.0f, at(5, 0, 0.49f));
  RigidBody* over = scenario.add_box(kUnitBox, 1.0f, at(5, 0, 1.48f));
  scenario.step();
  EXPECT_NE(lone->island_tag, under->island_tag);
  EXPECT_EQ(under->island_tag, over->island_tag);
  // Island ids are positions in the body list.
  EXPECT_EQ(lone->island_tag, 0);
}

// The batcher gathers small islands so that they can be solved together. Reaching the limit
// exactly does not empty it; the next call or a flush does.
TEST(DynamicsWorldIslands, FullBatchWaitsForTheNextIslandOrTheFlush) {
  PhysicsScenario scenario(kZeroGravity);
  RigidBody* a = scenario.add_box(kUnitBox, 1.0f, at(0, 0, 0));
  RigidBody* b = scenario.add_box(kUnitBox, 1.0f, at(5, 0, 0));
  std::vector<ContactManifold> manifolds(kIslandBatchManifolds + 1);
  std::vector<ContactManifold*> pointers;
  // The vector already has its final size, so the addresses taken here stay valid while the
  // batcher holds them.
  for (ContactManifold& m : manifolds) {
    m.body0 = a;
    m.body1 = b;
    pointers.push_back(&m);
  }
  IslandBatcher* batcher = scenario.world->island_batcher;
  RigidBody* bodies[] = {a, b};
  phys_island_batcher_process(batcher, bodies, 2, pointers.data(), kIslandBatchManifolds);
  EXPECT_EQ(batcher->manifolds.size(), kIslandBatchManifolds);
  // One more manifold on top of a full batch makes the batcher solve and clear what it holds. The
  // call brings no bodies, and nothing may be left pending afterwards.
  phys_island_batcher_process(batcher, bodies, 0, pointers.data() + kIslandBatchManifolds, 1);
  EXPECT_TRUE(batcher->manifolds.empty());
  EXPECT_TRUE(batcher->bodies.empty());
  // A batch below the limit stays pending, so the last islands of a step are solved only if a
  // flush follows.
  phys_island_batcher_process(batcher, bodies, 2, pointers.data(), 1);
  EXPECT_EQ(batcher->manifolds.size(), 1);
  phys_island_batcher_flush(batcher);
  EXPECT_TRUE(batcher->manifolds.empty());
}

TEST(DynamicsWorldBodies, ListIsOrderedBySerialAcrossRemovalAndReturn) {
  PhysicsScenario scenario(kZeroGravity);
  std::vector<RigidBody*> made;
  for (int i = 0; i < 12; ++i) made.push_back(scenario.add_box(kUnitBox, 1.0f, at(3.0f * i, 0, 0)));
  scenario.world->remove_object(made[4]);
  EXPECT_EQ(scenario.world->bodies.size(), 11);
  // Body 4 returns last, so simply appending it would put it at index 11. It has to go back to
  // index 4, between its old neighbours.
  scenario.world->add_rigid_body(made[4], kRaceMovableGroup, kRaceMovableMask);
  ASSERT_EQ(scenario.world->bodies.size(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(scenario.world->bodies[i], made[i]) << i;
  // Gravity reaches every awake body as a force for its mass.
  scenario.world->set_gravity({0.0f, 0.0f, -20.0f, 0.0f});
  // The mass is 1, so the force equals the acceleration.
  EXPECT_FLOAT_EQ(made[3]->gravity_force.z, -20.0f);
}

TEST(DynamicsWorldBodies, RefusedMassesNeverEnterTheWorld) {
  PhysicsScenario scenario;
  // NaN compares false with every number, so a plain test for mass <= 0 would let it through.
  for (float mass : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // A fresh capture for each mass, so that the message of an earlier refusal cannot satisfy the
    // check.
    LogCapture log;
    EXPECT_EQ(scenario.add_box(kUnitBox, mass, at(0, 0, 0)), nullptr);
    EXPECT_TRUE(log.contains("refused")) << mass;
  }
  EXPECT_TRUE(scenario.world->bodies.empty());
  EXPECT_TRUE(scenario.world->objects.empty());
}

// One body is given a velocity that cannot be integrated. The world must put it back at its last
// good pose with its motion cleared, and must keep simulating the other body.
TEST(DynamicsWorldBodies, BrokenBodyIsParkedAtItsLastFinitePose) {
  struct Case {
    const char* name;
    float speed;
  };
  for (Case c : {Case{"not finite", std::numeric_limits<float>::quiet_NaN()}, Case{"runaway", 1e9f}}) {
    PhysicsScenario scenario;
    scenario.add_plane();
    RigidBody* body = scenario.add_box(kUnitBox, 1.0f, at(0, 0, 5));
    RigidBody* other = scenario.add_box(kUnitBox, 1.0f, at(4, 0, 5));
    scenario.step(3);
    Transform good = body->world_transform;
    body->linear_velocity = {c.speed, 0.0f, c.speed, 0.0f};
    // The spin is finite and harmless in itself, but parking has to clear it along with the broken
    // linear velocity.
    body->angular_velocity = {1.0f, 2.0f, 3.0f, 0.0f};
    LogCapture log;
    scenario.step();
    EXPECT_TRUE(log.contains("parked")) << c.name;
    EXPECT_TRUE(std::isfinite(body->world_transform.origin.x)) << c.name;
    // Parked before the step's solve: only this step's gravity moved it since.
    EXPECT_NEAR(body->world_transform.origin.x, good.origin.x, 1e-6f) << c.name;
    // From rest, one step of gravity moves the body by 20/3600, about 0.0056, which fits within
    // the 0.01.
    EXPECT_NEAR(body->world_transform.origin.z, good.origin.z, 0.01f) << c.name;
    EXPECT_NEAR(body->linear_velocity.x, 0.0f, 1e-6f) << c.name;
    EXPECT_NEAR(phys_length(body->angular_velocity), 0.0f, 1e-6f) << c.name;
    // The world goes on for everyone else.
    scenario.step(30);
    EXPECT_LT(other->world_transform.origin.z, 5.0f);
    EXPECT_TRUE(std::isfinite(body->world_transform.origin.z)) << c.name;
  }
}

namespace {

class CountingAction : public PhysAction {
 public:
  void update_action(DynamicsWorld* world) override {
    ++calls;
    seen = world;
  }
  int calls = 0;
  DynamicsWorld* seen = nullptr;
};

}  // namespace

TEST(DynamicsWorldStep, EmptyWorldStillRunsItsActions) {
  PhysicsScenario scenario;
  // The plane is a static object and does not enter the body list, so the step has no body to move
  // and still has to reach the actions.
  scenario.add_plane();
  CountingAction action;
  scenario.world->actions.push(&action);
  scenario.step(3);
  EXPECT_EQ(action.calls, 3);
  EXPECT_EQ(action.seen, scenario.world);
  // The action is declared after the scenario and so is destroyed before it. Emptying the list
  // keeps the world from holding a dangling pointer while it is torn down.
  scenario.world->actions.resize(0);
}

TEST(DynamicsWorldStep, RemovingABodyThatWasNeverAddedTouchesOnlyTheCollisionWorld) {
  PhysicsScenario scenario;
  RigidBody* listed = scenario.add_box(kUnitBox, 1.0f, at(0, 0, 0));
  // Typed as a rigid body, so its type alone does not show that the world never listed it. The
  // removal must not take out the listed body in its place.
  RigidBody stranger;
  stranger.internal_type = kCollisionObjectRigidBody;
  scenario.world->remove_object(&stranger);
  ASSERT_EQ(scenario.world->bodies.size(), 1);
  EXPECT_EQ(scenario.world->bodies[0], listed);
  EXPECT_EQ(scenario.world->objects.size(), 1);
}

TEST(DynamicsWorldStep, ContactDumpListsEveryPointOfEveryStep) {
  PhysicsScenario scenario;
  scenario.add_plane();
  // The box starts 0.01 deep in the plane, so there is a contact to write from the first step on.
  scenario.add_box(kUnitBox, 1.0f, at(0, 0, 0.49f));
  std::string path = ::testing::TempDir() + "contacts.csv";
  scenario.dump_contacts(path);
  scenario.step(5);
  scenario.dump_contacts("");  // closes the file
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char line[256];
  ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
  // fgets keeps the line break, so the expected header ends with one too.
  EXPECT_STREQ(line, "step,body0,body1,distance,nx,ny,nz,x,y,z,impulse,lateral_impulse\n");
  int rows = 0, last_step = 0;
  while (std::fgets(line, sizeof line, file)) {
    ++rows;
    // The step number is the first column, and atoi stops at the comma after it.
    last_step = std::atoi(line);
  }
  std::fclose(file);
  std::remove(path.c_str());
  // A step writes one row for each contact point, so five steps in contact give at least five
  // rows. The last row carries 5 because steps are numbered from 1.
  EXPECT_GE(rows, 5);
  EXPECT_EQ(last_step, 5);
}
