// The player cars in a prepared race against the real bundle: placement at the start, settling on the
// springs, the drive on a straight road, the per-step exchange, road tracking, two-player filtering,
// destruction, ghosts and the sound forms of placement and broken car data.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/mesh/mesh.h"
#include "common/particles/particle_emitter.h"
#include "common/physics/broadphase.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_cars.h"
#include "common/race/race_state.h"
#include "common/race_car/car_placement.h"
#include "common/race_car/race_car.h"
#include "common/race_physics/race_contacts.h"
#include "common/race_physics/race_world.h"
#include "common/race_view/pause_blur.h"
#include "common/race_view/race_touch_controls.h"
#include "common/resources/collision_table.h"
#include "common/resources/daytime.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "tests/support/bundle_files.h"
#include "tests/support/car_driving.h"
#include "tests/support/fake_race_host.h"
#include "tests/support/fleet_cars.h"
#include "tests/support/race_prepare_fixture.h"
#include "tools/trackwriter/track_source.h"

namespace {

// One straight road from (100, 200) to (300, 200), 8 wide, asphalt.
Json minimal_track() { return track_source_to_document(test_read_fixture_json("track/minimal_track.json")); }

// The car's planar speed in metres per step.
float body_speed(const RaceCar* car) {
  // Linear velocity is in metres per second; z is left out, so falling or bouncing on the springs
  // does not count as speed.
  const Vector3& v = car_chassis(car)->linear_velocity;
  return std::hypot(v.x, v.y) * kPhysStep;
}

// Prepares a race and then steps it by hand. physics_step moves the bodies alone, for settling and
// falling; fixed_step adds the driver's input, the car model, road tracking and the race clock.
// Both take the cars from race_state, so prepare_race has to come first.
class RaceCarTest : public RacePrepareTest {
 protected:
  // Unloads the earlier track first, so a test may prepare several races in turn, as the loop over
  // cars and directions does.
  void prepare_race(const Json& document) {
    race_unload_track();
    host->calls.clear();
    ASSERT_TRUE(prepare(document));
  }

  // The physics part of a fixed step as the race runs it, with the wheels recounted after.
  static void physics_step() {
    for (RigidBody* body : phys_world->bodies) {
      if (body->activation_state != kActivationSleeping) body->total_force += body->gravity_force;
    }
    phys_world->step_simulation();
    // The forces are emptied after the step; left in place, gravity would be added on top of the
    // last step's and grow with time.
    for (RigidBody* body : phys_world->bodies) {
      if (body->activation_state != kActivationSleeping) body->total_force = Vector3{};
    }
    for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
      RaycastVehicle* vehicle = race_state.cars[slot]->vehicle;
      vehicle->wheels_in_contact = 0;
      for (const WheelInfo& wheel : vehicle->wheels) vehicle->wheels_in_contact += wheel.in_contact ? 1 : 0;
    }
  }

  // Input and car step, physics, road tracking; the race time runs in states 2 to 4.
  static void fixed_step() {
    // The order matters: the car model sets up the motion that the physics step then carries out,
    // and tracking runs on the new position, so the next step's drive sees the road now under the
    // car. The clock moves last, so the whole step sees one race time.
    for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
      race_drive_car(slot);
      race_contacts_clear(slot);  // as the race step: the contact records hold one step
    }
    physics_step();
    for (uint32_t slot = 0; slot < race_slot_count(); ++slot) race_track_car_on_roads(slot);
    if (race_state.state_code >= RACE_RUNNING) race_state.race_time += kPhysStep;
  }

  RaceCar* car() const { return race_state.cars[0]; }
};

