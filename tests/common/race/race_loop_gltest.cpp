// The race's fixed-step loop, contacts and damage, checkpoints and finish against the bundle's default
// track with the fleet's fallback car.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/physics/collision_dispatcher.h"
#include "common/physics/collision_shape.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race/race_timing.h"
#include "common/race_car/race_car.h"
#include "common/race_physics/race_contacts.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_touch_controls.h"
#include "common/road/road.h"
#include "common/sound/sound.h"
#include "tests/support/bundle_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_prepare_fixture.h"
#include "tools/trackwriter/track_source.h"

namespace {

// Car speeds are kept as metres per step: 60 steps a second times 3.6 makes 216, so 50 km/h is 50
// / 216 = 0.23 a step.
constexpr float kKmhPerStepSpeed = 216.0f;

class RaceLoopTest : public RacePrepareTest {
 protected:
  void SetUp() override { sound_bank.sfx_volume = 1.0f; }
  // The sound bank is global, so it is put back to its initial state; otherwise the volume and the
  // start counts would carry over into the next test.
  void TearDown() override {
    RacePrepareTest::TearDown();
    sound_bank = SoundBank{};
  }

  // Hides the base fixture's version, which has to be called by its qualified name. The host calls
  // made while preparing are dropped, so a test counts from zero.
  void prepare() {
    ASSERT_TRUE(RacePrepareTest::prepare(test_read_bundle_json("default_track.json")));
    host->calls.clear();
  }

  RaceCar* car(uint32_t slot = 0) const { return race_state.cars[slot]; }
  RigidBody* chassis(uint32_t slot = 0) const { return car_chassis(car(slot)); }
  static uint32_t starts(SoundEffect effect) { return sound_bank.effect_starts[effect]; }
};

// ---- Frame loop ----

TEST_F(RaceLoopTest, AFrameOfOneStepRunsOneStepAndLeavesNoFraction) {
  prepare();
  race_start();
  // Exactly one step: the single-precision 1/60 widened to double. The double 1/60 is slightly
  // smaller and would fall just short of a step.
  race_step(0.01666666753590107);
  EXPECT_EQ(race_state.huds[0]->countdown_frames, 1);
  EXPECT_EQ(race_state.interpolation, 0.0f);
  EXPECT_EQ(race_state.accumulator, 0.0);
}

TEST_F(RaceLoopTest, ALongerFrameKeepsWhatIsLeftOfItForTheNextFrame) {
  prepare();
  race_start();
  race_step(0.03);
  EXPECT_EQ(race_state.huds[0]->countdown_frames, 1);
  // 0.03 less one step leaves 0.0133 s, which is 0.8 of a step; that share is what the
  // interpolation holds.
  EXPECT_NEAR(race_state.accumulator, 0.0133333, 1e-6);
  EXPECT_FLOAT_EQ(race_state.interpolation, static_cast<float>(race_state.accumulator * kRaceStepsPerSecond));
}

TEST_F(RaceLoopTest, WhilePausedOrNotStartedNoStepRunsButTheFrameClockMoves) {
  prepare();
  race_step(0.5);  // state 0: prepared, not started
  // The frame clock moves by a fixed 1/60 a call, whatever the frame time: 0.5 s moves it no
  // further than 0.1 s does below.
  EXPECT_FLOAT_EQ(race_state.frame_clock, 1.0f / 60.0f);
  EXPECT_EQ(race_state.accumulator, 0.0);
  race_start();
  race_state.paused = 1;
  race_step(0.1);
  race_step(0.1);
  EXPECT_EQ(race_state.huds[0]->countdown_frames, 0);
  EXPECT_EQ(race_state.accumulator, 0.0);
  EXPECT_FLOAT_EQ(race_state.frame_clock, 3.0f / 60.0f);
}

TEST_F(RaceLoopTest, AStalledFrameRunsAtMostAQuarterSecondOfSteps) {
  prepare();
  race_start();
  race_step(10.0);
  // The division truncates: a quarter second over a step of 0.0166666675 gives 14.9999992, so 14
  // steps run and not 15.
  EXPECT_EQ(race_state.huds[0]->countdown_frames, static_cast<int32_t>(kRaceMaxFrameTime / kRaceStep));
  // The time beyond the cap is dropped, so the following frames do not have to catch up on the ten
  // seconds.
  EXPECT_LT(race_state.accumulator, kRaceStep);
}

TEST_F(RaceLoopTest, AFrameTimeThatIsNotFiniteOrNegativeRunsNothingAndTheRaceGoesOn) {
  const double cases[] = {std::nan(""), INFINITY, -INFINITY, -1.0, -1e-9};
  prepare();
  race_start();
  // Less than a step, so 0.01 s stays owed and no step has run. A NaN added to that sum would stay
  // in it for good.
  race_step(0.01);
  const double owed = race_state.accumulator;
  for (double frame : cases) {
    SCOPED_TRACE(frame);
    race_step(frame);
    EXPECT_EQ(race_state.huds[0]->countdown_frames, 0);
    EXPECT_EQ(race_state.accumulator, owed);
    EXPECT_GE(race_state.interpolation, 0.0f);
    EXPECT_LT(race_state.interpolation, 1.0f);
  }
  // The owed 0.01 and this 0.01 make 0.02 s, enough for one step.
  race_step(0.01);
  EXPECT_EQ(race_state.huds[0]->countdown_frames, 1) << "the race still runs";
}

TEST_F(RaceLoopTest, TheCountdownTakes180StepsWithItsSoundsAndTheRaceTimeStartsAfterIt) {
  prepare();
  race_start();
  for (int step = 1; step <= 180; ++step) {
    // The state is read before the step, so step 180 still begins in the countdown and is the one
    // that ends it. The race clock gets its first step only with number 181.
    EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN) << step;
    race_fixed_step();
    EXPECT_EQ(race_state.race_time, 0.0) << step;
  }
  EXPECT_EQ(race_state.state_code, RACE_RUNNING);
  EXPECT_EQ(host->count("raceStarted"), 1);
  EXPECT_EQ(starts(SOUND_TIMER_TICK), 3u);
  EXPECT_EQ(starts(SOUND_START), 1u);
  race_fixed_step();
  EXPECT_EQ(race_state.race_time, kRaceStep);
  EXPECT_EQ(host->count("raceStarted"), 1);
}

