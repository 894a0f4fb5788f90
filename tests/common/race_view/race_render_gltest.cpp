// The drawn race: the default track's start frame at each daytime (sky, ground, the road under the
// car, the car in the lower middle), the headlights' cone at dusk and night, the dust on gravel, the
// two-player halves with their HUDs, the snapshot, a frame without a race, and the scene drawn at the
// software rasteriser's scale under a HUD at the drawable's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/screen_quality.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/mesh/mesh.h"
#include "common/particles/particle_emitter.h"
#include "common/race/ghost_draw.h"
#include "common/race/race_loop.h"
#include "common/race/race_state.h"
#include "common/race/replay.h"
#include "common/race_car/chase_camera.h"
#include "common/race_car/race_car.h"
#include "common/race_car_effects/headlight_beams.h"
#include "common/race_scenery/track_fx.h"
#include "common/race_view/pause_blur.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_render.h"
#include "common/race_view/race_scene_target.h"
#include "common/race_view/race_touch_controls.h"
#include "common/road/road.h"
#include "common/texture/image_file.h"
#include "common/utils/device.h"
#include "platform/device/device_profile.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/bundle_files.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/race_prepare_fixture.h"
#include "tests/support/temp_cache_folder.h"
#include "tools/trackwriter/track_source.h"

namespace {

// A frame read from the bound framebuffer, first row on top.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Frame read_frame(int width = kTestDrawableWidth, int height = kTestDrawableHeight) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  std::vector<uint8_t> rows(static_cast<size_t>(frame.width) * frame.height * 4);
  gl.ReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  frame.rgba.resize(rows.size());
  const size_t stride = static_cast<size_t>(frame.width) * 4;
  for (int y = 0; y < frame.height; ++y)
    std::copy_n(&rows[static_cast<size_t>(frame.height - 1 - y) * stride], stride,
                &frame.rgba[static_cast<size_t>(y) * stride]);
  return frame;
}

void write_png(const Frame& frame, const std::string& name) {
  EXPECT_TRUE(image_write_png(name, frame.rgba.data(), frame.width, frame.height)) << name;
}

int difference(const uint8_t* a, const uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Where two frames differ: the centre of the differing pixels, their count and their bounds.
struct Changes {
  float x = 0, y = 0;
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Changes changes(const Frame& a, const Frame& b) {
  Changes c;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (difference(a.at(x, y), b.at(x, y)) <= 24) continue;
      c.x += static_cast<float>(x);
      c.y += static_cast<float>(y);
      ++c.count;
      c.left = std::min(c.left, x);
      c.right = std::max(c.right, x);
      c.top = std::min(c.top, y);
      c.bottom = std::max(c.bottom, y);
    }
  }
  if (c.count) {
    c.x /= static_cast<float>(c.count);
    c.y /= static_cast<float>(c.count);
  }
  return c;
}

// How many separate pieces (4-connected, of 20 pixels or more) the pixels that differ between two
// frames make.
int ink_pieces(const Frame& a, const Frame& b) {
  std::vector<uint8_t> seen(static_cast<size_t>(a.width) * a.height, 0);
  const auto differs = [&](int x, int y) { return difference(a.at(x, y), b.at(x, y)) > 24; };
  int pieces = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (seen[static_cast<size_t>(y) * a.width + x] || !differs(x, y)) continue;
      int size = 0;
      std::vector<std::pair<int, int>> open = {{x, y}};
      seen[static_cast<size_t>(y) * a.width + x] = 1;
      while (!open.empty()) {
        const auto [px, py] = open.back();
        open.pop_back();
        ++size;
        for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
          const int nx = px + dx, ny = py + dy;
          if (nx < 0 || ny < 0 || nx >= a.width || ny >= a.height) continue;
          uint8_t& mark = seen[static_cast<size_t>(ny) * a.width + nx];
          if (mark || !differs(nx, ny)) continue;
          mark = 1;
          open.push_back({nx, ny});
        }
      }
      pieces += size >= 20;
    }
  }
  return pieces;
}

// Hides the car's meshes (the cache shares them) and its shadow while it lives.
class HiddenCar {
 public:
  explicit HiddenCar(RaceCar* car) : car_(car), shadow_(car->shadow_mesh) {
    for (CarPart& part : car->parts) {
      counts_.push_back(part.mesh->index_count);
      meshes_.push_back(part.mesh);
    }
    for (Mesh* mesh : meshes_) mesh->index_count = 0;
    car->shadow_mesh = nullptr;
  }
  ~HiddenCar() {
    for (size_t i = 0; i < meshes_.size(); ++i) meshes_[i]->index_count = counts_[i];
    car_->shadow_mesh = shadow_;
  }

 private:
  RaceCar* car_;
  Mesh* shadow_;
  std::vector<Mesh*> meshes_;
  std::vector<int32_t> counts_;
};

class RaceSceneTest : public RacePrepareTest {
 protected:
  // The game's default device, a late phone, whose chase camera looks over the car.
  void SetUp() override {
    test_gfx_prepare();
    saved_phone_ = isPhoneLate;
    isPhoneLate = 1;
  }
  void TearDown() override {
    RacePrepareTest::TearDown();
    isPhoneLate = saved_phone_;
  }

  void prepare_default(int32_t daytime, int32_t race_type = 1) {
    race_unload_track();
    host->calls.clear();
    host->daytime_code = daytime;
    host->race_type = race_type;
    ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  }

  uint8_t saved_phone_ = 0;