TEST_F(RaceCarTest, EachBundleCarStandsBehindTheStartAndSettlesOnFourWheels) {
  ASSERT_GE(fleet_car_keys().size(), 2u);
  for (const std::string& key : fleet_car_keys()) {
    SCOPED_TRACE(key);
    for (int32_t direction : {1, 2}) {
      SCOPED_TRACE(direction);
      host->use_car(key);
      host->race_direction = direction;
      prepare_race(test_read_bundle_json("default_track.json"));
      const Road& road = *race_state.roads[0];
      const Vec2 start = road.eval(road.start);
      Vec2 t = road.tangent(road.start);
      const float length = std::hypot(t.x, t.y);
      t = {t.x / length, t.y / length};
      const Vector3 origin = car_chassis(car())->world_transform.origin;
      EXPECT_NEAR(std::hypot(origin.x - start.x, origin.y - start.y), 2.1f, 1e-3f);
      // Facing along the road, the other way once the road runs from finish to start.
      const float h = car()->placement_heading;
      // Heading 0 faces +y, so the forward axis is (-sin h, cos h): h = -π/2 gives (1, 0), facing
      // +x. The dot product is 1 along the tangent and -1 against it.
      const float along = -std::sin(h) * t.x + std::cos(h) * t.y;
      EXPECT_NEAR(along, road.start <= road.finish ? 1.0f : -1.0f, 1e-4f);
      EXPECT_NEAR(car()->dynamics.heading, h, 1e-6f);
      if (direction == 1) {
        // More than 2.0 of the 2.1 m must lie along the road, which leaves at most about 0.64 m to
        // the side.
        EXPECT_GT((start.x - origin.x) * t.x + (start.y - origin.y) * t.y, 2.0f);
      }

      // At rest within a second: the stored velocity holds the last spring impulse against a step of
      // gravity, so rest shows in the pose.
      for (int i = 0; i < 50; ++i) physics_step();
      const Vector3 settled = car_chassis(car())->world_transform.origin;
      for (int i = 0; i < 10; ++i) physics_step();
      EXPECT_LT(phys_length(car_chassis(car())->world_transform.origin - settled), 2e-3f);
      const RaycastVehicle& vehicle = *car()->vehicle;
      EXPECT_EQ(vehicle.wheels_in_contact, 4);
      // All four springs must be pressed by the same amount, so a car resting on its nose fails
      // even when it stands still.
      for (const WheelInfo& wheel : vehicle.wheels)
        EXPECT_NEAR(vehicle.rest_length - wheel.suspension_length, 5.0f / vehicle.stiffness, 0.01f);
    }
  }
}

TEST_F(RaceCarTest, HeldGasOnTheStraightRoadReachesTheCarModelsTerminalSpeed) {
  prepare_race(minimal_track());
  const Json& performance = host->active_car_performance;
  // The reference is worked out from these five driving values alone, with no road or body passed
  // in, and says how many steps it took to settle.
  CarTerminalSetup setup;
  setup.speed_max = performance["speed_max"].get<float>();
  setup.speed_max_undamaged = performance["speed_max_undamaged"].get<float>();
  setup.decel = performance["decel"].get<float>();
  setup.power_coeficient = performance["power_coeficient"].get<float>();
  setup.grip = performance["grip"].get<float>();
  const CarTerminalSpeed terminal = car_terminal_speed(setup);
  ASSERT_TRUE(terminal.settled);
  ASSERT_GT(terminal.steps, 600);

  race_state.state_code = RACE_RUNNING;
  race_state.controls[0]->control_type = CONTROL_CLASSIC;
  race_state.controls[0]->gas = 1;
  RigidBody* chassis = car_chassis(car());
  // 600 steps, ten seconds, beyond the reference's own count give the real car time to reach the
  // same speed.
  for (int step = 0; step < terminal.steps + 600; ++step) {
    fixed_step();
    ASSERT_STREQ(car()->road_surface, "asphalt") << "step " << step;
    // A treadmill: the road is 200 long, so the car is moved back along it, speed and all.
    if (chassis->world_transform.origin.x > 280.0f) {
      // From just past 280 the car lands just past 120, still 20 m inside the road that starts at
      // 100. The copied transform keeps its side offset, height and rotation.
      Transform moved = chassis->world_transform;
      moved.origin.x -= 160.0f;
      chassis->set_world_transform(moved);
    }
  }
  EXPECT_NEAR(body_speed(car()), terminal.speed, terminal.speed * 0.01f)
      << body_speed(car()) * 216.0f << " km/h against " << terminal.speed * 216.0f;
}

TEST_F(RaceCarTest, ACarLandingFromAJumpStandsOnItsWheelsAndDrivesOn) {
  prepare_race(minimal_track());
  race_state.state_code = RACE_RUNNING;
  race_state.controls[0]->gas = 1;
  for (int i = 0; i < 120; ++i) fixed_step();
  RigidBody* chassis = car_chassis(car());
  Transform high = chassis->world_transform;
  // A 6 m drop under a gravity of 20 takes about 0.77 s, some 46 steps, so asking for more than 20
  // airborne steps leaves room for the wheels reaching down early.
  high.origin.z += 6.0f;
  chassis->set_world_transform(high);
  int airborne_steps = 0;
  for (int i = 0; i < 180; ++i) {
    fixed_step();
    if (car()->vehicle->wheels_in_contact == 0) ++airborne_steps;
  }
  EXPECT_GT(airborne_steps, 20);
  EXPECT_EQ(car()->vehicle->wheels_in_contact, 4);
  EXPECT_GT(chassis->world_transform.basis.rows[2].z, 0.99f);  // upright
  const float landed = body_speed(car());
  // The gas is still held, so one more second must raise the speed; a car stuck after landing
  // would fail here.
  for (int i = 0; i < 60; ++i) fixed_step();
  EXPECT_GT(body_speed(car()), landed);
}

