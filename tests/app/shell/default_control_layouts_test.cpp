#include "app/shell/default_control_layouts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/shell/settings_keys.h"
#include "tests/support/scoped_device.h"

namespace {

ControlLayoutScreen tablet() { return {1024, 768, 1, 1, false, false, false}; }
ControlLayoutScreen late_phone() { return {667, 375, 2, 2, true, true, false}; }
ControlLayoutScreen phone_3x() { return {896, 414, 3, 3, true, true, true}; }
ControlLayoutScreen middle_phone() { return {568, 320, 2, 2, true, false, false}; }

struct Position {
  const char* screen;
  ControlLayoutScreen (*make)();
  int type;
  const char* key;  // "left" reads left_x and left_y; "wheel" reads wheel_x
  int x, y;
};

// The worked values of the four screens.
const Position kPositions[] = {
    // A tablet of 1024 x 768 points: B 150, G 220, K 370.
    {"tablet", tablet, 0, "left", 1, 617},
    {"tablet", tablet, 0, "right", 152, 617},
    {"tablet", tablet, 0, "brake", 873, 617},
    {"tablet", tablet, 0, "accelerator", 873, 396},
    {"tablet", tablet, 1, "left", 722, 617},
    {"tablet", tablet, 1, "right", 873, 617},
    {"tablet", tablet, 1, "brake", 1, 617},
    {"tablet", tablet, 1, "accelerator", 1, 396},
    {"tablet", tablet, 2, "brake", 1, 309},
    {"tablet", tablet, 2, "accelerator", 873, 274},
    {"tablet", tablet, 3, "left", 1, 307},
    {"tablet", tablet, 3, "right", 873, 307},
    {"tablet", tablet, 3, "brake", 1, 461},
    {"tablet", tablet, 3, "brake2", 873, 461},
    {"tablet", tablet, 4, "brake", 1, 617},
    {"tablet", tablet, 4, "accelerator", 152, 547},
    {"tablet", tablet, 4, "wheel", 653, 0},
    // A late phone of 667 x 375 points at scale 2: f 1.25, B 187, G 262, K 437, in pixels.
    {"late phone", late_phone, 0, "left", 1, 562},
    {"late phone", late_phone, 0, "right", 189, 562},
    {"late phone", late_phone, 0, "brake", 1146, 562},
    {"late phone", late_phone, 0, "accelerator", 1146, 299},
    {"late phone", late_phone, 4, "accelerator", 189, 487},
    {"late phone", late_phone, 4, "wheel", 896, 0},
    // A 3x phone of 896 x 414 points: f 1.6, B 240, G 336.
    {"3x phone", phone_3x, 0, "brake", 2447, 1001},
    {"3x phone", phone_3x, 0, "accelerator", 2447, 664},
    // A middle phone of 568 x 320 points at scale 2: f 1, yet in pixels and G 210.
    {"middle phone", middle_phone, 0, "left", 1, 489},
    {"middle phone", middle_phone, 0, "right", 152, 489},
    {"middle phone", middle_phone, 0, "brake", 985, 489},
    {"middle phone", middle_phone, 0, "accelerator", 985, 278},
};

TEST(DefaultControlLayouts, PlaceTheButtonsAsWorkedOut) {
  for (const Position& p : kPositions) {
    SCOPED_TRACE(std::string(p.screen) + " type " + std::to_string(p.type) + " " + p.key);
    const Json layout = default_control_layout(p.type, p.make());
    const std::string key = p.key;
    ASSERT_TRUE(layout.contains(key + "_x"));
    EXPECT_EQ(layout[key + "_x"], p.x);
    if (key != "wheel") {
      EXPECT_EQ(layout[key + "_y"], p.y);
    }
    EXPECT_TRUE(layout[key + "_x"].is_number_integer());
    EXPECT_EQ(layout["screen_ratio"].get<float>(), 1.0f);
  }
}

TEST(DefaultControlLayouts, EachSchemeHasItsKeysAndOtherTypesNone) {
  const size_t entries[] = {10, 10, 6, 10, 7};  // with "screen_ratio" and "screen"
  for (int type = 0; type < 5; ++type)
    EXPECT_EQ(default_control_layout(type, tablet()).size(), entries[type]);
  for (int type : {-1, 5, 99}) EXPECT_TRUE(default_control_layout(type, tablet()).is_null()) << type;
}

TEST(DefaultControlLayouts, ALayoutIsMadeForTheScreenItIsMarkedWith) {
  const ControlLayoutScreen made = tablet();
  // As the settings file keeps it.
  const Json stored = Json::parse(default_control_layout(0, made).dump());
  EXPECT_TRUE(control_layout_made_for(stored, made));
  const struct {
    const char* what;
    void (*change)(ControlLayoutScreen&);
  } others[] = {
      {"wider", [](ControlLayoutScreen& s) { s.w += 1; }},
      {"taller", [](ControlLayoutScreen& s) { s.h += 1; }},
      {"another scale", [](ControlLayoutScreen& s) { s.scale = 3; }},
      {"a phone", [](ControlLayoutScreen& s) { s.phone = true; }},
      {"zoomed", [](ControlLayoutScreen& s) { s.native_scale = 2.5f; }},
  };
  for (const auto& other : others) {
    ControlLayoutScreen screen = made;
    other.change(screen);
    EXPECT_FALSE(control_layout_made_for(stored, screen)) << other.what;
  }
  Json unmarked = stored;
  unmarked.erase("screen");
  EXPECT_FALSE(control_layout_made_for(unmarked, made)) << "stored before layouts were marked";
  EXPECT_FALSE(control_layout_made_for(Json(), made));
}

TEST(DefaultControlLayouts, APhoneBothMiddleAndLateTakesTheLateFactor) {
  ScopedDevice newest("iPhone10,1");  // a phone numbered 10: middle and late
  ControlLayoutScreen screen = ControlLayoutScreen::current(667, 375);
  EXPECT_TRUE(screen.phone && screen.phone_late && !screen.screen3x);
  // B 187 as on the late phone above: brake_x = 1334 - 187 - 1.
  EXPECT_EQ(default_control_layout(0, screen)["brake_x"], 1146);
}

TEST(DefaultControlLayouts, TheStoredRatioIsTheFloatTheLaunchCompares) {
  // A downsampling panel: native 2.608 under scale 3, a ratio with no exact float.
  ScopedDevice plus("iPhone8,2");
  const ControlLayoutScreen screen = ControlLayoutScreen::current(736, 414);
  const Json layout = default_control_layout(0, screen);
  const Json stored = Json::parse(layout.dump());  // as the settings file keeps it
  EXPECT_EQ(stored["screen_ratio"].get<float>(), control_layout_screen_ratio(screen));
  EXPECT_EQ(control_layout_screen_ratio(screen), static_cast<float>(2.608f / 3.0));
  EXPECT_NE(control_layout_screen_ratio(screen), 1.0f);
}

}  // namespace