  // Frames of one race differ only by what a test changes: the chase cameras' slowly following
  // height is held at the cars' height.
  static Frame render(int width = kTestDrawableWidth, int height = kTestDrawableHeight) {
    for (RaceCar* car : race_state.cars)
      if (car) car->camera_height = car->current_position.z;
    // As the race's GL view shows its frame: opaque, made so where the race did not draw it so.
    if (!race_render()) gfx_make_opaque();
    return read_frame(width, height);
  }
};

TEST_F(RaceSceneTest, StartFrameShowsSkyGroundRoadAndTheCarInTheLowerMiddle) {
  const char* names[] = {"day", "dusk", "night"};
  for (int32_t daytime = 1; daytime <= 3; ++daytime) {
    SCOPED_TRACE(names[daytime - 1]);
    prepare_default(daytime);
    const Frame frame = render();
    write_png(frame, std::string("race_start_") + names[daytime - 1] + ".png");

    Frame no_car;
    {
      HiddenCar hidden(race_state.cars[0]);
      no_car = render();
    }
    const Changes car = changes(frame, no_car);
    EXPECT_GT(car.count, 100) << "the car covers part of the frame";
    EXPECT_NEAR(car.x, frame.width * 0.5f, frame.width * 0.1f) << "in the middle";
    EXPECT_GT(car.y, frame.height * 0.5f) << "in the lower half";

    // Under the car the road covers the ground; the frame's bottom corners show ground, not sky.
    Frame ground_only;
    {
      HiddenCar hidden(race_state.cars[0]);
      TrackFx* roads = race_state.track_fx;
      race_state.track_fx = nullptr;
      ground_only = render();
      race_state.track_fx = roads;
    }
    const int under_y = std::min(frame.height - 1, static_cast<int>(car.y) + 12);
    EXPECT_GT(difference(no_car.at(static_cast<int>(car.x), under_y),
                         ground_only.at(static_cast<int>(car.x), under_y)),
              24)
        << "road under the car";
    float sky[3];
    race_sky_color(sky);
    const uint8_t sky_rgb[3] = {static_cast<uint8_t>(std::lround(sky[0] * 255)),
                                static_cast<uint8_t>(std::lround(sky[1] * 255)),
                                static_cast<uint8_t>(std::lround(sky[2] * 255))};
    EXPECT_GT(difference(frame.at(2, frame.height - 2), sky_rgb), 24) << "ground";

    // The chase camera looks down on the car, which keeps the horizon out of the frame; looking
    // level, the upper half shows the sky beyond the far plane.
    ChaseCamera& camera = race_state.cars[0]->camera;
    camera.target_height = camera.height + camera.eye_raise;
    const Frame level = render();
    write_png(level, std::string("race_start_") + names[daytime - 1] + "_level.png");
    EXPECT_LE(difference(level.at(level.width / 2, 1), sky_rgb), 3) << "sky";
  }
}

TEST_F(RaceSceneTest, TheFirstFrameAfterTheStartDrawsTheHudWhereItsLayoutPutsIt) {
  // A screen of a phone's size in points, with the gas button of the classic scheme low on the right
  // (stored, as phones store layouts, in the device's pixels).
  constexpr int kWidth = 640, kHeight = 360;
  RenderTarget screen(kWidth, kHeight, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL,
                      gfx_bound_drawable());
  screen.bind();
  const float device_scale = device_profile_current().scale;
  host->control_settings = {{"accelerator_x", 520 * device_scale}, {"accelerator_y", 240 * device_scale}};
  prepare_default(1);
  race_start();
  const Frame first = render(kWidth, kHeight);
  write_png(first, "race_first_frame.png");
  RaceHud* hud = race_state.huds[0];
  // Each node's own pixels: the frame with it shown against the frame without it.
  auto where = [&](HudNode* node) {
    node->hidden = 1;
    const Changes c = changes(first, render(kWidth, kHeight));
    node->hidden = 0;
    return c;
  };
  const Changes digit = where(hud->countdown_digits[2].get());
  EXPECT_GT(digit.count, 1000) << "the countdown's 3";
  // The classic scheme's sprites: right, left, brake and gas, each up then pressed.
  const Changes gas = where(race_state.controls[0]->layouts[LAYOUT_CLASSIC]->sprites[6].get());
  EXPECT_GT(gas.count, 500) << "the gas button";
  EXPECT_NEAR(gas.left, 520, 4) << "where the layout puts it";
  EXPECT_NEAR(gas.top, 240, 4) << "where the layout puts it";
  // Time that runs no step moves nothing the first frame drew.
  race_step(kRaceStep / 2);
  EXPECT_EQ(changes(first, render(kWidth, kHeight)).count, 0);
  // Each digit a finished numeral: one piece (no gaps between strokes) with a dark outline round its
  // light face, its ink centred where the HUD puts the countdown.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "the digit " << i + 1);
    for (int k = 0; k < 3; ++k) hud->countdown_digits[k]->hidden = k != i;
    const Frame shown = render(kWidth, kHeight);
    hud->countdown_digits[i]->hidden = 1;
    const Frame bare = render(kWidth, kHeight);
    const Changes ink = changes(shown, bare);
    EXPECT_GT(ink.count, 1000);
    EXPECT_NEAR((ink.left + ink.right) * 0.5f, kWidth * 0.5f, kWidth * 0.01f) << "in the middle";
    EXPECT_NEAR((ink.top + ink.bottom) * 0.5f, kHeight * 0.5f, kHeight * 0.02f) << "in the middle";
    EXPECT_EQ(ink_pieces(shown, bare), 1);
    int light = 0, dark = 0;
    for (int y = ink.top; y <= ink.bottom; ++y) {
      for (int x = ink.left; x <= ink.right; ++x) {
        if (difference(shown.at(x, y), bare.at(x, y)) <= 24) continue;
        const uint8_t* p = shown.at(x, y);
        light += p[0] > 180 && p[1] > 180 && p[2] > 180;
        dark += p[0] < 60 && p[1] < 60 && p[2] < 60;
      }
    }
    EXPECT_GT(light, ink.count / 3) << "its light face";
    EXPECT_GT(dark, ink.count / 10) << "its dark outline";
  }
  gfx_unbind_render_target();
}

