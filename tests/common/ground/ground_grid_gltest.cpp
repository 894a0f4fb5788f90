// The ground surface grid: jittered corners, the brush, blend quads, the area surface and the
// "decals" text, on the bundle's forest theme (grass, meadow, moss, mud, gravel).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "common/gfx/gfx_state.h"
#include "common/ground/ground_grid.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/utils/codecs.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/theme_fixture.h"

namespace {

constexpr uint8_t kMeadow = 2;  // surface index 1
constexpr uint8_t kMoss = 3;
constexpr uint8_t kMud = 4;

std::string decals_of(const ByteBuffer& payload) {
  return utils_base64_encode(utils_deflate_buffer(payload));
}

ByteBuffer payload_of(const std::string& decals) {
  std::optional<ByteBuffer> stream = utils_base64_decode(decals.c_str());
  EXPECT_TRUE(stream);
  std::optional<ByteBuffer> payload = utils_inflate_buffer(*stream, 0, 1 << 20);
  EXPECT_TRUE(payload);
  return *payload;
}

class GroundGridTest : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    for (uint32_t size : {1u, 2u}) {
      area_widths.append(size);
      area_heights.append(1);
    }
    ASSERT_TRUE(res_set_track_area(1, 1, "grass"));
    ground_init(nullptr);
  }
  void TearDown() override {
    ground_destroy();
    area_widths.destroy();
    area_heights.destroy();
  }

  static uint8_t cell(uint32_t col, uint32_t row) { return ground_grid.cells[row * ground_grid.width + col]; }
  static int32_t blend_count(uint32_t col, uint32_t row) {
    return ground_grid.blend_counts[row * ground_grid.width + col];
  }
  static Vec2 centre(uint32_t col, uint32_t row) { return {8.0f * col + 4, 8.0f * row + 4}; }

  std::unique_ptr<Theme> theme_{res_load_theme("themes/theme1.json")};
  ScopedScene scene_{theme_.get(), 1, 1};
};

TEST_F(GroundGridTest, OneAreaCellIsFiftyByFiftyCells) {
  EXPECT_EQ(ground_grid.width, 50u);
  EXPECT_EQ(ground_grid.height, 50u);
  EXPECT_EQ(ground_grid.quads.size, 6u * 2500);
  EXPECT_EQ(ground_grid.blends.size, 48u * 2500);
  EXPECT_EQ(ground_grid.surface_textures.size, 5u);
  ByteBuffer payload = payload_of(ground_encode_grid());
  EXPECT_EQ(payload.length, 1250);
  // The base surface waits on unit 2 for the hill sides.
  EXPECT_NE(gfx_state.bound_textures[2], 0u);
}

TEST_F(GroundGridTest, CornersAreJitteredByAFixedHash) {
  // Worked from the hash and the f32 fused multiply-add by hand.
  const struct {
    uint32_t i, j;
    float x, y;
  } rows[] = {
      {1, 1, 8.8313570022583f, 6.111503601074219f},
      {25, 17, 199.982177734375f, 136.98194885253906f},
      {49, 49, 392.5117492675781f, 393.1650085449219f},
      {1, 49, 7.656308650970459f, 393.5238037109375f},
      {37, 2, 296.9593505859375f, 13.402379989624023f},
      // The outer corners lie 52 units beyond the area.
      {0, 0, -52, -52},
      {50, 50, 452, 452},
      {0, 50, -52, 452},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.i << ", " << row.j);
    Vec2 p = ground_corner_position(row.i, row.j);
    EXPECT_EQ(p.x, row.x);
    EXPECT_EQ(p.y, row.y);
  }
  for (uint32_t i = 1; i < 50; ++i) {
    Vec2 p = ground_corner_position(i, 50 - i);
    EXPECT_LE(std::fabs(p.x - 8.0f * i), 2.6f);
    EXPECT_LE(std::fabs(p.y - 8.0f * (50 - i)), 2.6f);
  }
}