TEST_F(RaceLoopTest, TwoPlayerSlotsSignalTheStartOnceAndNeverTouchEachOther) {
  host->race_type = kRaceTypeTwoPlayers;
  prepare();
  race_start();
  // 180 countdown steps and 20 of the race, enough for a second start signal from the other slot
  // to show up.
  for (int step = 0; step < 200; ++step) race_fixed_step();
  EXPECT_EQ(race_state.state_code, RACE_RUNNING);
  EXPECT_EQ(host->count("raceStarted"), 1);
  // Both cars stand on the same start pose, hull in hull, yet their pair makes no contact.
  const AlignedArray<ContactManifold*>& manifolds = phys_dispatcher->manifolds;
  for (int m = 0; m < manifolds.size(); ++m) {
    // The dispatcher may hold the two bodies in either order.
    const bool pair = (manifolds[m]->body0 == chassis(0) && manifolds[m]->body1 == chassis(1)) ||
                      (manifolds[m]->body0 == chassis(1) && manifolds[m]->body1 == chassis(0));
    // A manifold for the pair may exist; what must not appear in it is a contact point.
    EXPECT_FALSE(pair && manifolds[m]->point_count > 0);
  }
}

TEST_F(RaceLoopTest, TheDrawnPosesFollowTheChassisAndKeepTheLastStep) {
  prepare();
  race_start();
  race_fixed_step();
  // A copy, because the next step moves the current pose into the previous one and overwrites it.
  const Vector3 before = car()->current_position;
  race_fixed_step();
  EXPECT_EQ(car()->previous_position.z, before.z);
  const Vector3 chassis_origin = chassis()->world_transform.origin;
  EXPECT_EQ(car()->current_position.x, chassis_origin.x);
  EXPECT_EQ(car()->current_position.z, chassis_origin.z);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(car()->wheel_positions[i].z, car()->vehicle->wheels[i].world_transform.origin.z) << i;
  }
}

// ---- Contacts, hits and landings ----

struct HitCase {
  const char* name;
  int32_t state;
  float kmh;
  uint8_t material;    // 0: no material recorded (an area wall)
  const char* damage;  // expected addCarDamage call, or null
  uint32_t wood_sounds;
};