// The scene drawn at a scale below 1 while it lives.
class SceneScale {
 public:
  explicit SceneScale(float scale) { race_set_scene_scale(scale); }
  ~SceneScale() { race_set_scene_scale(1); }
  SceneScale(const SceneScale&) = delete;
  SceneScale& operator=(const SceneScale&) = delete;
};

// How many 12 x 12 blocks of two frames differ in their mean colour by more than 24 (summed over the
// channels): what a player sees differ, blind to the softening of edges by a scaled-up scene.
int differing_blocks(const Frame& a, const Frame& b) {
  constexpr int kBlock = 12;
  int count = 0;
  for (int by = 0; by + kBlock <= a.height; by += kBlock) {
    for (int bx = 0; bx + kBlock <= a.width; bx += kBlock) {
      int sum = 0;
      for (int k = 0; k < 3; ++k) {
        int mean_a = 0, mean_b = 0;
        for (int y = by; y < by + kBlock; ++y) {
          for (int x = bx; x < bx + kBlock; ++x) {
            mean_a += a.at(x, y)[k];
            mean_b += b.at(x, y)[k];
          }
        }
        sum += std::abs(mean_a - mean_b) / (kBlock * kBlock);
      }
      count += sum > 24;
    }
  }
  return count;
}

// The frame softened as a scene drawn at half its pixels would be: each 2 x 2 square's mean, spread
// back over the square.
Frame halved(const Frame& frame) {
  Frame soft = frame;
  for (int y = 0; y + 1 < frame.height; y += 2) {
    for (int x = 0; x + 1 < frame.width; x += 2) {
      for (int k = 0; k < 3; ++k) {
        const int mean = (frame.at(x, y)[k] + frame.at(x + 1, y)[k] + frame.at(x, y + 1)[k] +
                          frame.at(x + 1, y + 1)[k] + 2) /
                         4;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            soft.rgba[(static_cast<size_t>(y + dy) * frame.width + x + dx) * 4 + k] =
                static_cast<uint8_t>(mean);
      }
    }
  }
  return soft;
}

TEST_F(RaceSceneTest, AtTheSoftwareSceneScaleThePictureIsTheFullOneScaledUpUnderAnEquallySharpHud) {
  constexpr int kWidth = 640, kHeight = 360;
  RenderTarget screen(kWidth, kHeight, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL,
                      gfx_bound_drawable());
  screen.bind();
  prepare_default(1);
  race_start();
  // The countdown's 3 over the scene, kept for the HUD's own pixels; the scenes compared without it.
  const Frame full_digit = render(kWidth, kHeight);
  HudNode* digit = race_state.huds[0]->countdown_digits[2].get();
  digit->hidden = 1;
  const Frame full = render(kWidth, kHeight);

  // What a player would see wrong: no car, no road, only the sky.
  Frame no_car, no_road, sky_only = full;
  {
    HiddenCar hidden(race_state.cars[0]);
    no_car = render(kWidth, kHeight);
  }
  TrackFx* roads = race_state.track_fx;
  race_state.track_fx = nullptr;
  no_road = render(kWidth, kHeight);
  race_state.track_fx = roads;
  float sky[3];
  race_sky_color(sky);
  for (size_t i = 0; i < sky_only.rgba.size(); i += 4)
    for (int k = 0; k < 3; ++k) sky_only.rgba[i + k] = static_cast<uint8_t>(std::lround(sky[k] * 255));

  Frame scaled, scaled_digit;
  {
    SceneScale scale(kSoftwareSceneScale);
    scaled = render(kWidth, kHeight);
    digit->hidden = 0;
    scaled_digit = render(kWidth, kHeight);
  }
  write_png(full_digit, "race_scene_full_scale.png");
  write_png(scaled_digit, "race_scene_scaled.png");
  EXPECT_EQ(race_scene_scale(), 1.0f);

  EXPECT_GT(changes(full, scaled).count, kWidth * kHeight / 20) << "drawn at fewer pixels";
  const int scaled_blocks = differing_blocks(full, scaled);
  const int car_blocks = differing_blocks(full, no_car);
  const int blocks = (kWidth / 12) * (kHeight / 12);
  EXPECT_LE(scaled_blocks, 2) << "the same picture, only softer";
  EXPECT_GE(car_blocks, 6) << "the car";
  EXPECT_GT(differing_blocks(full, no_road), 4 * car_blocks) << "the road";
  EXPECT_GT(differing_blocks(full, sky_only), blocks / 2) << "the ground";

  // The digit keeps the drawable's pixels: its light face and dark outline show as in the full
  // frame, which they would not drawn at the scene's scale.
  const auto matching_ink = [&](const Frame& frame) {
    int ink = 0, same = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = full_digit.at(x, y);
        const bool opaque = std::min({p[0], p[1], p[2]}) > 180 || std::max({p[0], p[1], p[2]}) < 60;
        if (!opaque || difference(p, full.at(x, y)) <= 24) continue;
        ++ink;
        same += difference(p, frame.at(x, y)) <= 24;
      }
    }
    EXPECT_GT(ink, 1000);
    return static_cast<double>(same) / std::max(ink, 1);
  };
  EXPECT_GT(matching_ink(scaled_digit), 0.96);
  EXPECT_LT(matching_ink(halved(full_digit)), 0.93) << "a softened digit would be seen";
  gfx_unbind_render_target();
}

