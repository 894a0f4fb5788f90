// The fleet's cars as a player sees them: every body close up from three sides by day, drawn by the
// race's car drawing with its paint, glass, lamps and wheels (pictures "<name>_body.png" in the
// test pictures folder), and the player's car in a race frame at dusk and at night with its lamps lit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/td_fleet.h"
#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/mesh/mesh.h"
#include "common/model/mat4.h"
#include "common/model/scenery_object.h"
#include "common/race/race_state.h"
#include "common/race_car/car_draw.h"
#include "common/race_car/chase_camera.h"
#include "common/race_car/race_car.h"
#include "common/race_view/race_render.h"
#include "common/resources/daytime_config.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/texture/texture_cache.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bundle_files.h"
#include "tests/support/camera_frame.h"
#include "tests/support/fleet_cars.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/race_prepare_fixture.h"
#include "tests/support/test_pictures.h"
#include "tools/car_content/car_paints.h"

namespace {

constexpr int kViewWidth = 480, kViewHeight = 300;

struct Rgb {
  int r, g, b;
  int brightness() const { return (r + g + b) / 3; }
  int chroma() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// One view's pixels (top row first) and the camera that made it.
struct View {
  std::vector<uint8_t> rgba;
  float view_projection[16];
  int width = kViewWidth, height = kViewHeight;

  Rgb at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // The pixel showing the point, offset by (dx, dy) pixels.
  Rgb at_point(float x, float y, float z, int dx = 0, int dy = 0) const {
    const float* m = view_projection;
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12], cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    return at(static_cast<int>((cx / cw + 1) * 0.5f * width) + dx,
              static_cast<int>((1 - cy / cw) * 0.5f * height) + dy);
  }
};

// Whether a lit pixel shows a paint colour: a strong colour keeps its leading channel, white stays
// bright, black stays dark.
bool shows_paint(const Rgb& pixel, const Rgb& paint) {
  if (paint.chroma() > 90) {
    auto leading = [](const Rgb& c) { return c.r >= c.g && c.r >= c.b ? 0 : c.g >= c.b ? 1 : 2; };
    return leading(pixel) == leading(paint) && pixel.chroma() > 40;
  }
  if (paint.brightness() > 200) return pixel.brightness() > 150 && pixel.chroma() < 60;
  if (paint.brightness() < 60) return pixel.brightness() < 80;
  return pixel.chroma() < 50;
}

class CarLookTest : public RacePrepareTest {
 protected:
  void SetUp() override { test_gfx_prepare(); }
};

// A car of the fleet standing at the origin as the race poses its parts at rest.
struct StandingCar {
  CarPart parts[CAR_PART_COUNT] = {};
  Json model;
  float front[2], rear[2], radius = 0, tyre_half_width = 0;

  StandingCar(const std::string& key, const std::string& paint) {
    model = TDFleet::fleet().car(key)["model"];
    const GLuint texture =
        texture_get(model["paint"][paint]["texture"].get<std::string>().c_str(), true, false)->texture;
    auto mesh = [&](const char* part) {
      return res_get_mesh(model[part]["mesh"].get<std::string>().c_str(), true);
    };
    const float still[4] = {0, 0, 0, 1};
    const float turned[4] = {0, 0, 1, -4.371139e-8f};  // the left wheels face outward too
    Mesh* meshes[3] = {mesh("body"), mesh("windows"), mesh("brakes")};
    const float reflections[3][2] = {{0.9f, 0.1f}, {0.3f, 0.7f}, {0.8f, 0.2f}};
    for (int i = 0; i < 3; ++i) {
      parts[i].mesh = meshes[i];
      parts[i].texture = texture;
      std::copy_n(reflections[i], 2, parts[i].reflection);
      model_pose_matrix(parts[i].model_matrix, parts[i].position, still);
    }
    const Json& d = model["dimensions"];
    front[0] = d["front_wheel"][0];
    front[1] = d["front_wheel"][1];
    rear[0] = d["rear_wheel"][0];
    rear[1] = d["rear_wheel"][1];
    Mesh* wheel = mesh("wheel");
    radius = wheel->z_max;
    tyre_half_width = wheel->bounds_2d[2];
    const struct {
      int part;
      float x, y;
      bool left;
    } wheels[4] = {{CAR_PART_WHEEL_FRONT_LEFT, -front[0], front[1], true},
                   {CAR_PART_WHEEL_FRONT_RIGHT, front[0], front[1], false},
                   {CAR_PART_WHEEL_REAR_LEFT, -rear[0], rear[1], true},
                   {CAR_PART_WHEEL_REAR_RIGHT, rear[0], rear[1], false}};
    for (const auto& w : wheels) {
      CarPart& part = parts[w.part];
      part.mesh = wheel;
      part.texture = texture;
      part.position[0] = w.x;
      part.position[1] = w.y;
      part.position[2] = radius;
      model_pose_matrix(part.model_matrix, part.position, w.left ? turned : still);
    }
  }