TEST_F(GroundGridTest, NeighbouringCellsShareTheirCorners) {
  ground_paint_at(centre(10, 10), kMeadow);
  ground_paint_at(centre(11, 10), kMoss);
  ground_paint_at(centre(10, 11), kMud);
  const GroundQuadVertex* a = &ground_grid.quads[6 * (10 * 50 + 10)];
  const GroundQuadVertex* right = &ground_grid.quads[6 * (10 * 50 + 11)];
  const GroundQuadVertex* up = &ground_grid.quads[6 * (11 * 50 + 10)];
  // Quad vertices A, B, C, C, D, A.
  EXPECT_EQ(a[1].x, right[0].x);
  EXPECT_EQ(a[1].y, right[0].y);
  EXPECT_EQ(a[2].x, right[4].x);
  EXPECT_EQ(a[2].y, up[1].y);
  EXPECT_EQ(a[4].x, up[0].x);
  // The texture repeats every 8 units, from a whole-number origin near the quad.
  for (int v = 0; v < 6; ++v) {
    EXPECT_NEAR(a[v].s - a[0].s, (a[v].x - a[0].x) / 8, 1e-5f);
    EXPECT_GE(a[v].s, 0.0f);
    EXPECT_LT(a[v].s, 3.0f);
    EXPECT_GE(a[v].t, 0.0f);
    EXPECT_LT(a[v].t, 3.0f);
  }
}

TEST_F(GroundGridTest, BrushPaintsTheNearestInnerCell) {
  const struct {
    const char* what;
    Vec2 point;
    uint32_t col, row;
  } rows[] = {
      {"inside a cell", {83, 101}, 10, 12},
      {"outside the area, below and left", {-500, -30}, 1, 1},
      {"on the outer ring", {399, 201}, 48, 25},
      {"far beyond the top right", {1e7f, 1e7f}, 48, 48},
      {"exactly between two centres takes the lower column", {88, 100}, 10, 12},
      {"exactly between two centres takes the lower row", {84, 96}, 10, 11},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ground_init(nullptr);
    ground_paint_at(row.point, kMeadow);
    EXPECT_EQ(cell(row.col, row.row), kMeadow);
    ByteBuffer payload = payload_of(ground_encode_grid());
    int painted = 0;
    for (int k = 0; k < payload.length; ++k)
      painted += (payload.data[k] & 15) != 0 || (payload.data[k] >> 4) != 0;
    EXPECT_EQ(painted, 1);
  }
}

TEST_F(GroundGridTest, BaseSurfaceErasesAndTheSameValueChangesNothing) {
  const uint32_t pos = 20 * 50 + 20;
  ground_paint_at(centre(20, 20), kMoss);
  ASSERT_EQ(cell(20, 20), kMoss);
  ASSERT_EQ(blend_count(20, 20), 48);
  // A second stroke with the same value rebuilds nothing: a marked vertex stays.
  ground_grid.quads[6 * pos].x = 1234.0f;
  ground_grid.blend_counts[pos] = 42;
  ground_paint_at(centre(20, 20), kMoss);
  EXPECT_EQ(ground_grid.quads[6 * pos].x, 1234.0f);
  EXPECT_EQ(blend_count(20, 20), 42);
  // Grass is the base surface (index 0): painting it clears the cell.
  ground_paint_at(centre(20, 20), 1);
  EXPECT_EQ(cell(20, 20), 0);
  EXPECT_EQ(blend_count(20, 20), 0);
}

