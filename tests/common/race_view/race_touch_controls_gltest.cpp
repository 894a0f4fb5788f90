// The on-screen controls' layouts from the real controls atlas: sprites of each scheme, their hit
// circles, what a finger presses and how the buttons look up and pressed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/race/race_state.h"
#include "common/race_view/race_touch_controls.h"
#include "common/resources/game_resources.h"
#include "common/resources/sprite_atlas.h"
#include "common/utils/device.h"
#include "platform/device/device_profile.h"
#include "tests/support/fake_race_host.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_touch.h"

namespace {

// The HUD is 1024 x 768 units for the group node, the projection and the pixel lookups alike; a
// figure changed in just one of them would sum the wrong pixels.
constexpr float kHudWidth = 1024, kHudHeight = 768;

// The name must be in the loaded atlas, since the result of the lookup is dereferenced without a
// check.
const Sprite& sprite(const char* name) { return *controls_atlas->sprites.find(name); }

// The atlas is loaded once for the suite, while each test gets its own host, controls and empty
// HUD group. Tests call lay_out to fill the group and then look at the nodes and circles it made.
class TouchControlsLayoutTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    // The device flags are globals that outlive a test. The three phone flags are then cleared,
    // which makes the device count as a tablet; screen3x is saved but keeps its value.
    saved_ = {isPhoneEarly, isPhoneMid, isPhoneLate, screen3x};
    isPhoneEarly = isPhoneMid = isPhoneLate = 0;
    test_gfx_prepare();
    // The corners are read when a layout is applied, not when the controls are created, so a test
    // may still replace them after SetUp. The wheel has only an x key because its height follows
    // from the bottom edge.
    host_->control_settings = {{"right_x", 600},       {"right_y", 500},       {"left_x", 50},
                               {"left_y", 500},        {"brake_x", 300},       {"brake_y", 480},
                               {"accelerator_x", 760}, {"accelerator_y", 480}, {"brake2_x", 500},
                               {"brake2_y", 100},      {"wheel_x", 20}};
    controls_create(&controls_, 0, RaceHostRef(host_));
    ControlsHud hud;
    hud.controls_group = hud_create_group_node(0, 0, kHudWidth, kHudHeight);
    hud.height = kHudHeight;
    controls_attach_hud(&controls_, hud);
  }
  void TearDown() override {
    controls_destroy(&controls_);
    isPhoneEarly = saved_[0];
    isPhoneMid = saved_[1];
    isPhoneLate = saved_[2];
    screen3x = saved_[3];
  }

  // Applies the scheme and returns the first layout found, or null when the type has none. The
  // pointer is borrowed from controls_.layouts, so tests fetch it again after each change of
  // scheme.
  ControlLayout* lay_out(int32_t type) {
    controls_.control_type = type;
    controls_apply_layout(&controls_);
    for (const auto& layout : controls_.layouts) {
      if (layout) return layout.get();
    }
    return nullptr;
  }

  // Draws the controls group with 1024 x 768 HUD units filling the drawable; the summed brightness of
  // the pixels within the node's rectangle.
  long drawn_brightness(const HudNode* node) {
    // Column-major, mapping x from 0..1024 to -1..1 and y from 0..768 to 1..-1, so that y grows
    // downwards: the HUD point (512, 384) lands at the centre, (0, 0).
    float projection[16] = {};
    projection[0] = 2.0f / kHudWidth;
    projection[5] = -2.0f / kHudHeight;
    projection[10] = -1;
    projection[12] = -1;
    projection[13] = 1;
    projection[15] = 1;
    // Uniform values belong to a program, so each program the HUD may draw with needs the
    // projection set while it is the current one.
    for (ShaderProgramId program : {SHADER_FONT, SHADER_SPRITE, SHADER_SOLID}) {
      gfx_use_program(program);
      gl.UniformMatrix4fv(gfx_state.current_program->uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                          projection);
    }
    // On black, pixels no sprite covers add nothing to the sum.
    gl.ClearColor(0, 0, 0, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT);
    HudNode* group = controls_.hud.controls_group.get();
    hud_animate_node(group, hud_identity_transform, 0);
    hud_draw_node(group, 1);
    std::vector<uint8_t> rgba(static_cast<size_t>(kTestDrawableWidth) * kTestDrawableHeight * 4);
    gl.ReadPixels(0, 0, kTestDrawableWidth, kTestDrawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const int x0 = static_cast<int>(node->x / kHudWidth * kTestDrawableWidth);
    const int x1 = static_cast<int>((node->x + node->width) / kHudWidth * kTestDrawableWidth);
    // glReadPixels returns the bottom row first, so the rectangle is flipped: a node at y 480 and
    // 100 high covers 188 to 288 units up from the bottom, before scaling to the drawable. The
    // node's own scale is not applied, which holds for the tablet layout, where it is 1.
    const int y0 = static_cast<int>((kHudHeight - node->y - node->height) / kHudHeight * kTestDrawableHeight);
    const int y1 = static_cast<int>((kHudHeight - node->y) / kHudHeight * kTestDrawableHeight);
    long sum = 0;
    // Clamped to the drawable, as a node reaching past an edge would otherwise index outside the
    // buffer.
    for (int y = std::max(y0, 0); y < std::min(y1, kTestDrawableHeight); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, kTestDrawableWidth); ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * kTestDrawableWidth + x) * 4];
        sum += p[0] + p[1] + p[2];
      }
    }
    return sum;
  }

  std::shared_ptr<FakeRaceHost> host_ = std::make_shared<FakeRaceHost>();
  RaceTouchControls controls_;
  // In the order early, mid, late, screen3x; SetUp and TearDown must agree on it.
  std::array<uint8_t, 4> saved_{};
};