TEST_F(RaceCarTest, PushingAgainstTheStartInTheCountdownNeverRaisesTheSpeed) {
  prepare_race(minimal_track());
  for (int i = 0; i < 30; ++i) physics_step();
  race_state.state_code = RACE_COUNTDOWN;
  race_state.controls[0]->gas = 1;
  float last = std::hypot(car()->dynamics.velocity[0], car()->dynamics.velocity[1]);
  for (int i = 0; i < 120; ++i) {
    car_chassis(car())->linear_velocity.x += 3.0f;  // something shoves the car forward
    fixed_step();
    const float now = std::hypot(car()->dynamics.velocity[0], car()->dynamics.velocity[1]);
    // The bound is the previous step's speed, not the starting one, so even a slow creep upward is
    // caught; the speed may fall freely.
    ASSERT_LE(now, last + 1e-7f) << "step " << i;
    ASSERT_LE(car()->dynamics.speed, 1e-6f) << "step " << i;
    last = now;
  }
}

TEST_F(RaceCarTest, AfterTheReportBelowThreeKmhTheCarStopsDead) {
  prepare_race(minimal_track());
  for (int i = 0; i < 60; ++i) physics_step();
  race_state.state_code = RACE_REPORTED;
  RigidBody* chassis = car_chassis(car());
  chassis->linear_velocity = {0.7f, 0.2f, 0.0f, 0.0f};  // 2.6 km/h
  car()->dynamics.speed = 0.7f * kPhysStep;
  const int32_t revision = chassis->update_revision;
  race_drive_car(0);
  EXPECT_EQ(chassis->linear_velocity.x, 0.0f);
  EXPECT_EQ(chassis->linear_velocity.y, 0.0f);
  EXPECT_EQ(chassis->linear_velocity.z, 0.0f);
  EXPECT_EQ(chassis->update_revision, revision + 1);
}