// Per row of two frames: where the pixels differ, as the first and last differing column.
struct RowSpan {
  int first = -1, last = -1;
  int width() const { return first < 0 ? 0 : last - first + 1; }
};
std::vector<RowSpan> differing_rows(const Frame& a, const Frame& b) {
  std::vector<RowSpan> rows(static_cast<size_t>(a.height));
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (difference(a.at(x, y), b.at(x, y)) <= 24) continue;
      RowSpan& row = rows[static_cast<size_t>(y)];
      if (row.first < 0) row.first = x;
      row.last = x;
    }
  }
  return rows;
}

TEST_F(RaceSceneTest, AtDuskAndNightTheHeadlightsLightAConeAheadOfTheCarWithNoSeam) {
  const char* names[] = {"dusk", "night"};
  for (int32_t daytime : {2, 3}) {
    SCOPED_TRACE(names[daytime - 2]);
    prepare_default(daytime);
    RaceCar* car = race_state.cars[0];
    ASSERT_GT(car->beams->count, 0);
    const Frame lit = render();
    write_png(lit, std::string("race_beams_") + names[daytime - 2] + ".png");
    const int32_t beams = car->beams->count;
    car->beams->count = 0;
    const Frame unlit = render();
    Frame no_car;
    {
      HiddenCar hidden(car);
      no_car = render();
    }
    car->beams->count = beams;

    // The car's rows on screen, and the rows the beams change.
    int car_top = lit.height;
    for (int y = 0; y < lit.height; ++y) {
      for (int x = 0; x < lit.width && car_top == lit.height; ++x)
        if (difference(unlit.at(x, y), no_car.at(x, y)) > 24) car_top = y;
    }
    ASSERT_LT(car_top, lit.height);
    const std::vector<RowSpan> rows = differing_rows(lit, unlit);
    int lit_rows = 0, widest = 0;
    for (int y = 0; y < car_top; ++y) {
      lit_rows += rows[static_cast<size_t>(y)].width() > 0;
      widest = std::max(widest, rows[static_cast<size_t>(y)].width());
    }
    EXPECT_GT(lit_rows, lit.height / 8) << "the beams light the road ahead";
    // Clearly lit: a good part of the cone shows the ground at twice its brightness in the dark or
    // more (one light pass never reaches twice), its core at three times.
    int cone = 0, doubled = 0, tripled = 0;
    for (int y = 0; y < car_top; ++y) {
      for (int x = 0; x < lit.width; ++x) {
        if (difference(lit.at(x, y), unlit.at(x, y)) <= 24) continue;
        const uint8_t *a = lit.at(x, y), *b = unlit.at(x, y);
        const int on = a[0] + a[1] + a[2], off = b[0] + b[1] + b[2] + 1;
        ++cone;
        doubled += on >= 2 * off;
        tripled += on >= 3 * off;
      }
    }
    EXPECT_GT(doubled, cone / 4) << doubled << " of " << cone;
    EXPECT_GT(tripled, cone / 50) << tripled << " of " << cone;
    // Next to the car the light is narrow: no line across the screen at the car's nose.
    const int near_rows = lit.height / 12;
    for (int y = std::max(0, car_top - near_rows); y < car_top; ++y) {
      SCOPED_TRACE("row " + std::to_string(y));
      EXPECT_LT(rows[static_cast<size_t>(y)].width(), lit.width / 3);
      EXPECT_LT(rows[static_cast<size_t>(y)].width() * 2, widest) << "the cone widens ahead";
    }
    // Behind the car nothing changes.
    for (int y = car_top + lit.height / 8; y < lit.height; ++y)
      EXPECT_EQ(rows[static_cast<size_t>(y)].width(), 0) << "row " << y;
  }
}

TEST_F(RaceSceneTest, TheCarCastsItsShadowVolumeAtDay) {
  prepare_default(1);
  RaceCar* car = race_state.cars[0];
  ASSERT_NE(car->shadow_mesh, nullptr);
  const Frame with = render();
  Mesh* shadow = car->shadow_mesh;
  car->shadow_mesh = nullptr;
  const Frame without = render();
  car->shadow_mesh = shadow;
  const Changes c = changes(with, without);
  EXPECT_GT(c.count, 50) << "the car's shadow";
  int darker = 0;
  for (int y = 0; y < with.height; ++y) {
    for (int x = 0; x < with.width; ++x) {
      const uint8_t *a = with.at(x, y), *b = without.at(x, y);
      darker += difference(a, b) > 24 && a[0] + a[1] + a[2] < b[0] + b[1] + b[2];
    }
  }
  EXPECT_EQ(darker, c.count) << "only darkens";
}

}  // namespace