TEST_F(TouchControlsLayoutTest, EachSchemeBuildsItsButtonsFromTheLayoutKeys) {
  struct Case {
    int32_t type;
    int32_t circles;
    size_t sprites;
    ControlButton first;
    float first_x, first_y;
  };
  // A button takes two sprites, its up image and then its pressed one, so four circles give eight.
  // The wheel scheme has two buttons and three wheel sprites: 2 * 2 + 3 = 7, with the wheel itself
  // as the third circle.
  const Case cases[] = {
      {CONTROL_CLASSIC, 4, 8, BUTTON_RIGHT, 600, 500}, {CONTROL_OLDSCHOOL, 4, 8, BUTTON_RIGHT, 600, 500},
      {CONTROL_TILT, 2, 4, BUTTON_BRAKE, 300, 480},    {CONTROL_AUTOGAS, 4, 8, BUTTON_RIGHT, 600, 500},
      {CONTROL_WHEEL, 3, 7, BUTTON_BRAKE, 300, 480},
  };
  for (const Case& c : cases) {
    const ControlLayout* layout = lay_out(c.type);
    ASSERT_NE(layout, nullptr) << "type " << c.type;
    EXPECT_EQ(layout->circle_count, c.circles) << "type " << c.type;
    EXPECT_EQ(layout->sprites.size(), c.sprites) << "type " << c.type;
    // The cases share one group, so a leftover from the scheme before would raise this count.
    EXPECT_EQ(controls_.hud.controls_group->child_count, c.sprites) << "the old layout left the group";
    EXPECT_EQ(layout->buttons[0], c.first);
    const HudNode* up = layout->sprites[0].get();
    EXPECT_FLOAT_EQ(up->x, c.first_x);
    EXPECT_FLOAT_EQ(up->y, c.first_y);
    EXPECT_EQ(up->hidden, 0);
    EXPECT_EQ(layout->sprites[1]->hidden, 1) << "pressed image hidden";
    // The radius is the whole longer side, not half of it: a 100 x 80 button is hit up to 100
    // units from its centre, well outside its picture.
    EXPECT_FLOAT_EQ(layout->circles[0].x, up->x + up->width / 2);
    EXPECT_FLOAT_EQ(layout->circles[0].radius, std::max(up->width, up->height));
  }
  EXPECT_EQ(lay_out(CONTROL_UNSET), nullptr);
  EXPECT_EQ(controls_.hud.controls_group->child_count, 0u);
}

