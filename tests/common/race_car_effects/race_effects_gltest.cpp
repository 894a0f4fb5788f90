// Skid marks, headlight beams and rain: what each step keeps and what the drawing leaves in pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/race_car_effects/headlight_beams.h"
#include "common/race_car_effects/rain_effect.h"
#include "common/race_car_effects/skidmarks.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/top_view.h"

namespace {

// The drawable shows world x -12..12 and y -6.75..6.75 from above.
constexpr AxisBox kEffectsView = {-12, -6.75f, 12, 6.75f};

// Returns null when no loaded theme has the name; use() turns that into a test failure.
Theme* theme_named(const char* name) {
  for (Theme* theme : theme_list) {
    if (std::strcmp(theme->name, name) == 0) return theme;
  }
  return nullptr;
}

// The sum runs from 0 to 765, so a difference of 60 means about 20 in each channel.
int brightness(const Rgba& p) { return p.r + p.g + p.b; }

// Theme, daytime and weather are globals that the effects read, so each test saves them, starts
// from clear weather by day and puts them back. The resources are loaded once for the whole suite,
// so a test that edits a theme has to undo its edit itself.
class RaceEffectsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    saved_theme_ = current_theme;
    saved_daytime_ = current_daytime;
    saved_weather_ = current_weather;
    use("theme1", 1, 1);
    test_gfx_prepare();
    test_set_top_view(kEffectsView,
                      {SHADER_PARTICLE, SHADER_PARTICLE_FOG, SHADER_LIGHT_BEAM, SHADER_CAR_FLARE});
  }
  void TearDown() override {
    current_theme = saved_theme_;
    current_daytime = saved_daytime_;
    current_weather = saved_weather_;
  }

  // Daytimes count from 1 but daytime_configs from 0: daytime 3 is entry [2]. Weather 1 is the dry
  // case and 2 the rainy one.
  static void use(const char* theme, int32_t daytime, int32_t weather) {
    current_theme = theme_named(theme);
    ASSERT_NE(current_theme, nullptr) << theme;
    current_daytime = daytime;
    current_weather = weather;
  }

  // Mid grey leaves room both ways, so marks can darken it and beams can brighten it.
  static void clear_grey() {
    gl.ClearColor(0.5f, 0.5f, 0.5f, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // A centre pixel of the drawable for world (x, y) of the top view.
  static Rgba pixel_at(float x, float y) {
    // World x 0 gives (0 + 12) / 24 = 0.5, the middle column. The cast cuts off the fraction, and
    // x = 12 would give the column just past the last one, so points have to stay below the view's
    // upper edges.
    const int px = static_cast<int>((x - kEffectsView.min_x) / (kEffectsView.max_x - kEffectsView.min_x) *
                                    kTestDrawableWidth);
    const int py = static_cast<int>((y - kEffectsView.min_y) / (kEffectsView.max_y - kEffectsView.min_y) *
                                    kTestDrawableHeight);
    return test_read_pixel(px, py);
  }

  Theme* saved_theme_ = nullptr;
  int32_t saved_daytime_ = 1, saved_weather_ = 1;
};

// A step of a car drifting along +x at x, four wheels across y -3..3 on flat ground.
SkidStep drift_at(float x, float previous_x, float drift = 1.0f) {
  // Zeroed first, so obstacle_contact is false unless a test sets it.
  SkidStep step{};
  step.drift = drift;
  // Wheels 2 apart with tyres 2 wide give marks that touch: together they cover y -4 to 4 without
  // a gap.
  const float wheel_y[4] = {-3, -1, 1, 3};
  for (int w = 0; w < 4; ++w) {
    step.wheel_contact[w] = true;
    step.contact_point[w] = Vector3{x, wheel_y[w], 0};
    step.contact_normal[w] = Vector3{0, 0, 1};
  }
  step.tyre_width = 2;
  step.position = Vector3{x, 0, 0.5f};
  step.previous_position = Vector3{previous_x, 0, 0.5f};
  const float dark[4] = {0.1f, 0.1f, 0.1f, 1};
  std::memcpy(step.color, dark, sizeof dark);
  return step;
}

class SkidmarksTest : public RaceEffectsTest {
 protected:
  void SetUp() override {
    // The base sets up the GL state and resources before the trail is created; TearDown goes the
    // other way round, so the trail is destroyed while they still exist.
    RaceEffectsTest::SetUp();
    skidmarks_create(&trail_);
  }
  void TearDown() override {
    skidmarks_destroy(&trail_);
    RaceEffectsTest::TearDown();
  }
  // Drifts from x0 by dx per step for n steps.
  void drift(float x0, float dx, int n) {
    // The first pair lands at x0 + dx, not at x0: drift(0, 0.6f, 3) places pairs at 0.6, 1.2 and
    // 1.8. The tests pass 0.6 because it is more than the half metre needed, so every step adds a
    // pair.
    for (int i = 1; i <= n; ++i) skidmarks_step(&trail_, drift_at(x0 + dx * i, x0 + dx * (i - 1)));
  }
  SkidmarkTrail trail_;
};

TEST_F(SkidmarksTest, PairsComeAtTheFirstStepAndThenEveryHalfMetre) {
  // The first pair needs no distance.
  skidmarks_step(&trail_, drift_at(0.01f, 0));
  EXPECT_EQ(trail_.strips[0].size, 2u);
  // 0.5 exactly from the first pair (placed at 0.01) is not more than 0.5.
  skidmarks_step(&trail_, drift_at(0.51f, 0.01f));
  EXPECT_EQ(trail_.strips[0].size, 2u);
  // The distance counts from the last pair, not from the previous step: this step is only 0.01
  // long, but 0.52 - 0.01 = 0.51 is more than 0.5.
  skidmarks_step(&trail_, drift_at(0.52f, 0.51f));
  EXPECT_EQ(trail_.strips[3].size, 4u);
  EXPECT_FLOAT_EQ(trail_.strips[0][0].position[1], -2.0f);  // p + side: half a tyre to +y
  EXPECT_FLOAT_EQ(trail_.strips[0][1].position[1], -4.0f);
  EXPECT_FLOAT_EQ(trail_.strips[0][1].uv[1], 0.25f);
  EXPECT_EQ(trail_.strips[0][0].color[3], 255);
}

TEST_F(SkidmarksTest, ASinglePairDriftIsDroppedAndALongerOneBecomesABatch) {
  skidmarks_step(&trail_, drift_at(0.1f, 0));
  // One pair spans no area, so there is nothing to draw and no batch is made of it.
  skidmarks_step(&trail_, drift_at(0.2f, 0.1f, 0.2f));  // the drift ends
  EXPECT_EQ(trail_.strips[0].size, 0u);
  EXPECT_EQ(trail_.batches.size, 0u);

  drift(0, 0.6f, 3);
  skidmarks_step(&trail_, drift_at(2.0f, 1.8f, 0.3f));  // 0.3 is not a drift
  ASSERT_EQ(trail_.batches.size, 1u);
  // Three pairs make 6 vertices for each of the four wheels, 24 in all. The 6 extra do not depend
  // on the length: a full strip gives 4 * 256 + 6.
  EXPECT_EQ(trail_.batches[0].vertex_count, 4 * 6 + 6);
  EXPECT_EQ(trail_.strips[0].size, 0u);
}

TEST_F(SkidmarksTest, OneWheelInTheAirFlushesAtOnce) {
  drift(0, 0.6f, 2);
  SkidStep lifted = drift_at(1.8f, 1.2f);
  // Wheel 2 is lifted but strip 0 is checked below: one wheel off the ground ends the marks of the
  // others too.
  lifted.wheel_contact[2] = false;
  skidmarks_step(&trail_, lifted);
  EXPECT_EQ(trail_.batches.size, 1u);
  EXPECT_EQ(trail_.strips[0].size, 0u);
  // A hit of an obstacle ends the drift the same way.
  drift(2, 0.6f, 2);
  // All wheels touch and the drift is full here, so the obstacle flag alone has to end it.
  SkidStep hit = drift_at(3.8f, 3.2f);
  hit.obstacle_contact = true;
  skidmarks_step(&trail_, hit);
  EXPECT_EQ(trail_.batches.size, 2u);
}

TEST_F(SkidmarksTest, AFullStripContinuesFromItsLastPair) {
  // 128 pairs of 2 vertices fill a strip to 256. It stays open at that size, and only the next
  // pair turns it into a batch.
  drift(0, 0.6f, 128);
  ASSERT_EQ(trail_.strips[0].size, 256u);
  const float last_x = trail_.strips[0][255].position[0];
  // Starts at 128 * 0.6, where the first run stopped, so the new pair is again 0.6 further on.
  drift(128 * 0.6f, 0.6f, 1);
  ASSERT_EQ(trail_.batches.size, 1u);
  EXPECT_EQ(trail_.batches[0].vertex_count, 4 * 256 + 6);
  ASSERT_EQ(trail_.strips[0].size, 4u);  // the kept pair and the new one
  // Old vertices 254 and 255 become 0 and 1 of the new strip, so the marks run on without a gap
  // between the two batches.
  EXPECT_FLOAT_EQ(trail_.strips[0][1].position[0], last_x);
}

TEST_F(SkidmarksTest, FinishedBatchesAreCappedOldestFirst) {
  // Each round lays two pairs and then ends the drift, which makes one batch, so three more are
  // finished than the trail may hold.
  for (uint32_t i = 0; i < kSkidMaxBatches + 3; ++i) {
    drift(0, 0.6f, 2);
    skidmarks_step(&trail_, drift_at(2, 1.2f, 0));
  }
  EXPECT_EQ(trail_.batches.size, kSkidMaxBatches);
}

TEST_F(SkidmarksTest, MarksDarkenTheGroundAfterADrift) {
  drift(-8, 0.6f, 20);                            // finished batch from x -8 to 4
  skidmarks_step(&trail_, drift_at(4, 3.4f, 0));  // ends it
  drift(5, 0.6f, 6);                              // open strips from x 5 to 8.6
  clear_grey();
  // The reference is read back from an untouched corner, because 0.5 may be stored as 127 or 128.
  const int grey = brightness(pixel_at(-11, 6));
  skidmarks_draw(&trail_);
  // y -3 is the middle of wheel 0's mark and y 1 that of wheel 2's, while 5.5 is outside the outer
  // edge at 4.
  EXPECT_LT(brightness(pixel_at(-2, -3)), grey - 60) << "finished batch";
  EXPECT_LT(brightness(pixel_at(7, 1)), grey - 60) << "open strip";
  EXPECT_EQ(brightness(pixel_at(-2, 5.5f)), grey) << "beside the marks";
}

class HeadlightBeamsTest : public RaceEffectsTest {};

TEST_F(HeadlightBeamsTest, BeamCountComesFromTheDaytimeAndWeather) {
  use("theme1", 1, 1);
  HeadlightBeams day;
  headlight_beams_create(&day);
  EXPECT_EQ(day.count, 0);
  // Without beams no buffer is created, so update, draw and destroy all have to cope with a zero
  // count.
  EXPECT_EQ(day.ring.buffers[0], 0u);
  headlight_beams_update(&day, Vector3{0, 0, 0}, Vector3{1, 0, 0});  // writes and draws nothing
  headlight_beams_draw(&day);
  headlight_beams_destroy(&day);

  use("theme1", 3, 1);
  HeadlightBeams night;
  headlight_beams_create(&night);
  EXPECT_EQ(night.count, res_current_light_block().headlights);
  EXPECT_GT(night.count, 0);
  headlight_beams_destroy(&night);
}

TEST_F(HeadlightBeamsTest, ThreeBeamsAreThreeQuadsAheadOfTheCar) {
  BeamVertex quads[12];
  headlight_beam_quads(3, Vector3{0, 0, 1}, Vector3{2, 0, 0}, Vector3{-10, 0, 20}, quads);
  // The direction passed in has length 2, yet the far edges are expected at 55, 58 and 60
  // themselves, so a beam's reach does not grow with it.
  const float lengths[3] = {55, 58, 60}, half_widths[3] = {30.4f, 50.4f, 20};
  for (int i = 0; i < 3; ++i) {
    const BeamVertex* q = quads + 4 * i;
    EXPECT_FLOAT_EQ(q[1].position[0], lengths[i]);
    EXPECT_NEAR(std::fabs(q[0].position[1]), half_widths[i], 1e-3f);
    EXPECT_EQ(q[2].uv[0], 255);
    // Alpha 51 is 0.2 * 255: only the third beam has colour at this corner, the first two start
    // from nothing.
    EXPECT_EQ(q[0].color[3], i == 2 ? 51 : 0);
  }
}

TEST_F(HeadlightBeamsTest, BeamsBrightenTheGroundAtNight) {
  use("theme1", 3, 1);
  DaytimeConfig& night = current_theme->daytime_configs[2];
  // The config belongs to the loaded theme that later tests share, so the old count is kept and
  // written back at the end. The new one has to be in place before headlight_beams_create reads
  // it.
  const int32_t saved = night.dry.headlights;
  night.dry.headlights = 3;
  HeadlightBeams beams;
  headlight_beams_create(&beams);
  EXPECT_EQ(beams.count, 3);
  clear_grey();
  const int grey = brightness(pixel_at(-11, 0));
  // The car at the left edge looking along +x, the eye behind and above it.
  gfx_state.eye_position[0] = -30;
  gfx_state.eye_position[1] = 0;
  gfx_state.eye_position[2] = 10;
  headlight_beams_update(&beams, Vector3{-11.5f, 0, 0}, Vector3{1, 0, 0});
  headlight_beams_draw(&beams);
  // This point is 11.5 ahead of the car, well within the shortest beam's 55.
  EXPECT_GT(brightness(pixel_at(0, 0)), grey + 20);
  headlight_beams_destroy(&beams);
  night.dry.headlights = saved;
}

class RainTest : public RaceEffectsTest {};

TEST_F(RainTest, RespawnedDropsLieAboveTheVisibleGround) {
  use("theme1", 1, 2);
  RainEffect rain;
  rain_create(&rain, "theme1");
  ASSERT_GT(rain.drops.size, 0u);
  EXPECT_FALSE(rain.snow);
  // The rectangle leaves out y = 0, so a drop still lying at the origin would fail the checks.
  const RainGround ground{-5, 10, 15, 30};
  rain_move_drops(&rain, ground);
  for (const RainDrop& drop : rain.drops) {
    ASSERT_GE(drop.x, ground.x0);
    ASSERT_LE(drop.x, ground.x1);
    ASSERT_GE(drop.y, ground.y0);
    ASSERT_LE(drop.y, ground.y1);
    ASSERT_GE(drop.z, 0.0f);
    ASSERT_LE(drop.z, 20.0f);
  }
  rain_destroy(&rain);
}

TEST_F(RainTest, TheGeneratorFollowsItsRecurrence) {
  RainEffect rain;  // no GL objects: a record that was never created
  uint32_t state = 65435;
  for (int i = 0; i < 5; ++i) {
    // The low 16 bits are the number and the high 16 the carry. From 65435 the first state is
    // 18000 * 65435 = 1177830000, which gives the number 17008 and the carry 17972. The largest
    // possible result, 18000 * 65535 + 65535, still fits in 32 bits.
    state = 18000u * (state & 0xFFFFu) + (state >> 16);
    EXPECT_EQ(rain_random(&rain), state & 0xFFFFu);
  }
}

TEST_F(RainTest, TheVisibleGroundIsWhereTheViewMeetsZeroHeight) {
  // Takes no arguments: it works from the view set in SetUp, so the result has to be that view's
  // own rectangle, apart from rounding.
  const RainGround g = rain_visible_ground();
  EXPECT_NEAR(g.x0, kEffectsView.min_x, 1e-3f);
  EXPECT_NEAR(g.x1, kEffectsView.max_x, 1e-3f);
  EXPECT_NEAR(g.y0, kEffectsView.min_y, 1e-3f);
  EXPECT_NEAR(g.y1, kEffectsView.max_y, 1e-3f);
}

TEST_F(RainTest, NoDropsMoveNothingAndDrawNothing) {
  use("theme1", 1, 2);
  RainBlock& settings = current_theme->daytime_configs[0].rain;
  const int32_t saved = settings.num_drops;
  // Set before rain_create, which sizes the drops from it; with none, no buffer exists and the
  // calls below have to do nothing.
  settings.num_drops = 0;
  RainEffect rain;
  rain_create(&rain, "theme1");
  EXPECT_EQ(rain.drops.size, 0u);
  EXPECT_EQ(rain.ring.buffers[0], 0u);
  rain_step(&rain);
  clear_grey();
  const Rgba before = pixel_at(0, 0);
  rain_upload(&rain, Vector3{0, -50, 30});
  rain_draw(&rain);
  EXPECT_EQ(brightness(pixel_at(0, 0)), brightness(before));
  rain_destroy(&rain);
  settings.num_drops = saved;
}

// Counts the pixels of the drawable that differ from the grey.
int changed_pixels() {
  std::vector<uint8_t> rgba(static_cast<size_t>(kTestDrawableWidth) * kTestDrawableHeight * 4);
  gl.ReadPixels(0, 0, kTestDrawableWidth, kTestDrawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int changed = 0;
  // Red and blue are compared with 127, and their differences together must exceed 12: 6 + 6 does
  // not count, 7 + 6 does. That keeps the rounding of the clear colour out of the count.
  for (size_t i = 0; i < rgba.size(); i += 4)
    changed += (std::abs(rgba[i] - 127) + std::abs(rgba[i + 2] - 127)) > 12;
  return changed;
}

TEST_F(RainTest, RainAndSnowShowOnTheGround) {
  struct Case {
    const char* theme;
    bool snow;
  };
  for (const Case& c : {Case{"theme1", false}, Case{"theme2", true}}) {
    use(c.theme, 1, 2);
    RainBlock& settings = current_theme->daytime_configs[0].rain;
    // settings refers into the loaded theme, so the whole block is copied here and put back after
    // the draw.
    const RainBlock saved = settings;
    settings.drop_xsize = 0.15f;  // wide enough to cover pixels of the small test drawable
    settings.drop_ysize = 0.6f;
    RainEffect rain;
    rain_create(&rain, c.theme);
    // The theme name given to rain_create decides between rain and snow; the weather code is 2 in
    // both cases.
    EXPECT_EQ(rain.snow, c.snow) << c.theme;
    rain_step(&rain);
    clear_grey();
    rain_upload(&rain, Vector3{0, -50, 30});
    rain_draw(&rain);
    EXPECT_GT(changed_pixels(), 200) << c.theme;
    rain_destroy(&rain);
    settings = saved;
  }
}

}  // namespace
