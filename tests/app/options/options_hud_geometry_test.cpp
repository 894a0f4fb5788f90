// The layout editor's arithmetic on a phone, a late 3x phone and a tablet: boxes from stored values
// and the atlas sizes, the wheel's fixed height, where drags stop, and the outline overlap test on a
// fixture atlas of known outlines.
#include "app/options/controls/options_hud_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/resources/sprite_atlas.h"

namespace {

// The geometry functions are compared with values worked out by hand for three screens, each
// described by one entry of the profile table. hud_metrics turns a screen into factors that the
// functions for loading, dragging and saving take as an argument. Stored coordinates are divided
// by the unit to become points and multiplied by it again on saving, while sprite sizes are scaled
// by k. Octagons stand in for the atlas pictures, so the expected sizes follow directly from 100
// by 120 and 200 by 200. The overlap test and the table of controls per scheme do not depend on a
// screen and run once.
struct Profile {
  const char* name;
  ControlLayoutScreen screen;
  bool ipad;
  float m, k, unit, min_y;
};

// The three flags are positional: phone, late phone, 3x screen. Swapping two of them still
// compiles.
ControlLayoutScreen screen_of(int w, int h, float scale, float native, bool phone, bool late, bool three) {
  ControlLayoutScreen screen;
  screen.w = w;
  screen.h = h;
  screen.scale = scale;
  screen.native_scale = native;
  screen.phone = phone;
  screen.phone_late = late;
  screen.screen3x = three;
  return screen;
}

// In each row k is m divided by the unit: 1.25 / 2 = 0.625 on the phone. On the late phone 2.608 /
// 3 is about 0.869, so m is about 1.84 and k about 0.613. The tablet's unit is 1 although its
// scale is 2.
const Profile kProfiles[] = {
    {"phone", screen_of(667, 375, 2, 2, true, true, false), false, 1.25f, 0.625f, 2, 110},
    {"late 3x phone", screen_of(736, 414, 3, 2.608f, true, true, true), false, 1.6f / (2.608f / 3),
     1.6f / (2.608f / 3) / 3, 3, 110},
    {"tablet", screen_of(1024, 768, 2, 2, false, false, false), true, 1, 1, 1, 160},
};

// A 100 x 120 point picture with an octagon outline cut 20 points into each corner.
Sprite octagon(float w, float h) {
  // Elements 2 and 3 of the rectangle are the width and height. The outline points are relative to
  // the centre, so for 100 by 120 they begin at (-30, -60) and the third is (50, -40).
  Sprite sprite{};
  sprite.rect[2] = w;
  sprite.rect[3] = h;
  const float hw = w / 2, hh = h / 2, cut = 20;
  const Vec2 points[] = {{-hw + cut, -hh}, {hw - cut, -hh}, {hw, -hh + cut}, {hw, hh - cut},
                         {hw - cut, hh},   {-hw + cut, hh}, {-hw, hh - cut}, {-hw, -hh + cut}};
  for (const Vec2& p : points) sprite.poly.append(p);
  return sprite;
}

class HudGeometry : public testing::TestWithParam<Profile> {
 protected:
  const Profile& profile() const { return GetParam(); }
  HudMetrics metrics() const { return hud_metrics(profile().screen, profile().ipad); }
  float w() const { return static_cast<float>(profile().screen.w); }
  float h() const { return static_cast<float>(profile().screen.h); }
  Sprite pedal = octagon(100, 120);
  Sprite wheel = octagon(200, 200);
};

TEST_P(HudGeometry, FactorsAndBoxesComeFromTheStoredValuesAndTheAtlasSizes) {
  const HudMetrics hud = metrics();
  EXPECT_NEAR(hud.m, profile().m, 1e-4);
  EXPECT_NEAR(hud.k, profile().k, 1e-4);
  EXPECT_FLOAT_EQ(hud.unit, profile().unit);
  EXPECT_FLOAT_EQ(hud.min_y, profile().min_y);

  // On the phone the brake lands at 60, 150 and measures 62.5 by 75. The layout has no keys for
  // the left control, which must then start at 0, 0.
  const Json layout = {{"brake_x", 120}, {"brake_y", 300}, {"wheel_x", 60}};
  const HudBox brake = hud_box_from_layout(HUD_BRAKE, layout, pedal, hud);
  EXPECT_FLOAT_EQ(brake.x0, 120 / profile().unit);
  EXPECT_FLOAT_EQ(brake.y0, 300 / profile().unit);
  EXPECT_NEAR(brake.width(), 100 * profile().k, 1e-3);
  EXPECT_NEAR(brake.height(), 120 * profile().k, 1e-3);
  const HudBox absent = hud_box_from_layout(HUD_LEFT, layout, pedal, hud);
  EXPECT_EQ(absent.x0, 0);
  EXPECT_EQ(absent.y0, 0);

  // The wheel stands near the bottom edge whatever is stored: 0.6 of its height (350 units by m on
  // phones, the sprite's height elsewhere) above it.
  const HudBox box = hud_box_from_layout(HUD_WHEEL, layout, wheel, hud);
  // On the phone this is 350 * 1.25 / 2 = 218.75, so the wheel's top is 375 - 131.25 = 243.75. On
  // the tablet it is 768 - 120 = 648. The box's own height still comes from the sprite, as the
  // last check shows.
  const float rise = profile().screen.phone ? 350 * profile().m / profile().unit : 200;
  EXPECT_NEAR(box.y0, h() - 0.6f * rise, 1e-3);
  EXPECT_FLOAT_EQ(box.x0, 60 / profile().unit);
  EXPECT_NEAR(box.height(), 200 * profile().k, 1e-3);
}

TEST_P(HudGeometry, DragsStopAtTheEdgesAndBelowTheCommandsAndTheWheelMovesOnlySideways) {
  const HudMetrics hud = metrics();
  const HudBox start{200, 200, 250, 260};
  struct Drag {
    const char* where;
    float x, y;
    float x0, y0;
  } drags[] = {
      {"left", -400, 250, 0, 250},          {"right", 5000, 250, w() - 50, 250},
      {"bottom", 300, 5000, 300, h() - 60}, {"top", 300, -20, 300, profile().min_y},
      {"free", 300, 200, 300, 200},
  };
  for (const Drag& drag : drags) {
    SCOPED_TRACE(drag.where);
    // The finger holds the box 10 and 20 points in from its corner, and the same amounts are added
    // to the finger's position, so a free drag puts the corner exactly at the row's x and y. On
    // the phone the 50 by 60 box stops at 617 on the right and 315 at the bottom.
    const HudBox moved = hud_dragged_box(HUD_BRAKE, start, drag.x + 10, drag.y + 20, 10, 20, hud);
    EXPECT_FLOAT_EQ(moved.x0, drag.x0);
    EXPECT_FLOAT_EQ(moved.y0, drag.y0);
    EXPECT_FLOAT_EQ(moved.width(), 50);
    EXPECT_FLOAT_EQ(moved.height(), 60);
  }
  // This box hangs 80 points below the screen. A drag must neither pull it up to the finger's y of
  // 10 nor push it back inside; only x changes, from 100 to 150.
  const HudBox wheel_box{100, h() - 120, 300, h() + 80};
  const HudBox wheel_moved = hud_dragged_box(HUD_WHEEL, wheel_box, 150, 10, 0, 0, hud);
  EXPECT_FLOAT_EQ(wheel_moved.x0, 150);
  EXPECT_FLOAT_EQ(wheel_moved.y0, wheel_box.y0);
  EXPECT_FLOAT_EQ(wheel_moved.y1, wheel_box.y1);
}

TEST_P(HudGeometry, SavingWritesTheSchemesCornersInLayoutUnitsAndKeepsOtherKeys) {
  // Scheme 4 has the accelerator, the brake and the wheel but no left control, so the seeded
  // left_x must survive. The accelerator's x of 100 becomes 200 on the phone, 300 on the late
  // phone and 100 on the tablet.
  std::array<HudBox, HUD_CONTROL_COUNT> boxes{};
  boxes[HUD_ACCELERATOR] = {100, 140, 150, 200};
  boxes[HUD_BRAKE] = {10, 20, 60, 80};
  boxes[HUD_WHEEL] = {30, 999, 230, 1199};
  Json layout = {{"left_x", 7}};
  hud_write_layout(layout, 4, boxes, metrics());
  EXPECT_FLOAT_EQ(layout["accelerator_x"].get<float>(), 100 * profile().unit)
      << "x = 100 points is 200 on a scale-2 phone";
  EXPECT_FLOAT_EQ(layout["brake_y"].get<float>(), 20 * profile().unit);
  EXPECT_FLOAT_EQ(layout["wheel_x"].get<float>(), 30 * profile().unit);
  EXPECT_FALSE(layout.contains("wheel_y")) << "the wheel's height is never stored";
  EXPECT_EQ(layout["left_x"], 7) << "a key the scheme does not write stays";
  EXPECT_NEAR(layout["screen_ratio"].get<float>(), profile().screen.native_scale / profile().screen.scale,
              1e-6);
}

INSTANTIATE_TEST_SUITE_P(Profiles, HudGeometry, testing::ValuesIn(kProfiles),
                         [](const testing::TestParamInfo<Profile>& info) {
                           std::string name = info.param.name;
                           // Googletest takes only letters, digits and underscores in these names,
                           // so "late 3x phone" becomes "late_3x_phone". The cast matters because
                           // isalnum is undefined for negative char values.
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// In the second row the boxes share 5 points each way, but near that corner the first outline ends
// on the line x + y = 200 and the second begins on x + y = 230. In the closing check a factor of
// 0.3 shrinks the outlines to x spans of 35 to 65 and 95 to 125, so boxes that overlap by 40
// points no longer clash.
TEST(HudOverlap, BoxesThatTouchWithSeparateOutlinesStayValidWhileCrossingOrContainedOutlinesOverlap) {
  const Sprite pedal = octagon(100, 120);
  const HudBox a{0, 0, 100, 120};
  struct Row {
    const char* name;
    HudBox b;
    bool touch, overlap;
  } rows[] = {
      {"corner to corner: the cut corners keep the outlines apart", {100, 120, 200, 240}, true, false},
      {"near corners overlapping by a little", {95, 115, 195, 235}, true, false},
      {"side by side, edges crossing", {90, 0, 190, 120}, true, true},
      {"one inside the other", {10, 10, 110, 130}, true, true},
      {"apart", {150, 0, 250, 120}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Touching includes the border: the first row's boxes share just the point (100, 120) and
    // still count.
    EXPECT_EQ(hud_boxes_touch(a, row.b), row.touch);
    EXPECT_EQ(hud_outlines_overlap(a, pedal, row.b, pedal, 1), row.overlap);
    EXPECT_EQ(hud_outlines_overlap(row.b, pedal, a, pedal, 1), row.overlap) << "either order";
  }
  // A small outline wholly inside a large one overlaps: the test asks both ways.
  const Sprite small = octagon(60, 60);
  const Sprite large = octagon(200, 200);
  EXPECT_TRUE(hud_outlines_overlap(HudBox{70, 70, 130, 130}, small, HudBox{0, 0, 200, 200}, large, 1));
  // The factor scales the outline around the box's centre.
  EXPECT_FALSE(hud_outlines_overlap(a, pedal, HudBox{60, 0, 160, 120}, pedal, 0.3f));
}

// The flags stand in the order of the control indices. Empty braces make them all false, which is
// what a type below 0 or above 4 must give.
TEST(HudControls, EachSchemeHasItsControlsAndOtherValuesNone) {
  struct Row {
    int type;
    std::array<bool, HUD_CONTROL_COUNT> on;
  } rows[] = {{0, {true, true, true, true, false, false}},
              {1, {true, true, true, true, false, false}},
              {2, {false, false, true, true, false, false}},
              {3, {true, true, false, true, false, true}},
              {4, {false, false, true, true, true, false}},
              {5, {}},
              {-1, {}}};
  for (const Row& row : rows) EXPECT_EQ(hud_enabled_controls(row.type), row.on) << row.type;
}

}  // namespace