TEST_F(GroundGridTest, PaintSpillsIntoEveryLowerNeighbour) {
  // A lone painted cell blends into all eight unpainted neighbours.
  ground_paint_at(centre(5, 5), kMoss);
  EXPECT_EQ(blend_count(5, 5), 48);
  for (uint32_t row = 4; row <= 6; ++row) {
    for (uint32_t col = 4; col <= 6; ++col) {
      if (col != 5 || row != 5) {
        EXPECT_EQ(blend_count(col, row), 0);
      }
    }
  }

  // Surrounded by higher paint except on its right: only the type 4 blend into the right cell.
  for (uint32_t row = 19; row <= 21; ++row) {
    for (uint32_t col = 19; col <= 20; ++col) ground_paint_at(centre(col, row), kMud);
  }
  ground_paint_at(centre(20, 20), kMoss);
  ground_paint_at(centre(21, 19), kMud);
  ground_paint_at(centre(21, 21), kMud);
  ASSERT_EQ(cell(21, 20), 0);
  ASSERT_EQ(blend_count(20, 20), 6);
  const GroundBlendVertex* quad = &ground_grid.blends[48 * (20 * 50 + 20)];
  // It covers the left 70 % of the right neighbour, with the middle-right cell of the mask atlas.
  const Vec2 a = ground_corner_position(21, 20);
  const Vec2 b = ground_corner_position(22, 20);
  const Vec2 d = ground_corner_position(21, 21);
  EXPECT_FLOAT_EQ(quad[0].x, a.x);
  EXPECT_FLOAT_EQ(quad[0].y, a.y);
  EXPECT_FLOAT_EQ(quad[1].x, a.x + (b.x - a.x) * 0.7f);
  EXPECT_FLOAT_EQ(quad[4].x, d.x);
  EXPECT_FLOAT_EQ(quad[4].y, d.y);
  const float mask[6][2] = {{2.0f / 3, 2.0f / 3}, {1, 2.0f / 3},        {1, 1.0f / 3},
                            {1, 1.0f / 3},        {2.0f / 3, 1.0f / 3}, {2.0f / 3, 2.0f / 3}};
  for (int v = 0; v < 6; ++v) {
    EXPECT_FLOAT_EQ(quad[v].s1, mask[v][0]) << v;
    EXPECT_FLOAT_EQ(quad[v].t1, mask[v][1]) << v;
  }
  // Of two different paints only the higher spills into the lower: the mud cell left of the moss
  // spills into it and into its three unpainted neighbours on the left.
  EXPECT_EQ(blend_count(19, 20), 6 * 4);
}

TEST_F(GroundGridTest, NewAreaSurfaceClearsItsOwnPaintOnly) {
  ground_paint_at(centre(10, 10), kMeadow);
  ground_paint_at(centre(30, 30), kMoss);
  ground_select_surface("meadow");
  EXPECT_EQ(area_surface_index, 1);
  EXPECT_EQ(cell(10, 10), 0);
  EXPECT_EQ(cell(30, 30), kMoss);
  // Painting meadow now erases; grass paints.
  ground_paint_at(centre(30, 30), kMeadow);
  EXPECT_EQ(cell(30, 30), 0);
  ground_paint_at(centre(30, 30), 1);
  EXPECT_EQ(cell(30, 30), 1);

  // A name the theme lacks keeps the base surface (an index of -1 would break drawing).
  LogCapture log;
  ground_select_surface("lava");
  EXPECT_EQ(area_surface_index, 1);
  EXPECT_EQ(cell(30, 30), 1);
  EXPECT_TRUE(log.contains("has no surface \"lava\""));
}

TEST_F(GroundGridTest, DecalsRoundTrip) {
  ByteBuffer written = byte_buffer_make(1250);
  written.length = 1250;
  for (int k = 0; k < 1250; ++k) written.data[k] = static_cast<uint8_t>((k * 37) ^ (k >> 3));
  ground_init(decals_of(written).c_str());
  // Cell 2k is the low nibble of byte k; the outer ring is never painted.
  EXPECT_EQ(cell(1, 1), written.data[25] >> 4);
  EXPECT_EQ(cell(2, 1), written.data[26] & 15);
  EXPECT_EQ(cell(0, 10), 0);
  EXPECT_EQ(cell(49, 10), 0);
  EXPECT_EQ(cell(10, 0), 0);
  EXPECT_EQ(cell(10, 49), 0);
  ByteBuffer read = payload_of(ground_encode_grid());
  ASSERT_EQ(read.length, 1250);
  for (uint32_t pos = 0; pos < 2500; ++pos) {
    const uint32_t col = pos % 50, row = pos / 50;
    const bool ring = col == 0 || row == 0 || col == 49 || row == 49;
    const uint8_t nibble = pos % 2 ? written.data[pos / 2] >> 4 : written.data[pos / 2] & 15;
    const uint8_t back = pos % 2 ? read.data[pos / 2] >> 4 : read.data[pos / 2] & 15;
    ASSERT_EQ(back, ring ? 0 : nibble) << pos;
  }
  // Loading rebuilt every painted cell's quad and blends.
  EXPECT_GT(blend_count(24, 24) + blend_count(25, 24) + blend_count(26, 24), 0);
}