// Damage needs a running race and enough speed, while the wood sound needs speed and a recorded
// wood material but no running race. The rows vary state, speed and material separately.
TEST_F(RaceLoopTest, HardHitsDamageWhileRunningAndSoundByMaterial) {
  const HitCase cases[] = {
      {"wall while running", RACE_RUNNING, 50, 0, "addCarDamage(0.090000)", 0},
      {"wood while running", RACE_RUNNING, 50, 2, "addCarDamage(0.090000)", 1},
      {"wood at 1 km/h", RACE_RUNNING, 1, 2, nullptr, 0},
      {"wood in the countdown", RACE_COUNTDOWN, 50, 2, nullptr, 1},
      {"wood after the finish", RACE_FINISHED, 50, 2, nullptr, 1},
  };
  prepare();
  for (const HitCase& hit : cases) {
    SCOPED_TRACE(hit.name);
    host->calls.clear();
    const uint32_t wood_before = starts(SOUND_HIT_WOOD);
    race_state.state_code = hit.state;
    car()->dynamics.speed = hit.kmh / kKmhPerStepSpeed;
    // Recorded materials hold the address of a contact point, which a later manifold may reuse, so
    // the entries of the case before have to go first.
    race_contacts_clear(0);
    ContactManifold* manifold = phys_get_new_manifold(phys_dispatcher, chassis(), race_state.ground_plane);
    ManifoldPoint& point = manifold->points[0];
    manifold->point_count = 1;
    point.distance = -0.01f;
    point.applied_impulse = 0.3f / chassis()->inverse_mass;  // a change of speed of 0.3 per step
    if (hit.material) race_car_contacts[0].materials.insert(ContactMaterial{&point, hit.material});
    race_collision_damage(0);
    // The manifold was made by hand. Left in the dispatcher, it would be found again by the next
    // case and count as a second hit.
    phys_release_manifold(phys_dispatcher, manifold);
    EXPECT_EQ(host->count("addCarDamage"), hit.damage ? 1 : 0);
    if (hit.damage) {
      EXPECT_EQ(host->calls.back(), hit.damage);
    }
    EXPECT_EQ(starts(SOUND_HIT_WOOD) - wood_before, hit.wood_sounds);
  }
}

TEST_F(RaceLoopTest, LandingsCostByTheDistanceFlownAndJumpsCountFromOneMetre) {
  // Both rows cost 0.002 per metre: 0.8 x 0.002 = 0.0016 and 12 x 0.002 = 0.024. Only the second
  // is long enough to add to the jump total.
  const struct {
    float height;
    const char* damage;
    float jump_total;
  } cases[] = {{0.8f, "addCarDamage(0.001600)", 0.0f}, {12.0f, "addCarDamage(0.024000)", 12.0f}};
  prepare();
  race_state.state_code = RACE_RUNNING;
  for (const auto& landing : cases) {
    SCOPED_TRACE(landing.height);
    host->calls.clear();
    car()->jump_total = 0;
    car()->airborne = 1;
    // While the car is in the air this field holds the take-off point, so raising it above the
    // chassis sets the distance flown.
    car()->placement_position = chassis()->world_transform.origin + Vector3{0, 0, landing.height};
    // An airborne car with wheels on the ground is what makes the next call see a landing.
    car()->vehicle->wheels_in_contact = 4;
    const uint32_t crashes = starts(SOUND_CRASH);
    race_jumps_and_landings(0);
    EXPECT_EQ(car()->airborne, 0);
    ASSERT_EQ(host->count("addCarDamage"), 1);
    EXPECT_EQ(host->calls.back(), landing.damage);
    EXPECT_NEAR(car()->jump_total, landing.jump_total, 1e-4);
    EXPECT_EQ(starts(SOUND_CRASH), crashes + 1);
  }
}

TEST_F(RaceLoopTest, ACarLosingItsWheelsTakesOffFromWhereItIs) {
  prepare();
  // The reverse change: on the ground by its flag but with no wheel touching, so the call must
  // start a jump and store the take-off point.
  car()->airborne = 0;
  car()->vehicle->wheels_in_contact = 0;
  race_jumps_and_landings(0);
  EXPECT_EQ(car()->airborne, 1);
  EXPECT_EQ(car()->placement_position.z, chassis()->world_transform.origin.z);
}

