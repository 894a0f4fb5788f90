// The race's ground as the player sees it at 720p: the base surface of each theme drawn by the race's
// ground batches from the chase camera's height and from the editor's view straight down. The surface
// texture repeats every 8 units; a tile whose halves differ in brightness shows as bands across the
// view and as a visible grid from above. The picture's brightness is averaged by where each pixel
// falls within the tile (its phase along x and along y): the spread of those averages is what repeats
// with the tile's period, and it must stay small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/ground/ground_draw.h"
#include "common/model/ground_batch.h"
#include "common/model/mat4.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "tests/support/camera_frame.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kTile = 8.0f;  // world units of one repeat of a ground texture
constexpr int kPhases = 16;

class GroundBanding : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }
  void SetUp() override { test_gfx_prepare(); }
};

struct Picture {
  std::vector<uint8_t> rgba;  // top row first
  Mat4 inverse;               // clip space to world
};

// The ground alone from eye towards target, by day.
Picture draw_ground(const MicroVector<GroundBatch*>& ground, const float eye[3], const float target[3]) {
  const CameraFrame frame =
      test_draw_camera_frame({kWidth, kHeight, 50, 1, 1500, {0, 0, 0}}, eye, target, [&] {
        for (ShaderProgramId id : {SHADER_DECAL, SHADER_DECAL_TRANSPARENT}) {
          gfx_use_program(id);
          gfx_set_model_matrix(gfx_identity_matrix());
        }
        ground_draw_race(ground);
      });
  Picture picture{frame.rgba, {}};
  Mat4 view_projection;
  std::copy_n(frame.view_projection, 16, view_projection.m);
  picture.inverse = mat4_invert(view_projection);
  return picture;
}

// The largest spread, along x or along y, of the mean brightness of the pixels by their phase in the
// tile, over the ground nearer than `reach` (where a pixel covers less than a tile).
float tile_banding(const Picture& picture, const float eye[3], float reach) {
  double sums[2][kPhases] = {}, counts[2][kPhases] = {};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The pixel's ray meets the ground at z = 0.
      const float cx = (static_cast<float>(x) + 0.5f) / kWidth * 2 - 1;
      const float cy = 1 - (static_cast<float>(y) + 0.5f) / kHeight * 2;
      float world[2][3];
      for (int k = 0; k < 2; ++k) {
        const float v[4] = {cx, cy, k == 0 ? -1.0f : 1.0f, 1};
        const float* m = picture.inverse.m;
        float out[4];
        for (int r = 0; r < 4; ++r)
          out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
        for (int r = 0; r < 3; ++r) world[k][r] = out[r] / out[3];
      }
      const float dz = world[1][2] - world[0][2];
      if (dz >= 0) continue;  // above the horizon
      const float t = -world[0][2] / dz;
      const float gx = world[0][0] + (world[1][0] - world[0][0]) * t;
      const float gy = world[0][1] + (world[1][1] - world[0][1]) * t;
      if (std::hypot(gx - eye[0], gy - eye[1]) > reach) continue;
      const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
      const float brightness = (p[0] + p[1] + p[2]) / 3.0f;
      const float coords[2] = {gx, gy};
      for (int axis = 0; axis < 2; ++axis) {
        const float phase = coords[axis] / kTile - std::floor(coords[axis] / kTile);
        const int bin = std::min(kPhases - 1, static_cast<int>(phase * kPhases));
        sums[axis][bin] += brightness;
        counts[axis][bin] += 1;
      }
    }
  }
  float worst = 0;
  for (int axis = 0; axis < 2; ++axis) {
    float low = 1e9f, high = -1e9f;
    for (int bin = 0; bin < kPhases; ++bin) {
      if (counts[axis][bin] == 0) continue;
      const float mean = static_cast<float>(sums[axis][bin] / counts[axis][bin]);
      low = std::min(low, mean);
      high = std::max(high, mean);
    }
    worst = std::max(worst, high - low);
  }
  return worst;
}

TEST_F(GroundBanding, BaseGroundOfEveryThemeShowsNoTileAtRaceOrEditorDistance) {
  const struct {
    const char* theme;
    const char* surface;
  } grounds[] = {{"theme1", "grass"}, {"theme2", "snow"}, {"theme3", "red_sand"}};
  for (const auto& g : grounds) {
    SCOPED_TRACE(std::string(g.theme) + " " + g.surface);
    ASSERT_NE(res_set_current_scene(g.theme, 1, 1), nullptr);
    ASSERT_TRUE(gfx_set_sun_direction(res_current_daytime_config().light_vertical_angle, 30));
    ASSERT_TRUE(res_set_track_area(1, 1, g.surface));
    ScratchArena arena;
    scratch_arena_init(&arena, 1 << 20);
    MicroVector<GroundBatch*> ground = ground_build_race_mesh(200, nullptr, &arena);
    // The chase camera some metres up over open ground, and the editor's view straight down.
    const float race_eye[3] = {203, 150, 7}, race_target[3] = {200.5f, 190, 0};
    const float top_eye[3] = {200, 200, 160}, top_target[3] = {200, 200.01f, 0};
    const Picture race = draw_ground(ground, race_eye, race_target);
    const Picture top = draw_ground(ground, top_eye, top_target);
    test_save_picture(std::string("ground_race_") + g.theme, race.rgba.data(), kWidth, kHeight);
    test_save_picture(std::string("ground_top_") + g.theme, top.rgba.data(), kWidth, kHeight);
    const float race_bands = tile_banding(race, race_eye, 120), top_bands = tile_banding(top, top_eye, 1000);
    EXPECT_LT(race_bands, 3.0f) << "bands across the race's view";
    EXPECT_LT(top_bands, 3.0f) << "a tile seen from above";
    for (GroundBatch* batch : ground) {
      model_free_ground_batch(batch);
      delete batch;
    }
    ground.destroy();
    scratch_arena_destroy(&arena);
  }
}

}  // namespace