TEST_F(GroundGridTest, UnusableDecalsLeaveTheGroundUnpainted) {
  ByteBuffer short_payload = byte_buffer_make(1249);
  short_payload.length = 1249;
  ByteBuffer wide_payload = byte_buffer_make(2500);  // a 2 x 1 area's grid
  wide_payload.length = 2500;
  ByteBuffer zeros = byte_buffer_make(16 << 20);  // inflates to 16 MiB
  zeros.length = 16 << 20;
  for (ByteBuffer* payload : {&short_payload, &wide_payload}) {
    for (int k = 0; k < payload->length; ++k) payload->data[k] = 0x33;
  }
  const struct {
    const char* what;
    std::string decals;
  } rows[] = {
      {"empty", ""},
      {"not base64", "#!?"},
      {"not zlib", utils_base64_encode(short_payload)},
      {"one byte short", decals_of(short_payload)},
      {"another area's grid", decals_of(wide_payload)},
      {"a stream that inflates far beyond the grid", decals_of(zeros)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ground_paint_at(centre(7, 7), kMoss);
    LogCapture log;
    ground_init(row.decals.c_str());
    EXPECT_EQ(cell(7, 7), 0);
    EXPECT_EQ(cell(20, 20), 0);
    EXPECT_FALSE(log.lines().empty());
    // Memory follows the area size, not the text.
    EXPECT_EQ(ground_grid.cells.capacity, 2500u);
  }
}

TEST_F(GroundGridTest, ValueThatDoesNotFitTheDecalsIsRefused) {
  LogCapture log;
  ground_paint_at(centre(10, 10), 16);
  EXPECT_EQ(cell(10, 10), 0);
  EXPECT_TRUE(log.contains("value 16"));
  ground_paint_at(centre(10, 10), 15);
  EXPECT_EQ(cell(10, 10), 15);
}

TEST_F(GroundGridTest, DestroyReleasesTheGridUntilTheNextInit) {
  ground_paint_at(centre(10, 10), kMoss);
  ground_destroy();
  EXPECT_EQ(ground_grid.width, 0u);
  EXPECT_EQ(ground_grid.height, 0u);
  EXPECT_EQ(ground_grid.cells.capacity, 0u);
  EXPECT_EQ(ground_grid.quads.capacity, 0u);
  EXPECT_EQ(ground_grid.blends.capacity, 0u);
  EXPECT_EQ(ground_grid.blend_counts.capacity, 0u);
  EXPECT_EQ(ground_grid.surface_textures.capacity, 0u);
  ground_init(nullptr);
  EXPECT_EQ(ground_grid.cells.size, 2500u);
  EXPECT_EQ(cell(10, 10), 0);
}

TEST_F(GroundGridTest, StorageGrowsToTheAreaAndIsKept) {
  ASSERT_TRUE(res_set_track_area(2, 1, "grass"));
  ground_init(nullptr);
  EXPECT_EQ(ground_grid.width, 100u);
  EXPECT_EQ(ground_grid.cells.capacity, 5000u);
  EXPECT_EQ(ground_grid.blends.capacity, 48u * 5000);
  ASSERT_TRUE(res_set_track_area(1, 1, "grass"));
  ground_init(nullptr);
  EXPECT_EQ(ground_grid.cells.size, 2500u);
  EXPECT_EQ(ground_grid.cells.capacity, 5000u);
  // An area size the resource list does not offer never reaches the grid.
  EXPECT_FALSE(res_set_track_area(200, 200, "grass"));
  ground_init(nullptr);
  EXPECT_EQ(ground_grid.cells.size, 2500u);
}

}  // namespace