TEST_F(RaceLoopTest, ACarOnItsRoofGetsThreeTimesTheFriction) {
  prepare();
  CollisionObject* ground = race_state.ground_plane;
  // A copy of the whole pose, restored at the end because the loop overwrites the rotation of the
  // real chassis.
  const Transform upright = chassis()->world_transform;
  const struct {
    const char* name;
    Matrix3x3 basis;
    bool rolled;
  } cases[] = {
      {"upright", upright.basis, false},
      {"on its roof", phys_quaternion_to_basis(phys_quaternion_from_axis_angle(Vector3{1, 0, 0}, 3.1415927f)),
       true},
  };
  for (const auto& pose : cases) {
    SCOPED_TRACE(pose.name);
    chassis()->world_transform.basis = pose.basis;
    CollisionObjectRef ground_ref{nullptr, ground->collision_shape, ground, &ground->world_transform, -1, -1};
    CollisionObjectRef car_ref{
        nullptr, chassis()->collision_shape, chassis(), &chassis()->world_transform, -1, -1};
    ManifoldPoint point;
    point.distance = -0.01f;
    point.combined_friction = 0.25f;
    race_contact_added(point, &ground_ref, -1, -1, &car_ref, -1, -1);
    // On its roof the car gets a friction worked out anew from both bodies, which replaces the
    // 0.25 set above; upright, that value must come through unchanged.
    EXPECT_FLOAT_EQ(point.combined_friction,
                    pose.rolled ? ground->friction * 3 * chassis()->friction : 0.25f);
  }
  chassis()->world_transform = upright;
}

TEST_F(RaceLoopTest, GearChangesSoundWhileTheCarMovesButNotWhilePinnedAgainstAWall) {
  // A straight road with a barn across it a few metres ahead of the start; gas held.
  Json source = test_read_fixture_json("track/minimal_track.json");
  // The road runs along y 200 from x 100 to 380, and the barn of the second case stands across it
  // at x 130.
  source["roads"][0]["points"] = Json::parse("[[100, 200], [380, 200]]");
  const struct {
    const char* name;
    Json scenery;
    bool moves;
  } cases[] = {
      {"free road", Json::array(), true},
      {"barn ahead", Json::parse(R"([["barn", 130, 200, 90]])"), false},
  };
  host->controller_connected = true;
  host->button_a = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Does nothing in the first round, when no track is loaded; later it clears the track of the
    // case before.
    race_unload_track();
    host->calls.clear();
    source["scenery"] = c.scenery;
    ASSERT_TRUE(RacePrepareTest::prepare(track_source_to_document(source)));
    race_start();
    // 180 steps of countdown, then 240 steps or four seconds of driving, so that the car is
    // already up against the barn when the measuring starts.
    for (int step = 0; step < 180 + 240; ++step) race_step(kRaceStep);
    ASSERT_EQ(race_state.state_code, RACE_RUNNING);
    const Vector3 from = chassis()->world_transform.origin;
    // Taken after the run-up, so gear changes on the way to the barn do not count.
    const uint32_t shifts = starts(SOUND_SHIFT) + starts(SOUND_SHIFT_DOWN);
    // Long enough for the gearbox's lock to run out, so that it would hunt between 0 and 1.
    for (int step = 0; step < 1500; ++step) race_step(kRaceStep);
    const float travelled = phys_length(chassis()->world_transform.origin - from);
    const uint32_t heard = starts(SOUND_SHIFT) + starts(SOUND_SHIFT_DOWN) - shifts;
    if (c.moves) {
      EXPECT_GT(travelled, 50.0f);
      EXPECT_GT(heard, 0u) << "shifting up";
    } else {
      EXPECT_LT(travelled, 1.0f) << "the barn holds the car";
      // Rules out a dead engine as the reason for the silence.
      EXPECT_GT(car()->dynamics.gearbox.rpm, 1050.0f) << "the engine runs";
      EXPECT_EQ(heard, 0u);
    }
  }
}

// ---- Checkpoints, finish and the result ----

TEST_F(RaceLoopTest, CheckpointsCountOnlyInOrderAndSkipsAreLogged) {
  prepare();
  race_state.state_code = RACE_RUNNING;
  race_state.race_time = 10.0;
  LogCapture log;
  // Gate 1 is touched while gate 0 is still due, so no time is stored and the skip is logged.
  race_car_contacts[0].touched_gates.insert(1);
  race_gate_pass(0);
  EXPECT_EQ(car()->checkpoint_times.size, 0u);
  EXPECT_TRUE(log.contains("checkpoint 1 byl preskocen! (ocekavam prujezd 0)"));
  // Gate 1 is still in the set from before, so once gate 0 joins it a single call passes both in
  // order, each at 10 s = 1000 hundredths.
  race_car_contacts[0].touched_gates.insert(0);
  race_gate_pass(0);
  ASSERT_EQ(car()->checkpoint_times.size, 2u);
  EXPECT_EQ(car()->checkpoint_times[0], 1000);
  // The finish counts as one more split after the last checkpoint.
  const uint32_t of = race_state.roads[0]->checkpoints.size + 1;
  EXPECT_EQ(host->calls, (std::vector<std::string>{"showSplit(1000,0,0," + std::to_string(of) + ")",
                                                   "showSplit(1000,0,1," + std::to_string(of) + ")"}));
  EXPECT_EQ(starts(SOUND_CHECKPOINT), 2u);
}