namespace {

void move_car(RaceCar* car, const Vector3& offset) {
  car->previous_position += offset;
  car->current_position += offset;
  for (int k = 0; k < 4; ++k) {
    car->previous_wheel_positions[k] += offset;
    car->wheel_positions[k] += offset;
  }
}

// Where the frames differ, within the columns [x0, x1).
Changes changes_in(const Frame& a, const Frame& b, int x0, int x1) {
  Frame left = a, right = b;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (x >= x0 && x < x1) continue;
      std::copy_n(a.at(x, y), 4, &right.rgba[(static_cast<size_t>(y) * a.width + x) * 4]);
    }
  }
  return changes(left, right);
}

TEST(RaceOtherCar, FadesInOverTheFirstEightMetres) {
  EXPECT_EQ(race_other_car_alpha(0), 0);
  EXPECT_EQ(race_other_car_alpha(0.01f), 0);
  EXPECT_NEAR(race_other_car_alpha(4), 0.5f, 0.01f);
  EXPECT_EQ(race_other_car_alpha(8), 1);
  EXPECT_EQ(race_other_car_alpha(30), 1);
}

TEST_F(RaceSceneTest, TwoPlayersGetHalvesTurnedTowardThemAndSeeEachOther) {
  prepare_default(1, 11);
  ASSERT_EQ(race_slot_count(), 2u);
  float turned[16];
  race_slot_projection(race_state.scene_projection, 0, turned);
  const float* p = race_state.scene_projection;
  // Turned by -90 degrees: the slot's x is the scene's y and its y the scene's -x.
  EXPECT_NEAR(turned[0], p[1], 1e-6f);
  EXPECT_NEAR(turned[1], -p[0], 1e-6f);
  EXPECT_NEAR(turned[4], p[5], 1e-6f);
  race_slot_projection(race_state.scene_projection, 1, turned);
  EXPECT_NEAR(turned[4], -p[5], 1e-6f);
  EXPECT_NEAR(turned[1], p[0], 1e-6f);

  RaceCar* own = race_state.cars[0];
  RaceCar* other = race_state.cars[1];
  // Put both cars on one spot; the second one then moves along the first one's view.
  move_car(other, own->current_position - other->current_position);
  race_render();
  const Vector3 ahead = phys_normalized(
      Vector3{own->pose_position.x - own->camera.eye[0], own->pose_position.y - own->camera.eye[1], 0});
  const int half = kTestDrawableWidth / 2;

  move_car(other, Vector3{0, 0, -1000});
  const Frame alone = render();
  write_png(alone, "race_two_players_alone.png");
  Frame hidden;
  {
    HiddenCar hide(own);
    hidden = render();
  }
  // Each car sits toward its player's edge of the screen.
  const Changes left = changes_in(alone, hidden, 0, half), right = changes_in(alone, hidden, half, 2 * half);
  EXPECT_GT(left.count, 30);
  EXPECT_GT(right.count, 30);
  EXPECT_LT(left.x, half * 0.5f);
  EXPECT_GT(right.x, half * 1.5f);

  struct Case {
    float distance;
    bool shows;
  } cases[] = {{0.0f, false}, {12.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    move_car(other, Vector3{0, 0, 1000} + ahead * c.distance);
    const Frame both = render();
    write_png(both, "race_two_players_" + std::to_string(static_cast<int>(c.distance)) + "m.png");
    move_car(other, Vector3{0, 0, -1000} - ahead * c.distance);
    const Changes seen = changes_in(both, alone, 0, half);
    if (c.shows) {
      EXPECT_GT(seen.count, 30) << "the other car in the left half";
    } else {
      EXPECT_EQ(seen.count, 0) << "invisible where the own car is";
    }
  }
}

TEST_F(RaceSceneTest, TwoPlayersEachSeeTheirHudTurnedTowardThemInTheirHalf) {
  // A phone's screen in points, each half 320 x 360.
  constexpr int kWidth = 640, kHeight = 360;
  RenderTarget screen(kWidth, kHeight, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL,
                      gfx_bound_drawable());
  screen.bind();
  // The classic scheme laid out for the whole screen, in the device's pixels as phones store it:
  // steering at the bottom left, brake and gas above it at the bottom right.
  const float device_scale = device_profile_current().scale;
  host->control_settings = {{"left_x", 1 * device_scale},          {"left_y", 279 * device_scale},
                            {"right_x", 82 * device_scale},        {"right_y", 279 * device_scale},
                            {"brake_x", 559 * device_scale},       {"brake_y", 279 * device_scale},
                            {"accelerator_x", 559 * device_scale}, {"accelerator_y", 198 * device_scale}};
  prepare_default(1, 11);
  race_full_restart();
  race_step(kRaceStep);
  const auto render = [] { return RaceSceneTest::render(kWidth, kHeight); };
  const int half = kWidth / 2;
  for (uint32_t slot : {0u, 1u}) {
    SCOPED_TRACE(slot);
    RaceHud* hud = race_state.huds[slot];
    const Frame shown = render();
    write_png(shown, slot == 0 ? "race_two_players_hud.png" : "race_two_players_hud_right.png");
    race_state.huds[slot] = nullptr;
    const Frame without = render();
    race_state.huds[slot] = hud;
    EXPECT_GT(changes(shown, without).count, 100) << "the HUD shows";
    EXPECT_EQ(changes_in(shown, without, slot == 0 ? half : 0, slot == 0 ? 2 * half : half).count, 0)
        << "nothing of it in the other half";

    // The HUD is the half as its player sees it, and everything of it lies inside: its plates,
    // labels and buttons, and the on-screen controls, none of them over the time.
    EXPECT_EQ(hud->width, kHeight) << "the screen's height wide";
    EXPECT_EQ(hud->height, half) << "half the screen's width high";
    const HudNode& time = *hud->time_label.get();
    std::vector<const HudNode*> nodes;
    for (uint32_t i = 0; i < hud->root->child_count; ++i) nodes.push_back(hud->root->children[i].get());
    for (const HudRef& sprite : race_state.controls[slot]->layouts[LAYOUT_CLASSIC]->sprites)
      nodes.push_back(sprite.get());
    // A node's rectangle as drawn, scaled about its centre.
    const auto drawn = [](const HudNode& node) {
      const float w = node.width * node.scale, h = node.height * node.scale;
      return std::array<float, 4>{node.x + (node.width - w) / 2, node.y + (node.height - h) / 2, w, h};
    };
    for (const HudNode* node : nodes) {
      const auto [x, y, w, h] = drawn(*node);
      SCOPED_TRACE(testing::Message() << "a node at " << x << ", " << y);
      EXPECT_GE(x, -0.5f);
      EXPECT_GE(y, -0.5f);
      EXPECT_LE(x + w, static_cast<float>(hud->width) + 0.5f);
      EXPECT_LE(y + h, static_cast<float>(hud->height) + 0.5f);
    }
    for (const HudRef& sprite : race_state.controls[slot]->layouts[LAYOUT_CLASSIC]->sprites) {
      const auto [x, y, w, h] = drawn(*sprite.get());
      EXPECT_TRUE(x >= time.x + time.width || y >= time.y + time.height)
          << "a control at " << x << ", " << y << " over the time";
    }

    // The pause button, at the top right of the HUD, comes next to the split: at the bottom for the
    // player on the left, whose HUD is turned a quarter clockwise, at the top for the other. It stays
    // round: the HUD is turned, not squashed.
    hud->pause_button->hidden = 1;
    const Frame no_pause = render();
    hud->pause_button->hidden = 0;
    const Changes pause = changes(shown, no_pause);
    ASSERT_GT(pause.count, 10);
    EXPECT_NEAR(pause.x, slot == 0 ? half * 0.9f : half * 1.1f, half * 0.12f);
    EXPECT_NEAR(pause.y, slot == 0 ? shown.height * 0.9f : shown.height * 0.1f, shown.height * 0.12f);
    const float across = static_cast<float>(pause.right - pause.left + 1);
    const float along = static_cast<float>(pause.bottom - pause.top + 1);
    EXPECT_NEAR(across / along, 1.0f, 0.2f) << across << " x " << along;

    // The progress label, at the HUD's top left, reads from the player's top left: by the split at
    // the top for the player on the left, at the bottom for the other.
    text_copy_cut(hud->progress_label->text, "88%");
    const Frame with_progress = render();
    hud->progress_label->hidden = 1;
    const Changes progress = changes(with_progress, render());
    hud->progress_label->hidden = 0;
    ASSERT_GT(progress.count, 5);
    EXPECT_NEAR(progress.x, slot == 0 ? half * 0.72f : half * 1.28f, half * 0.12f);
    EXPECT_NEAR(progress.y, slot == 0 ? shown.height * 0.1f : shown.height * 0.9f, shown.height * 0.08f);
  }
  gfx_unbind_render_target();
}

TEST_F(RaceSceneTest, SnapshotIsAnUprightPictureOfTheRequestedSizeWithTheCar) {
  prepare_default(1);
  const RaceImage image = race_take_snapshot(240, 135);
  ASSERT_EQ(image.width, 240);
  ASSERT_EQ(image.height, 135);
  ASSERT_EQ(image.rgba.size(), 240u * 135u * 4u);
  EXPECT_TRUE(image_write_png("race_snapshot.png", image.rgba.data(), image.width, image.height));
  RaceImage without;
  {
    HiddenCar hidden(race_state.cars[0]);
    std::srand(1);
    without = race_take_snapshot(240, 135);
  }
  std::srand(1);
  const RaceImage with = race_take_snapshot(240, 135);
  int changed = 0;
  for (size_t i = 0; i < with.rgba.size(); i += 4) {
    changed += difference(&with.rgba[i], &without.rgba[i]) > 24;
    EXPECT_EQ(with.rgba[i + 3], 255);
  }
  EXPECT_GT(changed, 60) << "the car is in the picture";
  // The frame on screen is left alone.
  GLint framebuffer = -1;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  EXPECT_EQ(gfx_state.current_render_target, nullptr);
}

TEST_F(RaceSceneTest, ARaceUnderItsPausePictureNeedsNewFramesOnlyWhileThePictureFades) {
  prepare_default(1);
  race_start();
  EXPECT_TRUE(race_needs_frame()) << "the countdown runs";
  race_state.paused = 1;
  EXPECT_FALSE(race_needs_frame()) << "paused, no pause picture";
  pause_blur_request();
  EXPECT_TRUE(race_needs_frame()) << "the picture to capture";
  for (int frame = 0; frame < 40; ++frame) {
    race_step(kRaceStep);
    race_render();
  }
  EXPECT_FALSE(race_needs_frame()) << "fully blurred";
  // A finished race runs on under its results, which show the picture alone.
  race_state.paused = 0;
  EXPECT_FALSE(race_needs_frame()) << "running under its fully blurred picture";
  pause_blur_cancel();
  race_state.paused = 0;
  EXPECT_TRUE(race_needs_frame());
  race_unload_track();
  EXPECT_FALSE(race_needs_frame()) << "nothing to draw";
}

TEST_F(RaceSceneTest, WithoutAPreparedRaceRenderOnlyClears) {
  race_unload_track();
  gl.ClearColor(1, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  gl_recorder_start();
  race_render();
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_count(GlCall::Clear), 1u);
  EXPECT_EQ(gl_recorder_count(GlCall::DrawArrays) + gl_recorder_count(GlCall::DrawElements), 0u);
  const Frame frame = read_frame();
  EXPECT_EQ(frame.at(10, 10)[0], 0) << "cleared";
  EXPECT_TRUE(race_take_snapshot(64, 36).rgba.empty());

  // A refused preparation leaves no track to draw either.
  host->calls.clear();
  Json broken = test_read_bundle_json("default_track.json");
  broken["theme"] = "no such theme";
  EXPECT_FALSE(prepare(broken));
  gl_recorder_start();
  race_render();
  gl_recorder_stop();
  EXPECT_EQ(gl_recorder_count(GlCall::DrawArrays) + gl_recorder_count(GlCall::DrawElements), 0u);
}

}  // namespace

