// Drawing the painted ground: the editor's view of painted cells with their blends, checked by
// pixels on the headless context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_state.h"
#include "common/ground/ground_draw.h"
#include "common/ground/ground_grid.h"
#include "common/model/ground_batch.h"
#include "common/resources/daytime.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/texture/image_file.h"
#include "common/texture/texture_cache.h"
#include "common/utils/codecs.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/theme_fixture.h"
#include "tests/support/top_view.h"

namespace {

constexpr uint8_t kRed = 2;    // meadow, surface 1
constexpr uint8_t kGreen = 3;  // moss, surface 2
// World x 0 to 120 and y 0 to 67.5 fill the drawable: 8/3 pixels per unit.
constexpr AxisBox kGroundView = {0, 0, 120, 67.5f};
constexpr float kGroundPixelsPerUnit = 320.0f / 120.0f;

ByteBuffer solid_png(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return image_encode_png(rgba.data(), 8, 8);
}

// The pixel at fraction (f, g) across cell (col, row), from its jittered corners.
Rgba pixel_in_cell(uint32_t col, uint32_t row, float f, float g) {
  const Vec2 a = ground_corner_position(col, row), b = ground_corner_position(col + 1, row);
  const Vec2 c = ground_corner_position(col + 1, row + 1), d = ground_corner_position(col, row + 1);
  const Vec2 bottom = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
  const Vec2 top = {d.x + (c.x - d.x) * f, d.y + (c.y - d.y) * f};
  const Vec2 p = {bottom.x + (top.x - bottom.x) * g, bottom.y + (top.y - bottom.y) * g};
  return test_read_pixel(static_cast<int>(p.x * kGroundPixelsPerUnit),
                         static_cast<int>(p.y * kGroundPixelsPerUnit));
}

class GroundDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    bundle_mask_ = texture_get("decal_mask.plz", false, false)->texture;
    // The programs the ground draws with, built from the game's bundle before ours stands in for it.
    for (ShaderProgramId id :
         {SHADER_DECAL, SHADER_DECAL_FOG, SHADER_DECAL_TRANSPARENT, SHADER_DECAL_TRANSPARENT_FOG})
      gfx_use_program(id);
    bundle_ = std::make_unique<TempBundle>();
    // Solid surface pictures under names of their own, so the process-wide texture cache holds ours:
    // grass yellow, meadow red, moss green, mud magenta, gravel grey (values that 4-bit channels hold).
    const struct {
      const char* name;
      uint8_t r, g, b;
    } pictures[5] = {{"ground_draw_yellow", 255, 255, 0},
                     {"ground_draw_red", 255, 0, 0},
                     {"ground_draw_green", 0, 255, 0},
                     {"ground_draw_magenta", 255, 0, 255},
                     {"ground_draw_grey", 204, 204, 204}};
    for (int i = 0; i < 5; ++i) {
      std::snprintf(theme_->surfaces[i].texture, kThemeFileNameBytes, "%s.png|RUV|L", pictures[i].name);
      bundle_->write(std::string(pictures[i].name) + ".png",
                     solid_png(pictures[i].r, pictures[i].g, pictures[i].b));
    }
    area_widths.append(1);
    area_heights.append(1);
    ASSERT_TRUE(res_set_track_area(1, 1, "grass"));
    ground_init(nullptr);

    // A mask of half cover everywhere, so a blend shows as an even mix.
    saved_mask_ = decal_mask_texture;
    const uint8_t half[4] = {255, 255, 255, 128};
    gl.GenTextures(1, &mask_);
    gfx_bind_texture(mask_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, half);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    decal_mask_texture = mask_;