TEST_F(RaceLoopTest, AFinishTimeThatEqualsAForbiddenTimeMovesEarlier) {
  // The forbidden times are gone through once, in their order. With 5123 first the time drops to
  // 5122 and then to 5121; with 5122 first that entry does not match yet, and 5123 lowers the time
  // only to 5122.
  const struct {
    Json invalid;
    int32_t finish;
  } cases[] = {{Json::array({5123, 5122}), 5121}, {Json::array({5122, 5123}), 5122}, {nullptr, 5123}};
  prepare();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.invalid.dump());
    race_reset();
    // Cleared after the reset, which itself calls the host.
    host->calls.clear();
    host->invalid_race_times = row.invalid;
    race_state.state_code = RACE_RUNNING;
    race_state.race_time = 51.235;
    // A time for each checkpoint makes the finish a valid one, which the snapshot below depends
    // on.
    for (uint32_t i = 0; i < race_state.roads[0]->checkpoints.size; ++i)
      car()->checkpoint_times.append(100 * i);
    car()->finish_flag = 1;
    // At 40 km/h the car is still coasting, so the state stops at finished and does not go on to
    // reported.
    car()->dynamics.speed = 40 / kKmhPerStepSpeed;
    race_gate_pass(0);
    EXPECT_EQ(car()->finish_time, row.finish);
    EXPECT_EQ(race_state.state_code, RACE_FINISHED);
    EXPECT_EQ(host->count("saveSnapshot"), 1);
  }
}

TEST_F(RaceLoopTest, AFinishedCarCoastsUntilSlowAndReportsOnceMissedCheckpointsMakeItInvalid) {
  prepare();
  race_state.state_code = RACE_RUNNING;
  race_state.race_time = 30.0;
  car()->checkpoint_times.append(1000);  // one of the track's checkpoints missed
  car()->finish_flag = 1;
  car()->dynamics.speed = 40 / kKmhPerStepSpeed;
  LogCapture log;
  race_gate_pass(0);
  EXPECT_EQ(race_state.state_code, RACE_FINISHED);
  EXPECT_EQ(car()->finish_time, 3000);
  // One time recorded and one missed: the track has two checkpoints.
  EXPECT_TRUE(log.contains("minul 1 checkpointu!"));
  EXPECT_EQ(host->count("saveSnapshot"), 0);
  // The line is crossed once; the later calls deal only with the coasting car. At 40 km/h it is
  // not done yet, while 2 km/h is slow enough to stop it.
  car()->finish_flag = 0;
  race_gate_pass(0);
  EXPECT_EQ(host->count("raceFinished"), 0);
  car()->dynamics.speed = 2 / kKmhPerStepSpeed;
  race_gate_pass(0);
  race_gate_pass(0);
  EXPECT_EQ(race_state.state_code, RACE_REPORTED);
  EXPECT_EQ(car()->dynamics.speed, 0.0f);
  race_send_report();
  // A second call must not report again, although the state is still the reported one.
  race_send_report();
  ASSERT_EQ(host->count("raceFinished"), 1);
  // rfind from position 0 tests for a prefix. The arguments after the checkpoint times are left
  // open here, apart from the last, read below as the character before the closing bracket.
  EXPECT_EQ(host->calls.back().rfind("raceFinished(3000,[1000],", 0), 0u) << host->calls.back();
  EXPECT_EQ(host->calls.back().back(), ')');
  EXPECT_EQ(host->calls.back()[host->calls.back().size() - 2], '0');  // valid 0
}