TEST_F(RaceCarTest, APlacementLeavesNothingOfTheOldMotion) {
  prepare_race(minimal_track());
  race_state.state_code = RACE_RUNNING;
  race_state.controls[0]->gas = 1;
  race_state.controls[0]->left = 1;
  for (int i = 0; i < 240; ++i) fixed_step();
  // Set outright, as the sum of 240 steps need not be exactly 4; the saved placement time is
  // compared with 4.0 below.
  race_state.race_time = 4.0;
  RigidBody* chassis = car_chassis(car());
  ASSERT_GT(body_speed(car()), 0.1f);

  car()->dynamics.tilt_steering = true;
  race_place_car_at_distance(0, 0.5f);
  EXPECT_TRUE(car()->dynamics.tilt_steering);  // a restart keeps the steering scheme
  EXPECT_EQ(car()->dynamics.lamp_state, kCarLampsBrake);
  EXPECT_EQ(phys_length(chassis->linear_velocity), 0.0f);
  EXPECT_EQ(phys_length(chassis->angular_velocity), 0.0f);
  // Pairs may stay in the cache, but not their collision algorithms, which hold contacts from the
  // old place.
  for (const OverlappingPair& pair : phys_pair_cache->entries) {
    if (pair.proxy0 == chassis->broadphase_proxy || pair.proxy1 == chassis->broadphase_proxy) {
      EXPECT_EQ(pair.algorithm, nullptr);
    }
  }
  const RaycastVehicle& vehicle = *car()->vehicle;
  // The car is placed as if in the air: springs at full length and no wheel touching, until a
  // physics step casts the wheel rays.
  for (const WheelInfo& wheel : vehicle.wheels) EXPECT_EQ(wheel.suspension_length, vehicle.rest_length);
  EXPECT_EQ(vehicle.wheels_in_contact, 0);
  EXPECT_TRUE(vehicle.vertical_only);
  EXPECT_EQ(car()->placement_time, 4.0f);
  EXPECT_EQ(car()->airborne, 1);
  EXPECT_EQ(car()->last_placement, 0.5f);
  // Drawing starts at the new pose.
  const Vector3 origin = chassis->world_transform.origin;
  EXPECT_EQ(phys_length(car()->previous_position - origin), 0.0f);
  EXPECT_EQ(phys_length(car()->current_position - origin), 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(phys_length(car()->previous_wheel_positions[i] - origin), 0.0f);
  for (const CarPart& part : car()->parts) {
    EXPECT_EQ(part.position[0], origin.x);
    EXPECT_EQ(part.model_matrix[12], origin.x);
  }
  // Compared by cosine and sine because two headings a full turn apart are the same direction.
  EXPECT_NEAR(std::cos(car()->camera.previous_heading), std::cos(car()->camera.heading), 1e-6f);
  EXPECT_NEAR(std::sin(car()->camera.previous_heading), std::sin(car()->camera.heading), 1e-6f);
  EXPECT_EQ(car()->camera.previous_distance, car()->camera.distance);
  // The suspension pushes straight up for two thirds of a second of race time.
  race_state.race_time = 4.6;
  race_drive_car(0);
  EXPECT_TRUE(car()->vehicle->vertical_only);
  // Placed at 4.0, the car is 0.6 s in at 4.6 and 0.67 s in at 4.67, just past 2/3 = 0.6667.
  race_state.race_time = 4.67;
  race_drive_car(0);
  EXPECT_FALSE(car()->vehicle->vertical_only);
}

TEST_F(RaceCarTest, RoadTrackingKeepsHalfTheWidthAndASlackAndMoreOnNarrowBridges) {
  Json source = test_read_fixture_json("track/minimal_track.json");
  // Three points make two segments of 100 m, with parameters 0 to 1 and 1 to 2: 0.4 falls on the
  // first, 1.5 midway along the second. Segment 1 is the bridge and is 6 wide.
  source["roads"][0]["points"] = Json::parse("[[100, 200], [200, 200], [300, 200]]");
  source["roads"][0]["bridges"] = Json::parse("[[1, 1]]");
  source["roads"][0]["widths"] = Json::parse("[[1, 1, 6]]");
  prepare_race(track_source_to_document(source));
  const Road& road = *race_state.roads[0];
  struct Case {
    float t;       // where along the road
    float side;    // metres to the left of the centre line
    float height;  // above the road surface
    bool tracked;
  };
  // The limits are 4 + 1.5 = 5.5 and 4.5 + 1.5 = 6, tried 0.1 to either side. By its real width
  // the bridge would reach just 3 + 1.5 = 4.5.
  const Case cases[] = {
      {0.4f, 0.0f, 5.4f, true}, {0.4f, 0.0f, 5.6f, false},   // 8 wide: ½ × 8 + 1.5
      {1.5f, 0.0f, 5.9f, true}, {1.5f, 0.0f, 6.1f, false},   // a bridge 6 wide counts as 9
      {0.4f, 3.0f, 0.5f, true}, {0.4f, 12.0f, 0.5f, false},  // beside the road
  };
  RigidBody* chassis = car_chassis(car());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " " << c.side << " " << c.height);
    const Vec2 p = road.eval(c.t);
    Transform pose = chassis->world_transform;
    pose.origin = {p.x, p.y + c.side, road_get_height(road, c.t) + c.height, 0.0f};
    chassis->set_world_transform(pose);
    // Tracking is called without a physics step, so the car is judged exactly where it was put.
    race_track_car_on_roads(0);
    if (c.tracked) {
      EXPECT_NEAR(car()->road_distance, c.t, 0.05f);
      EXPECT_STREQ(car()->road_surface, "asphalt");
    } else {
      EXPECT_EQ(car()->road_distance, -1.0f);
      EXPECT_STREQ(car()->road_surface, "");
    }
  }
}

TEST_F(RaceCarTest, TheDustTakesTheColourOfTheRoadSurfaceUnderTheCarLightened) {
  prepare_race(minimal_track());
  ParticleEmitter& dust = *car()->dust;
  std::strcpy(car()->road_surface, "asphalt");
  // The drive call recolours the dust: 0.3 + 0.4 × (1 - 0.3) = 0.58, scaled by the light.
  race_drive_car(0);
  // The asphalt's dust of 0.3, lifted 40 % of the way to white.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(dust.color[i], dust.light_color[i] * 0.58f);
  car()->road_surface[0] = '\0';
  race_drive_car(0);
  // With no surface the colour goes back to the base one, so the asphalt tint does not stick.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dust.color[i], dust.base_color[i]);
}