TEST_F(TouchControlsLayoutTest, EveryPhoneClassReadsItsLayoutInPixelsAndTabletsInPoints) {
  // Phones store the corners in pixels: on a scale-2 screen the stored 600 is 300 HUD units. They
  // draw the buttons at their size factor per point (late phones 1.25, the others 1), as the layout
  // editor shows them, with the stored corner kept - in the device's pixels, also when the race
  // draws at fewer for a window that shows fewer.
  ASSERT_EQ(device_profile_current().scale, 2);
  const float saved_scale = gfx_state.content_scale;
  struct Row {
    const char* device;
    uint8_t* flag;
    float right_x;
    // The size factor over the screen scale of 2: 1 / 2 = 0.5 and 1.25 / 2 = 0.625. Tablets stay
    // at 1.
    float scale;
  } rows[] = {{"early phone", &isPhoneEarly, 300, 0.5f},
              {"mid phone", &isPhoneMid, 300, 0.5f},
              {"late phone", &isPhoneLate, 300, 0.625f},
              {"tablet", nullptr, 600, 1}};
  // Only the drawing scale changes here, while the device's own stays 2, so both passes must give
  // the same figures.
  for (const float drawn_scale : {2.0f, 1.0f}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.device) + " drawn at " + std::to_string(drawn_scale));
      gfx_state.content_scale = drawn_scale;
      isPhoneEarly = isPhoneMid = isPhoneLate = 0;
      if (row.flag) *row.flag = 1;
      const ControlLayout* layout = lay_out(CONTROL_CLASSIC);
      ASSERT_NE(layout, nullptr);
      const HudNode& right = *layout->sprites[0].get();
      EXPECT_FLOAT_EQ(right.scale, row.scale);
      // A node scales about its centre, so its drawn corner is not its x. At scale 0.5 a button
      // 100 wide starts 25 units right of x, and x must be 275 for the corner to show at 300.
      EXPECT_FLOAT_EQ(right.x + (1 - right.scale) * right.width / 2, row.right_x) << "the drawn corner";
      EXPECT_FLOAT_EQ(layout->circles[0].radius, std::max(right.width, right.height) * row.scale);
    }
  }
  gfx_state.content_scale = saved_scale;
}

TEST_F(TouchControlsLayoutTest, TheWheelSitsOnTheBottomEdgeWithItsPiecesCentred) {
  const ControlLayout* layout = lay_out(CONTROL_WHEEL);
  const Sprite& bg = sprite("race_wheel_bg.png");
  // The wheel's sprites come after the four of the two brake and gas buttons, so they start at
  // index 4.
  const HudNode* background = layout->sprites[4].get();
  EXPECT_FLOAT_EQ(background->x, 20);
  // Only 0.6 of the background's height is kept above the bottom edge: with a height of 200 the
  // node's y is 768 - 120 = 648.
  EXPECT_FLOAT_EQ(background->y, kHudHeight - 0.6f * bg.rect[3]);
  const HudNode* piece = layout->sprites[5].get();
  EXPECT_FLOAT_EQ(piece->x + piece->width / 2, background->x + background->width / 2);
  EXPECT_FLOAT_EQ(piece->y + piece->height / 2, background->y + background->height / 2);
  EXPECT_EQ(layout->buttons[2], BUTTON_WHEEL);

  // A finger right of the wheel's centre turns it fully right.
  const ControlCircle& wheel = layout->circles[2];
  // Level with the centre is 90 degrees from straight up, which is limited to 55.
  controls_touches_began(&controls_, {std::make_shared<TestTouch>(wheel.x + 40, wheel.y)});
  EXPECT_EQ(controls_.wheel_held, 1);
  EXPECT_FLOAT_EQ(controls_.wheel_angle, 55);
}