TEST_F(RaceLoopTest, TheStepThatEndsTheCoastingLeavesTheReportToTheEndOfItsFrame) {
  prepare();
  race_start();
  race_state.state_code = RACE_FINISHED;
  car()->finish_time = 3000;
  for (int step = 0; step < 3; ++step) car()->replay_samples.append(ReplaySample{});
  // A bare step ends the coasting but sends nothing; the report goes out from race_step, after the
  // steps of its frame.
  race_fixed_step();
  EXPECT_EQ(race_state.state_code, RACE_REPORTED);
  EXPECT_EQ(host->count("raceFinished"), 0);
  race_step(0.05);  // three more steps, then the report
  ASSERT_EQ(host->count("raceFinished"), 1);
  EXPECT_EQ(host->calls.back().rfind("raceFinished(3000,[],", 0), 0u) << host->calls.back();
  race_step(0.05);
  EXPECT_EQ(host->count("raceFinished"), 1);
}

TEST_F(RaceLoopTest, ReplaySamplesComeEveryTwentyStepsAndStopAtWhatARecordHolds) {
  prepare();
  race_state.state_code = RACE_RUNNING;
  // Samples fall due in rounds 0, 20, 40 and 60, so 61 rounds give four; 60 would give three.
  for (int step = 0; step < 61; ++step) {
    race_record_replay_samples();
    race_count_down_replay();
  }
  EXPECT_EQ(car()->replay_samples.size, 4u);
  while (car()->replay_samples.size < 65535) car()->replay_samples.append(car()->replay_samples[0]);
  // Makes a sample due at once, so that only the full list can hold it back. 65535 is the largest
  // count that fits in 16 bits.
  race_state.replay_countdown = 0;
  race_record_replay_samples();
  EXPECT_EQ(car()->replay_samples.size, 65535u);
}

TEST_F(RaceLoopTest, TheTimeHandedOnIsTheSinglePrecisionTimeInHundredthsTruncated) {
  // 51.235 s is 5123.5 hundredths, and the half is cut off, not rounded up.
  EXPECT_EQ(race_time_hundredths(51.235), 5123);
  EXPECT_EQ(race_time_hundredths(0.0), 0);
  EXPECT_EQ(race_time_hundredths(kRaceStep * 60), 100);
}

// ---- Starts and restarts ----

TEST_F(RaceLoopTest, ARestartFromCheckpointPlacesThePassedCarElseAsksTheScreen) {
  prepare();
  race_start();
  // The countdown's 180 steps and five of the race, so no checkpoint has been passed yet.
  for (int step = 0; step < 185; ++step) race_fixed_step();
  host->calls.clear();
  // With no checkpoint to return to, the host's rule decides: 0 leaves the race running, 1 sends
  // it back to the countdown.
  host->restart_rule = 0;
  race_restart_from_checkpoint(0);
  EXPECT_EQ(host->count("raceRestarted"), 1);
  EXPECT_EQ(race_state.state_code, RACE_RUNNING);
  host->restart_rule = 1;
  race_restart_from_checkpoint(0);
  EXPECT_EQ(race_state.state_code, RACE_COUNTDOWN);
  EXPECT_EQ(race_state.huds[0]->root->y, 0.0f);  // shown in place, no slide
  // Counted over both restarts, as the calls have not been cleared between them.
  EXPECT_EQ(host->count("applyCarDamage"), 1);
  // One stored time means that the first checkpoint was passed, so the car is placed there and the
  // host hears of no restart.
  car()->checkpoint_times.append(500);
  host->calls.clear();
  race_restart_from_checkpoint(0);
  EXPECT_EQ(host->count("raceRestarted"), 0);
  EXPECT_EQ(car()->last_placement, race_state.roads[0]->checkpoints[0]);
}

TEST_F(RaceLoopTest, TheControlTypeReachesControlsAndCarAndTiltStartsTheTiltReadings) {
  prepare();
  // Steering by angle and reading the tilt are separate: types 2 and 4 both steer by angle, but
  // only 2 starts the readings. Each change ends the tilt control once, even if it was not on.
  const struct {
    int32_t type;
    bool tilt_steering;
    int tilt_starts;
  } cases[] = {{0, false, 0}, {2, true, 1}, {4, true, 0}, {3, false, 0}};
  for (const auto& row : cases) {
    host->calls.clear();
    host->control_type = row.type;
    race_apply_control_type();
    EXPECT_EQ(race_state.controls[0]->control_type, row.type);
    EXPECT_EQ(car()->dynamics.tilt_steering, row.tilt_steering) << row.type;
    EXPECT_EQ(host->count("endTiltControl"), 1);
    EXPECT_EQ(host->count("startTiltControl"), row.tilt_starts);
  }
}

}  // namespace