    test_set_top_view(kGroundView, {SHADER_DECAL, SHADER_DECAL_TRANSPARENT});
    for (ShaderProgramId id : {SHADER_DECAL, SHADER_DECAL_TRANSPARENT}) {
      gfx_use_program(id);
      gl.Uniform3f(shader_programs[id].uniform_locations[UNIFORM_AMBIENT_DIFFUSE], 1, 1, 1);
    }
    clear_to_blue();
  }
  void TearDown() override {
    decal_mask_texture = saved_mask_;
    gfx_delete_texture(mask_);
    gfx_delete_texture(bundle_mask_);
    area_widths.destroy();
    area_heights.destroy();
  }

  static void clear_to_blue() {
    gl.ClearColor(0, 0, 1, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  std::unique_ptr<Theme> theme_{res_load_theme("themes/theme1.json")};
  ScopedScene scene_{theme_.get(), 1, 1};
  std::unique_ptr<TempBundle> bundle_;  // made after the programs are built from the real bundle
  GLuint mask_ = 0;
  GLuint bundle_mask_ = 0;  // the game's own mask, for the blends' shape
  uint32_t saved_mask_ = 0;
};

void expect_colour(Rgba pixel, int r, int g, int b) {
  EXPECT_NEAR(pixel.r, r, 3);
  EXPECT_NEAR(pixel.g, g, 3);
  EXPECT_NEAR(pixel.b, b, 3);
}

// The painted scene on a gravel area: red in cells (5, 4) and (9, 4), green between them in (8, 4),
// and in (12, 4) a value that names no surface of the theme (paint of another theme).
void paint_scene() {
  ground_select_surface("gravel");
  ground_paint_at({44, 36}, kRed);
  ground_paint_at({68, 36}, kGreen);
  ground_paint_at({76, 36}, kRed);
  ground_paint_at({100, 36}, 9);
}

// What the editor and the race show at fraction (f, g) across a cell of the painted scene.
struct ScenePixel {
  const char* what;
  uint32_t col, row;
  float f, g;
  int editor[3];
  int race[3];
};
const ScenePixel kScenePixels[] = {
    {"painted", 5, 4, 0.5f, 0.5f, {255, 0, 0}, {255, 0, 0}},
    // Half of the red over the ground below, within 0.7 of the painted cell; in the race over the
    // gravel quads, though gravel comes later in the theme.
    {"right blend", 6, 4, 0.35f, 0.5f, {128, 0, 127}, {230, 102, 102}},
    {"beyond the blend", 6, 4, 0.85f, 0.5f, {0, 0, 255}, {204, 204, 204}},
    {"corner blend", 4, 5, 0.8f, 0.2f, {128, 0, 127}, {230, 102, 102}},
    {"the higher green spills over the lower red", 9, 4, 0.2f, 0.5f, {128, 127, 0}, {128, 127, 0}},
    {"never the other way round", 8, 4, 0.85f, 0.5f, {0, 255, 0}, {0, 255, 0}},
    // The editor draws no base surface; the race covers every cell, also one of another theme's
    // paint.
    {"unpainted", 2, 2, 0.5f, 0.5f, {0, 0, 255}, {204, 204, 204}},
    {"another theme's paint", 12, 4, 0.5f, 0.5f, {0, 0, 255}, {204, 204, 204}},
};

void expect_scene(bool race) {
  for (const ScenePixel& p : kScenePixels) {
    SCOPED_TRACE(p.what);
    const int* rgb = race ? p.race : p.editor;
    expect_colour(pixel_in_cell(p.col, p.row, p.f, p.g), rgb[0], rgb[1], rgb[2]);
  }
}

// How much of the red of the scene's cell (5, 4) a pixel shows over what lies beneath: the blue clear
// colour in the editor, the gravel in the race.
float red_share(Rgba pixel, bool race) {
  return race ? (204.0f - static_cast<float>(pixel.g)) / 204.0f
              : (255.0f - static_cast<float>(pixel.b)) / 255.0f;
}

// Walking away from the red cell (5, 4) across each of its eight unpainted neighbours, the red fades
// from full at the shared edge or corner through mixed colours to none before the blend ends at 0.7.
void expect_soft_blends_around_the_red_cell(bool race) {
  const int neighbours[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  for (const auto& [dc, dr] : neighbours) {
    SCOPED_TRACE(testing::Message() << "neighbour " << dc << " " << dr);
    // s: fraction across the neighbour, away from the red cell.
    auto share_at = [&, dc = dc, dr = dr](float s) {
      const float f = dc > 0 ? s : dc < 0 ? 1 - s : 0.5f;
      const float g = dr > 0 ? s : dr < 0 ? 1 - s : 0.5f;
      return red_share(pixel_in_cell(static_cast<uint32_t>(5 + dc), static_cast<uint32_t>(4 + dr), f, g),
                       race);
    };
    EXPECT_GT(share_at(0.02f), 0.8f);
    EXPECT_LT(share_at(0.68f), 0.15f);
    int mixed = 0;
    for (int k = 1; k < 34; ++k) {
      const float share = share_at(0.02f * static_cast<float>(k));
      mixed += share > 0.15f && share < 0.85f;
    }
    EXPECT_GE(mixed, 4);
  }
}

TEST_F(GroundDrawTest, EditorDrawsPaintedCellsWithTheirBlends) {
  paint_scene();
  ground_draw_editor(kGroundView);
  expect_scene(false);
}

TEST_F(GroundDrawTest, EditorBlendsFadeSoftlyThroughTheGamesMask) {
  decal_mask_texture = bundle_mask_;
  paint_scene();
  ground_draw_editor(kGroundView);
  expect_soft_blends_around_the_red_cell(false);
}

TEST_F(GroundDrawTest, EditorDrawsOnlyTheViewAndKnownSurfaces) {
  // Value 9 names no surface of a five-surface theme (a document of another theme): kept, not drawn.
  ByteBuffer payload = byte_buffer_make(1250);
  payload.length = 1250;
  for (int k = 0; k < 1250; ++k) payload.data[k] = 0;
  payload.data[(4 * 50 + 24) / 2] = 9;     // cell (24, 4)
  payload.data[(4 * 50 + 26) / 2] = kRed;  // cell (26, 4)
  payload.data[(4 * 50 + 30) / 2] = kRed;  // cell (30, 4)
  ground_init(utils_base64_encode(utils_deflate_buffer(payload)).c_str());
  // The camera shows x 180 to 300; the view rectangle given ends at 200, and its window one cell
  // beyond, at column 26: column 30 is left out.
  test_set_top_view({180, 0, 300, 67.5f}, {SHADER_DECAL, SHADER_DECAL_TRANSPARENT});
  ground_draw_editor({0, 0, 200, 60});
  auto pixel_at = [](float x, float y) {
    return test_read_pixel(static_cast<int>((x - 180) * kGroundPixelsPerUnit),
                           static_cast<int>(y * kGroundPixelsPerUnit));
  };
  expect_colour(pixel_at(212, 36), 255, 0, 0);
  expect_colour(pixel_at(196, 36), 0, 0, 255);
  expect_colour(pixel_at(244, 36), 0, 0, 255);
  EXPECT_EQ(ground_grid.cells[4 * 50 + 24], 9);
}

// The race of the painted scene: one batch per theme surface, drawn with every surface's quads
// before any blend.
class GroundRaceTest : public GroundDrawTest {
 protected:
  void SetUp() override {
    GroundDrawTest::SetUp();
    paint_scene();
    const std::string decals = ground_encode_grid();
    scratch_arena_init(&arena_, 307200);
    batches_ = ground_build_race_mesh(200, decals.c_str(), &arena_);
  }
  void TearDown() override {
    for (GroundBatch* batch : batches_) {
      model_free_ground_batch(batch);
      delete batch;
    }
    scratch_arena_destroy(&arena_);
    GroundDrawTest::TearDown();
  }

  ScratchArena arena_{};
  MicroVector<GroundBatch*> batches_;
};

TEST_F(GroundRaceTest, OneBatchPerSurfaceAndTheGridIsReleased) {
  ASSERT_EQ(batches_.size, 5u);
  EXPECT_EQ(arena_.depth, 0u);
  const struct {
    bool quads, blends;
  } expected[5] = {{false, false}, {true, true}, {true, true}, {false, false}, {true, false}};
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(batches_[i]->quad_tree != nullptr, expected[i].quads);
    EXPECT_EQ(batches_[i]->blend_tree != nullptr, expected[i].blends);
    EXPECT_EQ(ground_grid.surface_textures[i] != 0, expected[i].quads);
  }
  EXPECT_EQ(ground_grid.cells.capacity, 0u);
  EXPECT_EQ(ground_grid.quads.capacity, 0u);
  EXPECT_EQ(ground_grid.blends.capacity, 0u);
  EXPECT_EQ(ground_grid.blend_counts.capacity, 0u);
}

TEST_F(GroundRaceTest, RaceDrawsEveryCellWithBlendsOverAllQuads) {
  ground_draw_race(batches_);
  expect_scene(true);

  // The outer ring reaches 52 units beyond the area on every side.
  for (const AxisBox& view : {AxisBox{-60, -20, 60, 47.5f}, AxisBox{340, 350, 460, 417.5f}}) {
    clear_to_blue();
    test_set_top_view(view, {SHADER_DECAL, SHADER_DECAL_TRANSPARENT});
    ground_draw_race(batches_);
    const bool low = view.min_x < 0;
    const float inside = low ? -45.0f : 445.0f, beyond = low ? -55.0f : 455.0f, y = low ? 10.0f : 400.0f;
    auto pixel = [&](float x) {
      return test_read_pixel(static_cast<int>((x - view.min_x) * kGroundPixelsPerUnit),
                             static_cast<int>((y - view.min_y) * kGroundPixelsPerUnit));
    };
    expect_colour(pixel(inside), 204, 204, 204);
    expect_colour(pixel(beyond), 0, 0, 255);
  }
}

TEST_F(GroundRaceTest, RaceBlendsFadeSoftlyThroughTheGamesMask) {
  decal_mask_texture = bundle_mask_;
  ground_draw_race(batches_);
  expect_soft_blends_around_the_red_cell(true);
}

TEST_F(GroundRaceTest, FogTwinsInRainAndFogAndNothingForNoBatches) {
  ScopedScene rain(theme_.get(), 1, 2);
  gl_recorder_start();
  ground_draw_race(batches_);
  gl_recorder_stop();
  bool fog_programs = false, plain_programs = false;
  for (const GlRecordedCall& call : gl_recorder_calls()) {
    if (call.call != GlCall::UseProgram) continue;
    const GLuint program = static_cast<GLuint>(call.args[0]);
    fog_programs |= program == shader_programs[SHADER_DECAL_FOG].program ||
                    program == shader_programs[SHADER_DECAL_TRANSPARENT_FOG].program;
    plain_programs |= program == shader_programs[SHADER_DECAL].program ||
                      program == shader_programs[SHADER_DECAL_TRANSPARENT].program;
  }
  EXPECT_TRUE(fog_programs);
  EXPECT_FALSE(plain_programs);

  gl_recorder_start();
  ground_draw_race(MicroVector<GroundBatch*>());
  gl_recorder_stop();
  EXPECT_TRUE(gl_recorder_calls().empty());
}

}  // namespace
