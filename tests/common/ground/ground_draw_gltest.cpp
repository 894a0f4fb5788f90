// Drawing the painted ground: the editor's view of painted cells with their blends, checked by
// pixels on the headless context.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/ground/ground_draw.h"
#include "common/ground/ground_grid.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/texture/image_file.h"
#include "common/utils/codecs.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/theme_fixture.h"
#include "tests/support/top_view.h"

namespace {

constexpr uint8_t kRed = 2;    // meadow, surface 1
constexpr uint8_t kGreen = 3;  // moss, surface 2
// World x 0 to 120 and y 0 to 67.5 fill the drawable: 8/3 pixels per unit.
constexpr AxisBox kView = {0, 0, 120, 67.5f};
constexpr float kPixelsPerUnit = 320.0f / 120.0f;

ByteBuffer solid_png(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return image_encode_png(rgba.data(), 8, 8);
}

class GroundDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    bundle_ = std::make_unique<TempBundle>();
    // Solid surface pictures under names of their own, so the process-wide texture cache holds ours.
    const char* specs[3] = {"ground_draw_grass.png|RUV|L", "ground_draw_red.png|RUV|L",
                            "ground_draw_green.png|RUV|L"};
    for (int i = 0; i < 3; ++i)
      std::snprintf(theme_->surfaces[i].texture, kThemeFileNameBytes, "%s", specs[i]);
    bundle_->write("ground_draw_grass.png", solid_png(200, 200, 200));
    bundle_->write("ground_draw_red.png", solid_png(255, 0, 0));
    bundle_->write("ground_draw_green.png", solid_png(0, 255, 0));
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

    test_set_top_view(kView, {SHADER_DECAL, SHADER_DECAL_TRANSPARENT});
    for (ShaderProgramId id : {SHADER_DECAL, SHADER_DECAL_TRANSPARENT}) {
      gfx_use_program(id);
      gl.Uniform3f(shader_programs[id].uniform_locations[UNIFORM_AMBIENT_DIFFUSE], 1, 1, 1);
    }
    gl.ClearColor(0, 0, 1, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    decal_mask_texture = saved_mask_;
    gfx_delete_texture(mask_);
    area_widths.destroy();
    area_heights.destroy();
  }

  // The pixel at fraction (f, g) across cell (col, row), from its jittered corners.
  static Rgba pixel_in_cell(uint32_t col, uint32_t row, float f, float g) {
    const Vec2 a = ground_corner_position(col, row), b = ground_corner_position(col + 1, row);
    const Vec2 c = ground_corner_position(col + 1, row + 1), d = ground_corner_position(col, row + 1);
    const Vec2 bottom = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    const Vec2 top = {d.x + (c.x - d.x) * f, d.y + (c.y - d.y) * f};
    const Vec2 p = {bottom.x + (top.x - bottom.x) * g, bottom.y + (top.y - bottom.y) * g};
    return test_read_pixel(static_cast<int>(p.x * kPixelsPerUnit), static_cast<int>(p.y * kPixelsPerUnit));
  }

  std::unique_ptr<Theme> theme_{res_load_theme("themes/theme1.json")};
  ScopedScene scene_{theme_.get(), 1, 1};
  std::unique_ptr<TempBundle> bundle_;  // made after the programs are built from the real bundle
  GLuint mask_ = 0;
  uint32_t saved_mask_ = 0;
};

void expect_colour(Rgba pixel, int r, int g, int b) {
  EXPECT_NEAR(pixel.r, r, 3);
  EXPECT_NEAR(pixel.g, g, 3);
  EXPECT_NEAR(pixel.b, b, 3);
}

TEST_F(GroundDrawTest, EditorDrawsPaintedCellsWithTheirBlends) {
  ground_paint_at({44, 36}, kRed);    // cell (5, 4)
  ground_paint_at({68, 36}, kGreen);  // cell (8, 4)
  ground_paint_at({76, 36}, kRed);    // cell (9, 4)
  ground_draw_editor(kView);

  expect_colour(pixel_in_cell(5, 4, 0.5f, 0.5f), 255, 0, 0);
  // Half of the red over the unpainted ground within 0.7 of the painted cell, nothing beyond.
  expect_colour(pixel_in_cell(6, 4, 0.35f, 0.5f), 128, 0, 127);
  expect_colour(pixel_in_cell(6, 4, 0.85f, 0.5f), 0, 0, 255);
  expect_colour(pixel_in_cell(4, 5, 0.8f, 0.2f), 128, 0, 127);
  expect_colour(pixel_in_cell(5, 2, 0.5f, 0.5f), 0, 0, 255);
  // The higher green spills over the lower red next to it, never the other way round.
  expect_colour(pixel_in_cell(9, 4, 0.2f, 0.5f), 128, 127, 0);
  expect_colour(pixel_in_cell(8, 4, 0.85f, 0.5f), 0, 255, 0);
  // Unpainted cells are the base surface's: not drawn here.
  expect_colour(pixel_in_cell(2, 2, 0.5f, 0.5f), 0, 0, 255);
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
    return test_read_pixel(static_cast<int>((x - 180) * kPixelsPerUnit),
                           static_cast<int>(y * kPixelsPerUnit));
  };
  expect_colour(pixel_at(212, 36), 255, 0, 0);
  expect_colour(pixel_at(196, 36), 0, 0, 255);
  expect_colour(pixel_at(244, 36), 0, 0, 255);
  EXPECT_EQ(ground_grid.cells[4 * 50 + 24], 9);
}

}  // namespace
