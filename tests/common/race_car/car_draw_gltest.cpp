// The drawn car between two steps, its lamps and flares, and the chase camera's upload to the race's
// programs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/gfx/gfx_state.h"
#include "common/physics/raycast_vehicle.h"
#include "common/race/race_state.h"
#include "common/race_car/car_draw.h"
#include "common/race_car/chase_camera.h"
#include "common/race_car/race_car.h"
#include "common/resources/daytime.h"
#include "common/texture/texture_cache.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/bundle_files.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/race_prepare_fixture.h"

namespace {

class CarDrawTest : public RacePrepareTest {
 protected:
  void SetUp() override { test_gfx_prepare(); }

  // Can be called repeatedly within one test: the previous track is unloaded and the host's call
  // log emptied first. The daytime has to be set before prepare, because the car's lamp textures
  // depend on it.
  RaceCar* prepare_car(int32_t daytime = 1) {
    race_unload_track();
    host->calls.clear();
    host->daytime_code = daytime;
    EXPECT_TRUE(prepare(test_read_bundle_json("default_track.json")));
    return race_state.cars[0];
  }
};

// At the two ends of the interpolation the drawn parts must match the stored samples, so the
// expected values need no blending of their own: alpha 0 is checked against the previous set,
// alpha 1 against the current one.
TEST_F(CarDrawTest, AlphaZeroAndOneDrawThePreviousAndTheCurrentSamples) {
  RaceCar* car = prepare_car();
  car->previous_position = Vector3{10, 20, 1};
  car->current_position = Vector3{12, 21, 1.5f};
  car->previous_rotation = phys_quaternion_from_axis_angle(Vector3{0, 0, 1}, 0.3f);
  car->current_rotation = phys_quaternion_from_axis_angle(Vector3{0, 0, 1}, 0.9f);
  for (int k = 0; k < 4; ++k) {
    car->previous_wheel_positions[k] = Vector3{10.0f + k, 20, 0.3f};
    car->wheel_positions[k] = Vector3{12.0f + k, 21, 0.3f};
  }
  const float offset = car->vehicle->body_offset;
  for (float alpha : {0.0f, 1.0f}) {
    SCOPED_TRACE(alpha);
    car_interpolate_pose(car, nullptr, alpha);
    const Vector3& sample = alpha == 0 ? car->previous_position : car->current_position;
    const Quaternion& rotation = alpha == 0 ? car->previous_rotation : car->current_rotation;
    const CarPart& body = car->parts[CAR_PART_BODY];
    // Turned about z only, so the body stands body_offset straight above the chassis.
    EXPECT_NEAR(body.position[0], sample.x, 1e-5f);
    EXPECT_NEAR(body.position[1], sample.y, 1e-5f);
    EXPECT_NEAR(body.position[2], sample.z + offset, 1e-5f);
    // The x and y components are zero for a turn about z, so z and w make up the whole dot
    // product. The absolute value accepts q and -q, which are the same rotation.
    EXPECT_NEAR(std::fabs(body.rotation[2] * rotation.z + body.rotation[3] * rotation.w), 1.0f, 1e-5f);
    // Wheel sample 2 (rear right) drives the rear right part.
    const Vector3& wheel = alpha == 0 ? car->previous_wheel_positions[2] : car->wheel_positions[2];
    EXPECT_FLOAT_EQ(car->parts[CAR_PART_WHEEL_REAR_RIGHT].position[0], wheel.x);
    // Compared byte for byte, without a tolerance: windows and brake lights have to use exactly
    // the body's matrix.
    for (int i : {CAR_PART_WINDOWS, CAR_PART_BRAKE_LIGHTS})
      EXPECT_EQ(std::memcmp(car->parts[i].model_matrix, body.model_matrix, sizeof body.model_matrix), 0);
  }
}

// The table pairs a lamp state and a race state with the expected textures, where flare 0 means
// none. State 2 gives the brake texture with the rear flare and state 3 the reverse texture with
// the front flare, but in race states 5 and -1 both fall back to the off texture without a flare.
// At daytime 3 the off and on textures are equal, so only the flare tells states 1 and 2 apart.
TEST_F(CarDrawTest, LampsFollowTheLampStateAndTheDaytime) {
  const GLuint front = texture_get("flare_front.plz", true, false)->texture;
  const GLuint rear = texture_get("flare_rear.plz", true, false)->texture;
  for (int32_t daytime : {1, 3}) {
    SCOPED_TRACE(daytime);
    const RaceCar* car = prepare_car(daytime);
    // At dusk and night the tail lamps glow even without braking.
    if (daytime == 1) {
      EXPECT_NE(car->brake_off_texture, car->brake_on_texture);
    } else {
      EXPECT_EQ(car->brake_off_texture, car->brake_on_texture);
    }
    struct Case {
      int32_t lamp_state, race_state;
      GLuint lights, flare;
    } cases[] = {
        {1, 2, car->brake_off_texture, 0},   {2, 2, car->brake_on_texture, rear},
        {3, 1, car->reverse_texture, front}, {2, 0, car->brake_on_texture, rear},
        {3, 4, car->reverse_texture, front}, {2, 5, car->brake_off_texture, 0},
        {3, -1, car->brake_off_texture, 0},
    };
    for (const Case& c : cases) {
      const CarLamps lamps = car_lamps(*car, c.lamp_state, c.race_state);
      EXPECT_EQ(lamps.lights_texture, c.lights) << c.lamp_state << " in " << c.race_state;
      EXPECT_EQ(lamps.flare_texture, c.flare) << c.lamp_state << " in " << c.race_state;
    }
  }
}

// The expected numbers are exact upload counts for one race_camera_apply call, so a change to the
// set of programs fed in a weather changes this table too. Weather 4 uploads neither matrices nor
// eye positions, yet the projection must still be stored in gfx_state.
TEST_F(CarDrawTest, CameraUploadsToTheProgramsOfTheWeather) {
  const int32_t saved = current_weather;
  ChaseCamera camera{};
  // Indices 0, 5, 10 and 15 are the diagonal, which makes the view an identity matrix.
  for (int i = 0; i < 16; i += 5) camera.view[i] = 1;
  const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -2, 0};
  struct Case {
    int32_t weather;
    size_t view_projections, eyes;
  } cases[] = {{1, 14, 1}, {2, 15, 13}, {3, 15, 13}, {4, 0, 0}};
  for (const Case& c : cases) {
    current_weather = c.weather;
    gl_recorder_start();
    race_camera_apply(&camera, projection);
    gl_recorder_stop();
    EXPECT_EQ(gl_recorder_count(GlCall::UniformMatrix4fv), c.view_projections) << "weather " << c.weather;
    EXPECT_EQ(gl_recorder_count(GlCall::Uniform3fv), c.eyes) << "weather " << c.weather;
    EXPECT_EQ(std::memcmp(gfx_state.projection, projection, sizeof projection), 0) << "the camera is set";
  }
  // current_weather is global and would leak into later tests. The checks above are EXPECTs, which
  // do not return early, so a failed one still reaches this line.
  current_weather = saved;
}

}  // namespace