  void draw(GLuint lights) const {
    car_draw_body(parts[CAR_PART_BODY], parts[CAR_PART_WINDOWS], parts[CAR_PART_BRAKE_LIGHTS], lights, 1.0f);
    for (int i = CAR_PART_WHEEL_FRONT_LEFT; i <= CAR_PART_WHEEL_REAR_RIGHT; ++i)
      car_draw_wheel(parts[i], 1.0f);
  }
};

// The car from the eye, on a grey ground, by day.
View draw_view(const StandingCar& car, const float eye[3], const float target[3]) {
  const CameraFrame frame = test_draw_camera_frame(
      {kViewWidth, kViewHeight, 40, 0.5f, 100, {0.55f, 0.62f, 0.68f}}, eye, target, [&] {
        car.draw(texture_get(car.model["brakes"]["off"].get<std::string>().c_str(), true, false)->texture);
      });
  View view;
  std::copy_n(frame.view_projection, 16, view.view_projection);
  view.rgba = frame.rgba;
  return view;
}

// The first car of each body in the catalogue's order, and its default paint's base colour.
std::map<std::string, std::string> first_car_of_each_body() {
  std::map<std::string, std::string> bodies;
  for (const std::string& key : fleet_car_keys())
    bodies.try_emplace(TDFleet::fleet().car(key)["model"]["body"]["mesh"].get<std::string>(), key);
  return bodies;
}

TEST_F(CarLookTest, EveryBodyCloseUpFromThreeSidesByDay) {
  ASSERT_NE(res_set_current_scene("theme1", 1, 1), nullptr);
  gfx_set_sun_direction(res_current_daytime_config().light_vertical_angle, 40);
  const auto bodies = first_car_of_each_body();
  EXPECT_GE(bodies.size(), 5u) << "distinct bodies";
  for (const auto& [body, key] : bodies) {
    SCOPED_TRACE(body + " of " + key);
    const StandingCar car(key, "default");
    const Mesh& shape = *car.parts[CAR_PART_BODY].mesh;
    const float length = shape.bounds_2d[3] - shape.bounds_2d[1];
    const float front_eye[3] = {3.4f, shape.bounds_2d[3] + 2.4f, 1.9f}, side_eye[3] = {6.2f, 0, 1.1f},
                rear_eye[3] = {-3.2f, shape.bounds_2d[1] - 2.6f, 1.8f}, middle[3] = {0, 0, 0.6f};
    const View views[3] = {draw_view(car, front_eye, middle), draw_view(car, side_eye, middle),
                           draw_view(car, rear_eye, middle)};
    // One picture of the three views side by side.
    std::vector<uint8_t> sheet(static_cast<size_t>(kViewWidth) * 3 * kViewHeight * 4);
    for (int v = 0; v < 3; ++v) {
      for (int y = 0; y < kViewHeight; ++y)
        std::copy_n(
            &views[v].rgba[static_cast<size_t>(y) * kViewWidth * 4], kViewWidth * 4,
            &sheet[(static_cast<size_t>(y) * kViewWidth * 3 + static_cast<size_t>(v) * kViewWidth) * 4]);
    }
    const std::string name = body.substr(0, body.find("_body"));
    test_save_picture(name.substr(4) + "_body", sheet.data(), kViewWidth * 3, kViewHeight);

    const View& side = views[1];
    const Rgb background = side.at(2, 2);
    // The flank just under the waist, behind the front arch, shows the paint's own colour.
    int number = 0;
    const PaintLook* look = find_paint_look(key, "default", &number);
    ASSERT_NE(look, nullptr);
    const BodyStyle& style = *find_body_style(name.substr(4));
    const Rgb base{look->base[0], look->base[1], look->base[2]};
    const Rgb flank = side.at_point(style.half_width, car.front[1] - car.radius - 0.25f, style.belt - 0.035f);
    EXPECT_TRUE(shows_paint(flank, base)) << "flank " << flank.r << " " << flank.g << " " << flank.b;
    // Tyres show dark below the arches, their rims lighter than the rubber.
    for (const float* wheel : {car.front, car.rear}) {
      const float face = wheel[0] + car.tyre_half_width, wheel_y = wheel[1];
      const Rgb tyre = side.at_point(face, wheel_y, car.radius * 0.25f);
      int rim = 0;  // the brightest of the rim's spokes
      for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k) * 0.5236f;
        rim = std::max(rim, side.at_point(face, wheel_y + car.radius * 0.4f * std::cos(a),
                                          car.radius * (1 + 0.4f * std::sin(a)))
                                .brightness());
      }
      EXPECT_LT(tyre.brightness(), 70) << "tyre at " << wheel_y;
      EXPECT_GT(rim - tyre.brightness(), 40) << "rim at " << wheel_y;
    }
    // Length to height: a car, not a box.
    int left = kViewWidth, right = 0, top = kViewHeight, bottom = 0;
    for (int y = 0; y < kViewHeight; ++y) {
      for (int x = 0; x < kViewWidth; ++x) {
        const Rgb p = side.at(x, y);
        if (std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) < 12)
          continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    EXPECT_GT(static_cast<float>(right - left), 2.4f * static_cast<float>(bottom - top))
        << "length " << length;
    // Head lamps ahead, tail lamps behind.
    const Json& model = car.model;
    const float z_pos = model["dimensions"]["z_pos"];
    const Json &head = model["front_flare"], &tail = model["rear_flare"];
    const Rgb head_lamp =
        views[0].at_point(head[0], head[1].get<float>() + 0.02f, head[2].get<float>() - z_pos);
    EXPECT_GT(head_lamp.brightness(), 140) << "head lamp";
    const Rgb tail_lamp =
        views[2].at_point(-tail[0].get<float>(), tail[1].get<float>() - 0.02f, tail[2].get<float>() - z_pos);
    EXPECT_GT(tail_lamp.r, tail_lamp.g + 40) << "tail lamp";
  }
  res_release_all_meshes();
}