TEST_F(TouchControlsLayoutTest, AMissingKeyOrDictionaryPutsButtonsAtTheCorner) {
  // Replaced after the controls were created; the layout must still be built, with 0 for each
  // corner it cannot read.
  host_->control_settings = nullptr;
  const ControlLayout* layout = lay_out(CONTROL_TILT);
  EXPECT_FLOAT_EQ(layout->sprites[0]->x, 0);
  EXPECT_FLOAT_EQ(layout->sprites[2]->y, 0);
}

TEST_F(TouchControlsLayoutTest, ButtonsShowTheirUpAndPressedImages) {
  struct Case {
    int32_t type;
    int index;  // the circle pressed
    // The flag is a pointer to member because the same circle index means different buttons in
    // different schemes: circle 3 is the gas in the classic one and a brake with autogas.
    uint8_t RaceTouchControls::*flag;
  };
  const Case cases[] = {
      {CONTROL_CLASSIC, 0, &RaceTouchControls::right}, {CONTROL_CLASSIC, 1, &RaceTouchControls::left},
      {CONTROL_CLASSIC, 2, &RaceTouchControls::brake}, {CONTROL_CLASSIC, 3, &RaceTouchControls::gas},
      {CONTROL_TILT, 1, &RaceTouchControls::gas},      {CONTROL_AUTOGAS, 3, &RaceTouchControls::brake},
      {CONTROL_WHEEL, 0, &RaceTouchControls::brake},
  };
  for (const Case& c : cases) {
    const ControlLayout* layout = lay_out(c.type);
    const ControlCircle centre = layout->circles[c.index];
    // Circle i owns sprites 2 * i (up) and 2 * i + 1 (pressed). The up node's rectangle serves
    // both measurements, so the two sums cover the same pixels.
    const HudNode* up_node = layout->sprites[2 * c.index].get();
    const long up = drawn_brightness(up_node);
    // Kept in a variable because the end of a touch must name the same object that began it.
    RaceTouchRef finger = std::make_shared<TestTouch>(centre.x, centre.y);
    controls_touches_began(&controls_, {finger});
    EXPECT_EQ(controls_.*c.flag, 1) << "type " << c.type << " circle " << c.index;
    EXPECT_EQ(layout->sprites[2 * c.index]->hidden, 1);
    EXPECT_EQ(layout->sprites[2 * c.index + 1]->hidden, 0);
    const long pressed = drawn_brightness(up_node);
    EXPECT_GT(up, pressed + 1000) << "type " << c.type << " circle " << c.index
                                  << ": the pressed image is the darker one";
    controls_touches_ended(&controls_, {finger});
    EXPECT_EQ(controls_.*c.flag, 0);
    EXPECT_EQ(layout->sprites[2 * c.index]->hidden, 0);
  }
}

TEST_F(TouchControlsLayoutTest, BothAutogasBrakesFollowTheOneBrakeFlag) {
  const ControlLayout* layout = lay_out(CONTROL_AUTOGAS);
  // Circle 2 has sprites 4 and 5, circle 3 has 6 and 7. The finger lands on circle 2 alone, yet 7
  // must show as well, since both brakes read one flag.
  const ControlCircle brake = layout->circles[2];
  controls_touches_began(&controls_, {std::make_shared<TestTouch>(brake.x, brake.y)});
  EXPECT_EQ(layout->sprites[5]->hidden, 0);
  EXPECT_EQ(layout->sprites[7]->hidden, 0) << "the second brake shows pressed too";
}

using TouchControlsDeathTest = TouchControlsLayoutTest;

TEST_F(TouchControlsDeathTest, AMissingSpriteStopsNamingAtlasAndSprite) {
  // This style runs the test again in a fresh process, so SetUp is repeated there and the GL
  // context is not carried across a fork.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The statement runs in the child process only, so pointing controls_atlas at a local there does
  // not touch the atlas of the later tests. Tilt's first button is the brake, hence the sprite
  // named in the message.
  EXPECT_DEATH(
      {
        res_load_hud_resources();
        SpriteAtlas empty{};
        std::strcpy(empty.image, "controls_tp.png");
        controls_atlas = &empty;
        lay_out(CONTROL_TILT);
      },
      "controls atlas controls_tp.json has no sprite race_button_brake_up.png");
}

}  // namespace