namespace {

TEST_F(RaceSceneTest, HudShowsTheLastStepsTimeSpeedGearDamageAndProgress) {
  prepare_default(1);
  RaceCar* car = race_state.cars[0];
  RaceHud* hud = race_state.huds[0];
  ASSERT_NE(hud, nullptr);
  race_state.state_code = RACE_RUNNING;
  race_state.race_time = 83.456;
  car->dynamics.speed = -0.05f;  // 10.8 km/h backwards
  car->condition = 1;
  const Road& road = *race_state.roads[0];
  car->road_distance = road.start + (road.finish - road.start) * 0.25f;
  race_render();
  EXPECT_STREQ(hud->time_label->text, "01:23.45");
  EXPECT_STREQ(hud->speed_label->text, "-10");
  EXPECT_STREQ(hud->damage_label->text, "100%");
  EXPECT_STREQ(hud->progress_label->text, "25%");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(hud->gear_sprites[i]->hidden, i == 0 ? 0 : 1) << "only R, gear " << i;

  // Off the road the last progress stays; after the finish the finish time shows.
  car->road_distance = -1;
  car->finish_time = 6012;
  car->dynamics.speed = 0.1f;
  car->dynamics.gearbox.gear = 2;
  race_render();
  EXPECT_STREQ(hud->progress_label->text, "25%");
  EXPECT_STREQ(hud->time_label->text, "01:00.12");
  EXPECT_EQ(hud->gear_sprites[3]->hidden, 0);
  EXPECT_EQ(hud->gear_sprites[0]->hidden, 1);

  race_state.speed_challenge = 1;
  race_state.speed_challenge_max = 120;
  car->top_speed = 95.7f;
  race_render();
  EXPECT_STREQ(hud->time_label->text, "95/120");
  race_state.speed_challenge = 0;
}

}  // namespace

