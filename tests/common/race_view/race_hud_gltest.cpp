// The race HUD on the bundle's atlas and fonts: layout, countdown, what the race state and a game
// controller hide, the pixels it draws, and the stop on a sprite missing from the atlas.

#include <gtest/gtest.h>

#include <memory>

#include "common/gfx/gfx_state.h"
#include "common/race/race_state.h"
#include "common/race_view/race_hud.h"
#include "common/race_view/race_touch_controls.h"
#include "common/resources/game_resources.h"
#include "common/resources/sprite_atlas.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "tests/support/fake_race_host.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

// Runs the race HUD on a GL context with the game's resources and checks node positions, hidden
// flags, countdown sounds and drawn pixels. The resources are loaded once for the suite; SetUp
// makes touch controls around a fake host, and a test calls create() itself because the layout
// depends on the view size. Race state, controls and host then act through hud_update on the
// nodes, and hud_draw turns those into pixels. The sound bank, atlas pointer and device flag are
// globals, so whatever a test changes has to be put back.
class RaceHudTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }
  void SetUp() override {
    test_gfx_prepare();
    sound_bank.sfx_volume = 1.0f;
    controls_create(&controls, 0, RaceHostRef(host));
  }
  void TearDown() override {
    // Also runs after tests that made no HUD, so hud_destroy has to accept a default RaceHud.
    hud_destroy(&hud);
    controls_destroy(&controls);
    // Clears the global start counters, so the next countdown counts its sounds from zero.
    sound_bank = SoundBank{};
    test_gfx_prepare();
  }

  // A HUD made at the given size of the view.
  void create(int width, int height) {
    // The size must be set before hud_create, which places the nodes by it.
    gfx_set_viewport(width, height, 1.0f);
    hud_create(&hud, 0);
  }

  RaceHud hud;
  RaceTouchControls controls;
  // Kept by the fixture so that a test can change the host after the controls were made with it.
  std::shared_ptr<FakeRaceHost> host = std::make_shared<FakeRaceHost>();
};

using RaceHudDeathTest = RaceHudTest;

TEST_F(RaceHudTest, ThePlatesAndButtonsSitAtTheRightEdgeAndTheGearsInTheMiddle) {
  create(1024, 768);
  HudNode* root = hud.root.get();
  ASSERT_EQ(root->child_count, 10u);
  EXPECT_EQ(root->children[0]->x, 0.0f);    // left corner
  // In a view 1024 wide, the x values 845, 892, 884 and 954 lie 179, 132, 140 and 70 points from
  // the right edge.
  EXPECT_EQ(root->children[1]->x, 845.0f);  // right corner
  EXPECT_EQ(root->children[2]->x, 892.0f);  // damage plate
  EXPECT_EQ(root->children[2]->y, 69.0f);
  EXPECT_EQ(hud.restart_button->x, 884.0f);
  EXPECT_EQ(hud.pause_button->x, 954.0f);
  EXPECT_EQ(hud.gear_sprites[0]->y, 768.0f - 60.0f);
  EXPECT_EQ(hud.countdown_digits[0]->x, 512.0f - 125.0f);
  EXPECT_EQ(root->children[7].get(), hud.time_label.get());
  // The same RaceHud is built again at another size, so its first nodes are released here;
  // TearDown then destroys the second set.
  hud_destroy(&hud);
  create(667, 375);
  // The middle of 667 is 333.5. The digits keep the half and start at 208.5, while the gears stand
  // at a whole 317.
  for (const HudRef& gear : hud.gear_sprites) EXPECT_EQ(gear->x, 317.0f);
  EXPECT_EQ(hud.countdown_digits[0]->x, 333.5f - 125.0f);
}

