/*
 * Tests where the two ends of a start gate stand for a given model name, and which area size and
 * surface index a request sets. The area tests share a fixture that fills the global size lists
 * and puts a theme with two surfaces in a scene. A refused request must leave the earlier area as
 * it was.
 */
#include "common/resources/track_area.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "tests/support/log_capture.h"
#include "tests/support/theme_fixture.h"

namespace {

TEST(StartGateEnds, SpanTheGateAcrossItsHeading) {
  const float position[2] = {100, 50};
  const struct {
    const char* model;
    float heading;
    // At heading h the first end lies d * (-sin h, cos h) from the position and the second
    // opposite it. For start12.mlz d is 7.8: heading 0 gives y 57.8, a quarter turn x 92.2.
    float a[2], b[2];
  } rows[] = {
      {"start12.mlz", 0.0f, {100, 57.8f}, {100, 42.2f}},
      {"start12.mlz", static_cast<float>(M_PI / 2), {92.2f, 50}, {107.8f, 50}},
      {"start8.mlz", 0.0f, {100, 55.5f}, {100, 44.5f}},
      {"start16.mlz", static_cast<float>(M_PI), {100, 39.5f}, {100, 60.5f}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    float a[2], b[2];
    ASSERT_TRUE(res_get_start_gate_ends(row.model, position, row.heading, a, b));
    EXPECT_NEAR(a[0], row.a[0], 1e-4f);
    EXPECT_NEAR(a[1], row.a[1], 1e-4f);
    EXPECT_NEAR(b[0], row.b[0], 1e-4f);
    EXPECT_NEAR(b[1], row.b[1], 1e-4f);
  }
  // Widths 7 and 17 have no gate: both ends stay as they were.
  for (const char* model : {"start7.mlz", "start17.mlz", "start12"}) {
    float a[2] = {-1, -2}, b[2] = {-3, -4};
    EXPECT_FALSE(res_get_start_gate_ends(model, position, 0.0f, a, b)) << model;
    EXPECT_EQ(a[0], -1.0f);
    EXPECT_EQ(b[1], -4.0f);
  }
}

class TrackArea : public testing::Test {
 protected:
  void SetUp() override {
    // The lists pair up by index: 1 by 1 and 2 by 2 are offered, 2 by 1 is not.
    for (uint32_t size : {1u, 2u}) {
      area_widths.append(size);
      area_heights.append(size);
    }
  }
  void TearDown() override {
    area_widths.destroy();
    area_heights.destroy();
  }

  ThemePtr theme_ = test_load_fixture_theme("full.json");  // grass, then the global gravel
  // Declared after theme_, so it is destroyed before the theme it was given.
  ScopedScene scene_{theme_.get(), 1, 1};
};

TEST_F(TrackArea, SurfaceByNameElseTheFirstGlobal) {
  const struct {
    const char* what;
    const char* name;
    bool grass_global;
    int32_t index;
  } rows[] = {
      {"named, though another is global", "grass", false, 0},
      {"a name the theme lacks", "sand", false, 1},
      {"no name", nullptr, false, 1},
      {"the first of two globals", nullptr, true, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // A nonzero first character marks a surface as global. Each row sets it, so none inherits it
    // from the row before.
    theme_->surfaces[0].global[0] = row.grass_global ? 'g' : 0;
    ASSERT_TRUE(res_set_track_area(2, 2, row.name));
    EXPECT_EQ(area_width, 2u);
    EXPECT_EQ(area_height, 2u);
    EXPECT_EQ(area_surface_index, row.index);
  }
}

TEST_F(TrackArea, OnlyOfferedSizesAreAccepted) {
  ASSERT_TRUE(res_set_track_area(1, 1, "grass"));
  const uint32_t refused[][2] = {{2, 1}, {0, 0}, {3, 3}, {0xffffffffu, 1}, {100000, 100000}};
  for (const auto& size : refused) {
    LogCapture log;
    EXPECT_FALSE(res_set_track_area(size[0], size[1], "gravel"));
    EXPECT_TRUE(log.contains("is not one of the offered sizes"));
  }
  // The refused calls named gravel, index 1, so an index still at 0 shows that the surface was
  // kept too.
  EXPECT_EQ(area_width, 1u);
  EXPECT_EQ(area_height, 1u);
  EXPECT_EQ(area_surface_index, 0);
}

TEST_F(TrackArea, ThemeWithoutGlobalSurfaceStops) {
  // This was the only global surface, so a request without a name has nothing to fall back on.
  theme_->surfaces[1].global[0] = 0;
  EXPECT_DEATH((void)res_set_track_area(1, 1, nullptr),
               "v full7ch nebyla v surfaces nalezena zadna s klicem");
}

}  // namespace