namespace {

// A race whose one opponent replays a single sample: the player's car at the start, moved by offset
// in the car's own axes (x to its right), and labelled with a tag of the cache folder.
class RaceGhostSceneTest : public RaceSceneTest {
 protected:
  void add_ghost(const Vector3& offset, const char* label) {
    const RaceCar& car = *race_state.cars[0];
    MicroVector<ReplaySample> samples;
    samples.append(ReplaySample{car.current_position + phys_quaternion_rotate(car.current_rotation, offset),
                                car.current_rotation});
    host->opponents =
        Json::array({Json{{"replay", replay_encode(samples)},
                          {"car_dict", {{"car", host->car.active_car}, {"active_paint", "default"}}},
                          {"labeltex", label}}});
    race_reset();
    ASSERT_EQ(ghost_list.size, 1u);
  }

  // A frame with the ghost left out of the drawing.
  static Frame render_without_ghost() {
    GhostDrawList* list = race_state.ghost_draw_lists[0];
    race_state.ghost_draw_lists[0] = nullptr;
    Frame frame = render();
    race_state.ghost_draw_lists[0] = list;
    return frame;
  }
};

TEST_F(RaceGhostSceneTest, AGhostOfThePlayersPoseStandsWhereTheCarIsDrawn) {
  prepare_default(1);
  add_ghost(Vector3{0, 0, 0}, "");
  render();
  const RaceCar& car = *race_state.cars[0];
  const GhostCar& ghost = *ghost_list[0];
  // Replay records keep tenths of a metre.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(ghost.parts[CAR_PART_BODY].position[k], car.parts[CAR_PART_BODY].position[k], 0.1f) << k;
  // The start is flat: every wheel stands on the ground, on its own side of the car.
  const Matrix3x3 axes = phys_quaternion_to_basis(car.current_rotation);
  const Vector3 right{axes.rows[0].x, axes.rows[1].x, axes.rows[2].x};
  for (int w = CAR_PART_WHEEL_FRONT_LEFT; w < CAR_PART_COUNT; ++w) {
    SCOPED_TRACE(w);
    const CarPart& wheel = ghost.parts[w];
    EXPECT_NEAR(wheel.position[2] - ghost.wheel_radius, 0.0f, 0.1f);
    const Vector3 from_body{wheel.position[0] - ghost.parts[CAR_PART_BODY].position[0],
                            wheel.position[1] - ghost.parts[CAR_PART_BODY].position[1], 0};
    const bool left = w == CAR_PART_WHEEL_FRONT_LEFT || w == CAR_PART_COUNT - 1;
    EXPECT_EQ(phys_dot(from_body, right) < 0, left);
  }
  EXPECT_LT(ghost.alpha, 0.05f) << "a ghost on the player's car is hardly seen";
}

TEST_F(RaceGhostSceneTest, AGhostFromAReplayIsDrawnTranslucentWithItsLabel) {
  TempCacheFolder cache;
  std::vector<uint8_t> magenta(64 * 40 * 4, 255);
  for (size_t i = 1; i < magenta.size(); i += 4) magenta[i] = 0;
  ASSERT_TRUE(image_write_png(cache.path("ghostlabel_scene.png"), magenta.data(), 64, 40));
  prepare_default(1);
  add_ghost(Vector3{4, 0, 0}, "ghostlabel_scene.png");
  const Frame translucent = render();
  write_png(translucent, "race_ghost.png");
  GhostCar& ghost = *ghost_list[0];
  EXPECT_NEAR(ghost.alpha, 0.5f, 0.05f) << "4 m from the player's car";
  const Frame without = render_without_ghost();

  // The same ghost drawn opaque over that frame.
  ghost.alpha = 1;
  ghost_draw_all(race_state.ghost_draw_lists[0]);
  const Frame opaque = read_frame();
  write_png(opaque, "race_ghost_opaque.png");

  // Where the opaque ghost stands out, the translucent one lies between it and the ground behind.
  int body = 0, between = 0, label = 0;
  for (int y = 0; y < translucent.height; ++y) {
    for (int x = 0; x < translucent.width; ++x) {
      const uint8_t* t = translucent.at(x, y);
      const uint8_t* b = without.at(x, y);
      const uint8_t* o = opaque.at(x, y);
      const bool pink = t[0] > t[1] + 40 && t[2] > t[1] + 40 && !(b[0] > b[1] + 40 && b[2] > b[1] + 40);
      label += pink;
      if (difference(o, b) <= 60) continue;
      ++body;
      between += difference(t, b) > 15 && difference(t, o) > 15;
    }
  }
  EXPECT_GT(body, 100) << "the ghost is in view";
  EXPECT_GT(between, body * 6 / 10) << "the ground shows through the ghost";
  EXPECT_GT(label, 10) << "its label";
}

}  // namespace