TEST_F(RaceHudTest, TheCountdownRunsThreeDigitsOfSixtyStepsWithItsSounds) {
  create(1024, 768);
  hud_reset_for_start(&hud);
  EXPECT_FALSE(hud.countdown_digits[2]->hidden);
  // Three digits of 60 ticks make 180. The first 179 return 1, and the 180th, called after the
  // loop, returns 0.
  for (int tick = 1; tick <= 179; ++tick) {
    ASSERT_EQ(hud_countdown_tick(&hud), 1) << tick;
    if (tick == 60) {
      // The tick that brings a digit down to 0.04 also hides it and shows the next at full size,
      // so no tick passes without a digit.
      EXPECT_NEAR(hud.countdown_digits[2]->scale, 0.04f, 1e-6);
      EXPECT_TRUE(hud.countdown_digits[2]->hidden);
      EXPECT_FALSE(hud.countdown_digits[1]->hidden);
      EXPECT_EQ(hud.countdown_digits[1]->scale, 1.0f);
    }
  }
  EXPECT_EQ(sound_bank.effect_starts[SOUND_TIMER_TICK], 3u);
  EXPECT_EQ(sound_bank.effect_starts[SOUND_START], 0u);
  EXPECT_EQ(hud_countdown_tick(&hud), 0);
  EXPECT_EQ(sound_bank.effect_starts[SOUND_START], 1u);
  for (const HudRef& digit : hud.countdown_digits) EXPECT_TRUE(digit->hidden);
  // The 0 comes only on the tick that ends the countdown. A further call returns 1 again without a
  // sound or a new step, so a caller must act on the 0 when it gets it.
  EXPECT_EQ(hud_countdown_tick(&hud), 1);
  EXPECT_EQ(hud.countdown_step, 0);
  EXPECT_EQ(sound_bank.effect_starts[SOUND_TIMER_TICK], 3u);
}

TEST_F(RaceHudTest, TheFinishHidesSpeedGearsAndControlsAndAControllerHidesTheControls) {
  create(1024, 768);
  hud_reset_in_place(&hud);
  // Shown by hand to give the finish a gear to hide; the update of a running race leaves it as it
  // is.
  hud.gear_sprites[3]->hidden = 0;
  hud_update(&hud, RACE_RUNNING, &controls, 1.0f / 60);
  EXPECT_FALSE(hud.speed_label->hidden);
  EXPECT_FALSE(hud.gear_sprites[3]->hidden);
  EXPECT_FALSE(hud.controls_group->hidden);
  hud_update(&hud, RACE_FINISHED, &controls, 1.0f / 60);
  EXPECT_TRUE(hud.speed_label->hidden);
  EXPECT_TRUE(hud.gear_sprites[3]->hidden);
  EXPECT_TRUE(hud.controls_group->hidden);

  host->controller_connected = true;
  hud_update(&hud, RACE_RUNNING, &controls, 1.0f / 60);
  EXPECT_TRUE(hud.controls_group->hidden);
  EXPECT_FALSE(hud.pause_button->hidden);
  EXPECT_FALSE(hud.restart_button->hidden);
  isAppleTV = 1;
  // The update before left the group hidden, so it is shown by hand to see that on Apple TV a
  // connected controller does not hide it.
  hud.controls_group->hidden = 0;
  hud_update(&hud, RACE_RUNNING, &controls, 1.0f / 60);
  EXPECT_FALSE(hud.controls_group->hidden);
  // TearDown does not reset this global. The EXPECT checks above do not leave the test when they
  // fail, so this line is still reached.
  isAppleTV = 0;
}

TEST_F(RaceHudTest, PressedButtonsShowTheirPressedImages) {
  create(1024, 768);
  controls.pause = 1;
  hud_update(&hud, RACE_RUNNING, &controls, 0);
  EXPECT_TRUE(hud.pause_button->hidden);
  EXPECT_FALSE(hud.pause_button_pressed->hidden);
  EXPECT_FALSE(hud.restart_button->hidden);
  EXPECT_TRUE(hud.restart_button_pressed->hidden);
}

TEST_F(RaceHudTest, TheStartSlidesTheHudInFromAboveAndTheFinishOut) {
  create(1024, 768);
  hud_reset_for_start(&hud);
  EXPECT_EQ(hud.root->y, -150.0f);
  // HUD y grows downwards, so -150 is above the view. One step of 0.3 seconds completes the slide
  // and stops exactly at its end, here and on the way out.
  hud_update(&hud, RACE_COUNTDOWN, &controls, 0.3f);
  EXPECT_FLOAT_EQ(hud.root->y, 0.0f);
  hud_slide_out(&hud);
  hud_update(&hud, RACE_FINISHED, &controls, 0.3f);
  EXPECT_FLOAT_EQ(hud.root->y, -150.0f);
}