// The race's own frame behind the player's car at dusk and at night: its tail lamps burn red.
TEST_F(CarLookTest, RaceFrameAtDuskAndNightShowsTheLitTailLamps) {
  constexpr int kWidth = 1280, kHeight = 720;
  const char* names[] = {"", "", "race_car_dusk", "race_car_night"};
  for (int32_t daytime : {2, 3}) {
    SCOPED_TRACE(names[daytime]);
    race_unload_track();
    host->calls.clear();
    host->daytime_code = daytime;
    host->use_car("T1C2");
    ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
    RenderTarget target(kWidth, kHeight, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL,
                        gl_context_drawable(test_gl_context()));
    target.bind();
    gfx_set_viewport(kWidth, kHeight, 1);
    RaceCar* car = race_state.cars[0];
    car->camera_height = car->current_position.z;
    // Rolling, not braking (no brake flares); the car's own shadow volume is left out: the lamps are
    // what this frame is about.
    car->dynamics.lamp_state = 1;
    car->shadow_mesh = nullptr;
    race_render();
    View frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.rgba = test_read_frame(kWidth, kHeight);
    Mat4 projection, view;
    race_slot_projection(race_state.scene_projection, 0, projection.m);
    std::copy_n(car->camera.view, 16, view.m);
    std::copy_n(mat4_multiply(projection, view).m, 16, frame.view_projection);
    gfx_unbind_render_target();
    test_save_picture(names[daytime], frame.rgba.data(), kWidth, kHeight);

    // The same frame with the lamps unlit, as by day: the lit tail lamps are the red that goes.
    const GLuint lit_on = car->brake_on_texture, lit_off = car->brake_off_texture;
    car->brake_on_texture = car->brake_off_texture =
        texture_get(host->active_car["model"]["brakes"]["off"].get<std::string>().c_str(), true, false)
            ->texture;
    target.bind();
    race_render();
    const std::vector<uint8_t> unlit = test_read_frame(kWidth, kHeight);
    gfx_unbind_render_target();
    car->brake_on_texture = lit_on;
    car->brake_off_texture = lit_off;
    View dark = frame;
    dark.rgba = unlit;
    auto lamp_red = [](const Rgb& p) { return p.r > 150 && p.r > p.g + 70 && p.r > p.b + 70; };
    for (const Vector3& lamp : {car->flare_right, car->flare_left}) {
      int lit_red = 0, unlit_red = 0;
      for (int dy = -6; dy <= 6; ++dy) {
        for (int dx = -6; dx <= 6; ++dx) {
          lit_red += lamp_red(frame.at_point(lamp.x, lamp.y, lamp.z, dx, dy)) ? 1 : 0;
          unlit_red += lamp_red(dark.at_point(lamp.x, lamp.y, lamp.z, dx, dy)) ? 1 : 0;
        }
      }
      EXPECT_GE(lit_red, 4) << "a tail lamp burns red";
      EXPECT_GT(lit_red, 2 * unlit_red + 8) << "an unlit tail lamp is darker";
    }
  }
}

}  // namespace