namespace {

TEST_F(RaceSceneTest, ACarDrivingOnGravelRaisesDustAroundItsWheels) {
  // A straight gravel road, gas held from the start.
  Json source = test_read_fixture_json("track/minimal_track.json");
  source["roads"][0]["points"] = Json::parse("[[100, 200], [380, 200]]");
  source["roads"][0]["surface"]["road"] = "gravel";
  race_unload_track();
  host->calls.clear();
  ASSERT_TRUE(prepare(track_source_to_document(source)));
  host->controller_connected = true;
  host->button_a = true;
  race_start();
  for (int step = 0; step < 360; ++step) race_step(kRaceStep);
  RaceCar* car = race_state.cars[0];
  ASSERT_EQ(race_state.state_code, RACE_RUNNING);
  ASSERT_STREQ(car->dynamics.surface, "gravel");
  // Each drawn frame moves the dust on; a second of frames builds its cloud. The HUD stays out of
  // the pictures, which are small enough for it to cover the car.
  RaceHud* hud = race_state.huds[0];
  const auto render_without_hud = [&] {
    race_state.huds[0] = nullptr;
    const Frame frame = render();
    race_state.huds[0] = hud;
    return frame;
  };
  for (int frame = 0; frame < 90; ++frame) {
    race_step(kRaceStep);
    render_without_hud();
  }
  ASSERT_GT(car->dust->emit_rate, 0.0f);
  EXPECT_GT(car->dust->particles.size, 60u);
  const Frame dusty = render_without_hud();
  write_png(dusty, "race_dust_gravel.png");

  // The same frame without dust, and without the car, which shows where the car is.
  car->dust->emit_rate = 0;
  car->dust->particles.clear();
  const Frame clean = render_without_hud();
  Frame no_car;
  {
    HiddenCar hidden(car);
    no_car = render_without_hud();
  }
  const Changes where_car = changes(clean, no_car);
  const Changes dust = changes(dusty, clean);
  EXPECT_GT(dust.count, 150) << "a cloud of dust";
  EXPECT_NEAR(dust.x, where_car.x, dusty.width * 0.15f) << "around the car";
  EXPECT_NEAR(dust.y, where_car.y, dusty.height * 0.25f);
  // Behind the car (below it on the screen, as wide as three cars) the dust covers most of the ground.
  const int car_width = where_car.right - where_car.left + 1,
            car_length = where_car.bottom - where_car.top + 1;
  const int x0 = std::max(0, where_car.left - car_width),
            x1 = std::min(dusty.width, where_car.right + car_width + 1);
  const int y0 = where_car.top + car_length / 2,
            y1 = std::min(dusty.height, where_car.bottom + 2 * car_length);
  int behind = 0, dusted = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      ++behind;
      dusted += difference(dusty.at(x, y), clean.at(x, y)) > 24;
    }
  }
  ASSERT_GT(behind, 100);
  EXPECT_GT(dusted, behind / 2) << "a trail of dust behind the car: " << dusted << " of " << behind;
}

}  // namespace