TEST_F(RaceCarTest, TwoPlayerCarsNeverTouchAndTheirRaysPassEachOther) {
  host->race_type = kRaceTypeTwoPlayers;
  prepare_race(minimal_track());
  ASSERT_NE(race_state.cars[1], nullptr);
  EXPECT_EQ(race_state.controls[0]->split, 1);
  EXPECT_EQ(race_state.controls[1]->split, 2);
  // The second car dropped onto the first one's roof.
  RigidBody* below = car_chassis(race_state.cars[0]);
  RigidBody* above = car_chassis(race_state.cars[1]);
  Transform pose = below->world_transform;
  pose.origin.z += 1.2f;
  above->set_world_transform(pose);
  for (int i = 0; i < 60; ++i) physics_step();
  for (const ContactManifold* manifold : phys_dispatcher->manifolds)
    EXPECT_FALSE((manifold->body0 == below && manifold->body1 == above) ||
                 (manifold->body0 == above && manifold->body1 == below));
  // It fell through to the ground and stands on its own wheels.
  EXPECT_EQ(race_state.cars[1]->vehicle->wheels_in_contact, 4);
  // Four wheels in contact could also mean standing on the roof below; a fall of more than 1.0 of
  // the 1.2 m shows it came down to the road, inside the first car.
  EXPECT_LT(above->world_transform.origin.z, pose.origin.z - 1.0f);
}

TEST_F(RaceCarTest, DestroyingACarLeavesTheWorldAsItWas) {
  prepare_race(minimal_track());
  for (int i = 0; i < 10; ++i) physics_step();
  const int bodies = phys_world->bodies.size();
  const int objects = phys_world->objects.size();
  const int actions = phys_world->actions.size();
  const int pairs = phys_pair_cache->entries.size();
  RaceCar extra;
  race_car_create(&extra, host->active_car["model"], host->active_car_paint, race_state.controls[0]);
  EXPECT_EQ(phys_world->bodies.size(), bodies + 1);
  // Gives the extra car time to gain pairs of its own, which car_destroy then has to take out as
  // well.
  for (int i = 0; i < 10; ++i) physics_step();
  car_destroy(&extra);
  EXPECT_EQ(phys_world->bodies.size(), bodies);
  EXPECT_EQ(phys_world->objects.size(), objects);
  EXPECT_EQ(phys_world->actions.size(), actions);
  EXPECT_EQ(phys_pair_cache->entries.size(), pairs);
  // Steps on with the car gone: a pointer to it left in the world would be followed here.
  for (int i = 0; i < 10; ++i) physics_step();
}

TEST_F(RaceCarTest, SettingUpANewCarOnlyBetweenRaces) {
  prepare_race(minimal_track());
  host->use_car("T1C1");
  race_state.state_code = RACE_RUNNING;
  RaceCar* before = car();
  // In a running race the call must leave the car alone, though the host already offers another
  // one.
  race_setup_player_car();
  EXPECT_EQ(car(), before);
  EXPECT_FALSE(pause_blur_active());
  race_state.state_code = RACE_REPORTED;
  race_setup_player_car();
  EXPECT_STREQ(car()->parts[CAR_PART_BODY].mesh->name, "car_hatch_body.mlz");
  EXPECT_EQ(race_state.state_code, RACE_PREPARED);
  EXPECT_TRUE(pause_blur_active()) << "the menu over the new car asks for its picture";
  // The request lives outside the fixture, so it is dropped before another test can see it.
  pause_blur_cancel();
  EXPECT_EQ(car()->vehicle->chassis_mass, res_get_collision_physics("car_hatch_body.mlz")->mass);
}