TEST_F(RaceHudTest, DrawnAfterAResetThePlatesTimeAndDigitShowWhereTheLayoutPutsThem) {
  create(kTestDrawableWidth, kTestDrawableHeight);
  // hud_reset_for_start would put the root at -150, and the update of 0 seconds below would not
  // bring it down to the sampled spots.
  hud_reset_in_place(&hud);
  hud_format_label(hud.time_label->text, "%s", "00:12.34");
  hud_update(&hud, RACE_COUNTDOWN, &controls, 0);
  const int w = kTestDrawableWidth, h = kTestDrawableHeight;
  float projection[16];
  gfx_screen_projection(static_cast<float>(w), static_cast<float>(h), projection);
  const struct {
    const char* name;
    int x, y;  // HUD points, y down
  } spots[] = {{"left corner", 4, 4}, {"right corner", w - 160, 30}, {"countdown digit", w / 2, h / 2}};
  for (const auto& spot : spots) {
    gl.ClearColor(0, 0, 0, 0);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Spots count y from the top but pixels are read from the bottom, so a spot at y 4 is read in
    // row h - 5.
    const Rgba before = test_read_pixel(spot.x, h - 1 - spot.y);
    hud_draw(&hud, projection);
    const Rgba after = test_read_pixel(spot.x, h - 1 - spot.y);
    // After a clear to zero, drawn colour can only raise the sum, so changes in two channels
    // cannot cancel out.
    EXPECT_NE(before.r + before.g + before.b + before.a, after.r + after.g + after.b + after.a) << spot.name;
  }
  // The time label's digits darken or lighten some pixel of its box over the left corner.
  gfx_clear(GL_COLOR_BUFFER_BIT);
  // The HUD is drawn first with an empty label as the baseline, so a difference in the second
  // drawing comes from the time text alone.
  hud.time_label->text[0] = '\0';
  hud_draw(&hud, projection);
  std::vector<Rgba> without;
  for (int x = 0; x < 120; x += 2) without.push_back(test_read_pixel(x, h - 1 - 34));
  gfx_clear(GL_COLOR_BUFFER_BIT);
  hud_format_label(hud.time_label->text, "%s", "00:12.34");
  hud_draw(&hud, projection);
  int changed = 0;
  for (int x = 0, i = 0; x < 120; x += 2, ++i) {
    const Rgba with = test_read_pixel(x, h - 1 - 34);
    changed += with.r != without[i].r || with.g != without[i].g || with.b != without[i].b;
  }
  // One changed sample among the 60 is enough, as the glyph shapes decide which pixels of the row
  // are covered.
  EXPECT_GT(changed, 0);
}

TEST_F(RaceHudDeathTest, LabelsHoldSixtyFourCharactersAndALongerTextStops) {
  char text[TEXT_LABEL_BYTES];
  const std::string sixty_five(65, 'x');
  // A text of 65 characters is still accepted but comes back cut to 64; one of 66 ends the
  // process.
  EXPECT_EQ(std::string(hud_format_label(text, "%s", sixty_five.c_str())), std::string(64, 'x'));
  const std::string sixty_six(66, 'x');
  EXPECT_DEATH(hud_format_label(text, "%s", sixty_six.c_str()), "HUD label too long");
}

TEST_F(RaceHudDeathTest, ASpriteMissingFromTheAtlasStopsBeforeAnyNodeIsBuilt) {
  // No HUD has been made in this test, so the atlas is loaded here before its pointer is saved and
  // swapped.
  res_load_hud_resources();
  SpriteAtlas* bundle_atlas = hud_atlas;
  SpriteAtlas empty{};
  hud_atlas = &empty;
  // The death check runs in a child process, so the fixture here goes on. With no sprites in the
  // atlas, the message names the first one that hud_create asks for.
  EXPECT_DEATH(hud_create(&hud, 0), "HUD atlas hud_sprites_tp.json has no sprite race_left_corner.png");
  // The empty atlas is a local, so the global pointer would dangle after the test if it were not
  // put back.
  hud_atlas = bundle_atlas;
}

}  // namespace
