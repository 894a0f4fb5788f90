// The effects of a prepared race's player car and the race's minimap: what the track load and the car
// make for the daytime and weather, and the step and drawing points on the real bundle.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/gfx/gfx_state.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_car_effects/car_effects.h"
#include "common/race_car_effects/headlight_beams.h"
#include "common/race_car_effects/rain_effect.h"
#include "common/race_car_effects/skidmarks.h"
#include "common/race_physics/race_world.h"
#include "common/race_view/minimap.h"
#include "common/resources/daytime_config.h"
#include "tests/support/bundle_files.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/race_prepare_fixture.h"

namespace {

// 56 degrees of vertical view from 1 to 150 m at 16:9.
void race_projection(float out[16]) {
  const float f = 1.8807265f;
  // Column-major, as OpenGL takes it: f is 1 / tan(28 degrees), the depth terms are -(150 + 1) /
  // (150 - 1) = -1.0134 and -2 * 150 / (150 - 1) = -2.0134, and the -1 at index 11 puts -z into w.
  const float m[16] = {f * 9 / 16, 0, 0, 0, 0, f, 0, 0, 0, 0, -1.0134228f, -1, 0, 0, -2.0134227f, 0};
  std::memcpy(out, m, sizeof m);
}

class CarEffectsTest : public RacePrepareTest {
 protected:
  // Unloads the track first, so a test can call this again with other codes; the codes have to be
  // on the host before prepare runs.
  void prepare_race(int32_t daytime, int32_t weather) {
    race_unload_track();
    host->calls.clear();
    host->daytime_code = daytime;
    host->weather_code = weather;
    ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  }
  static void settle(int steps) {
    for (int i = 0; i < steps; ++i) {
      // Gravity is put in by hand before each step and the sum is zeroed after it, so every step
      // starts from gravity alone.
      for (RigidBody* body : phys_world->bodies) body->total_force += body->gravity_force;
      phys_world->step_simulation();
      for (RigidBody* body : phys_world->bodies) body->total_force = Vector3{};
    }
  }
};

TEST_F(CarEffectsTest, TheTrackLoadBuildsTheMinimapAndTheCarItsEffects) {
  prepare_race(1, 1);
  ASSERT_NE(race_state.minimap, nullptr);
  EXPECT_NE(race_state.minimap->car_marker.vertex_array, 0u);
  RaceCar* car = race_state.cars[0];
  ASSERT_NE(car->skidmarks, nullptr);
  EXPECT_NE(car->skidmarks->texture, 0u);
  EXPECT_EQ(car->beams->count, 0) << "no beams by day";
  EXPECT_EQ(car->rain, nullptr) << "no rain in clear weather";

  prepare_race(3, 2);
  // The first car went with its track, so the pointer is fetched again.
  car = race_state.cars[0];
  // Compared with the loaded settings, not a fixed number, so the check holds when the bundle's
  // values change.
  EXPECT_EQ(car->beams->count, res_current_light_block().headlights);
  ASSERT_NE(car->rain, nullptr);
  EXPECT_EQ(car->rain->drops.size, static_cast<uint32_t>(res_current_daytime_config().rain.num_drops));
  race_unload_track();
  EXPECT_EQ(race_state.minimap, nullptr);
}

TEST_F(CarEffectsTest, TheRainFallsAroundWhatTheChaseCameraSees) {
  prepare_race(1, 2);
  RaceCar* car = race_state.cars[0];
  float projection[16];
  race_projection(projection);
  car_effects_after_camera(car, projection);
  // Asked only after the camera step, so that the ground and the drops come from the same view.
  const RainGround ground = rain_visible_ground();
  // The camera looks at the car from behind and above, so the car stands on the ground it sees.
  EXPECT_LT(ground.x0, car->pose_position.x);
  EXPECT_GT(ground.x1, car->pose_position.x);
  EXPECT_LT(ground.y0, car->pose_position.y);
  EXPECT_GT(ground.y1, car->pose_position.y);
  for (const RainDrop& drop : car->rain->drops) {
    ASSERT_GE(drop.x, ground.x0);
    ASSERT_LE(drop.x, ground.x1);
    ASSERT_GE(drop.z, 0.0f);
    ASSERT_LE(drop.z, 20.0f);
  }
}

TEST_F(CarEffectsTest, ADriftingCarOnItsWheelsLeavesMarksUnderItsTyres) {
  prepare_race(3, 1);
  RaceCar* car = race_state.cars[0];
  settle(60);
  // All four wheels have to touch the ground, since one in the air would end the drift and leave
  // no marks.
  for (const WheelInfo& wheel : car->vehicle->wheels) ASSERT_TRUE(wheel.in_contact);
  car->contact_flag = 0;
  // The car has not moved in this step, yet a pair is still expected, because the first pair of a
  // drift is placed without any distance.
  car->previous_position = car->current_position;
  car_effects_after_physics(car, 1.0f);
  ASSERT_EQ(car->skidmarks->strips[0].size, 2u);
  const SkidVertex& v = car->skidmarks->strips[0][0];
  const Vector3& p = car->vehicle->wheels[0].contact_point;
  // A vertex sits half a tyre to the side of the contact point, so one wheel width is enough
  // tolerance.
  EXPECT_NEAR(v.position[0], p.x, car->wheel_width);
  EXPECT_NEAR(v.position[2], p.z, 0.01f);
  EXPECT_GT(v.color[3], 0) << "the road surface's colour at full drift";

  // The drawing points run with the race's programs.
  test_gfx_prepare();
  float projection[16];
  race_projection(projection);
  car_effects_after_camera(car, projection);
  car_effects_before_scene(car);
  car_effects_draw_ground(car);
  car_effects_draw_late(car);
  // OpenGL keeps an error flag until it is read, so this one check covers all the drawing calls
  // above.
  EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