TEST_F(RaceCarTest, LampsShadowsAndTheCarsMeasures) {
  prepare_race(minimal_track());
  const RaceCar& day = *car();
  EXPECT_NE(day.brake_off_texture, day.brake_on_texture);
  EXPECT_NE(day.shadow_mesh, nullptr);
  EXPECT_NE(day.wheel_shadow_mesh, nullptr);
  EXPECT_GT(day.wheel_radius, 0.3f);
  EXPECT_GT(day.wheel_width, 0.2f);
  const Json model = host->active_car["model"];
  // Taking off z_pos, the chassis origin's height above the ground at rest, puts the flare's
  // height in chassis axes.
  EXPECT_FLOAT_EQ(day.flare_offset[2],
                  model["rear_flare"][2].get<float>() - model["dimensions"]["z_pos"].get<float>());

  // The shadow keys are optional: without them the car builds and its shadow meshes are null.
  Json plain = model;
  plain.erase("shadow");
  plain.erase("wheel_shadow");
  current_daytime = 3;
  RaceCar night;
  race_car_create(&night, plain, host->active_car_paint, race_state.controls[0]);
  // Put back as soon as the car is built, since the daytime is global and the lamp textures were
  // chosen during the build.
  current_daytime = 1;
  EXPECT_EQ(night.brake_off_texture, night.brake_on_texture);
  EXPECT_EQ(night.shadow_mesh, nullptr);
  EXPECT_EQ(night.wheel_shadow_mesh, nullptr);
  car_destroy(&night);
}

TEST_F(RaceCarTest, WithoutGroundUnderItACarStandsUpright) {
  prepare_race(minimal_track());
  // Far below the road, so there is no ground to find and the point's own z serves instead: the
  // origin ends at z + z_pos + 0.1.
  const Vector3 below = {150.0f, 200.0f, -300.0f, 0.0f};
  car_reset_pose(car(), race_state.controls[0], below, 0.7f);
  const Transform& pose = car_chassis(car())->world_transform;
  EXPECT_NEAR(pose.origin.x, 150.0f, 1e-4f);
  EXPECT_NEAR(pose.origin.z, -300.0f + car()->z_pos + 0.1f, 1e-3f);
  // The car's up axis is the third column of its basis.
  EXPECT_NEAR(pose.basis.rows[0].z, 0.0f, 1e-6f);
  EXPECT_NEAR(pose.basis.rows[1].z, 0.0f, 1e-6f);
  EXPECT_NEAR(pose.basis.rows[2].z, 1.0f, 1e-6f);
  EXPECT_NEAR(car()->placement_heading, 0.7f, 1e-6f);
}

TEST_F(RaceCarTest, AGhostCarBuildsFromACarDescription) {
  prepare_race(minimal_track());
  MicroVector<ReplaySample> samples;
  samples.append(ReplaySample{{120.0f, 200.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
  samples.append(ReplaySample{{121.0f, 200.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
  const Json description = {{"car", host->active_car}, {"active_paint", "default"}};
  GhostCar* ghost = ghost_car_create(description, samples, nullptr, 1.5);
  ASSERT_EQ(ghost_list.size, 1u);
  EXPECT_EQ(ghost_list[0], ghost);
  EXPECT_EQ(ghost->samples.size, 2u);
  EXPECT_EQ(ghost->time_factor, 1.5);
  EXPECT_EQ(ghost->label_texture, 0u);
  EXPECT_EQ(ghost->current_position.x, 120.0f);
  EXPECT_EQ(ghost->parts[CAR_PART_BODY].mesh, car()->parts[CAR_PART_BODY].mesh);
  EXPECT_EQ(ghost->z_pos, car()->z_pos);
  EXPECT_GT(ghost->front_wheel[1], 0.0f);
  EXPECT_NE(ghost->brake_off_texture, 0u);
  EXPECT_EQ(ghost_car_create(description, MicroVector<ReplaySample>(), nullptr, 1.0), nullptr);
  EXPECT_EQ(ghost_list.size, 1u);
  // ghost_car_create enters the ghost in the list itself, so the test empties the list and does
  // not use the pointer again.
  ghost_list_destroy();
  EXPECT_EQ(ghost_list.size, 0u);
}

using RaceCarDeathTest = RaceCarTest;

TEST_F(RaceCarDeathTest, ACarDictionaryWithoutAKeyStopsNamingTheCarAndTheKey) {
  // The threadsafe style runs the test again from its start in a child process, instead of forking
  // in the middle of one that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  prepare_race(minimal_track());
  Json broken = host->active_car["model"];
  // A nested key is removed, so the message has to give the path to it as well as the car's body
  // mesh.
  broken["dimensions"].erase("z_pos");
  RaceCar extra;
  // The build runs and stops in the child, so extra stays empty here and needs no car_destroy.
  EXPECT_DEATH(race_car_create(&extra, broken, host->active_car_paint, race_state.controls[0]),
               "car car_estate_body.mlz: \"dimensions\" → \"z_pos\" is missing");
}

}  // namespace
