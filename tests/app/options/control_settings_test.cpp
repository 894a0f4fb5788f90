// The control settings as the options write them and the race reads them: the stored unit by device
// class, absent and damaged values, the scheme's layout key and the announcement of every change.
#include "app/options/controls/control_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/options/controls/options_hud_geometry.h"
#include "app/shell/settings_keys.h"
#include "common/resources/sprite_atlas.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/recording_settings.h"

namespace {

// 667 by 375 points at scale 2, so a distance of 100 points is 200 pixels here.
ControlLayoutScreen phone_scale2() {
  ControlLayoutScreen screen;
  screen.w = 667;
  screen.h = 375;
  screen.scale = 2;
  screen.native_scale = 2;
  screen.phone = screen.phone_late = true;
  return screen;
}

// The scale is 2 as on the phone, and the phone flags are left unset. A tablet that wrongly stored
// pixels would therefore show 200 instead of 100.
ControlLayoutScreen tablet() {
  ControlLayoutScreen screen;
  screen.w = 1024;
  screen.h = 768;
  screen.scale = 2;
  screen.native_scale = 2;
  return screen;
}

// Reading a box back needs a sprite. The test checks only the box's x0 and y0, so one plain sprite
// does for both screens.
Sprite square_sprite() {
  Sprite sprite{};
  sprite.rect[2] = sprite.rect[3] = 100;
  return sprite;
}

class ControlSettingsTest : public testing::Test {
 protected:
  // The body runs after all members are built, so the centre, the owner and the counter declared
  // below are ready for use here.
  ControlSettingsTest() {
    center.addObserver(owner, kControlsChangedNotification, nullptr,
                       [this](const Notification&) { ++posted; });
  }
  // Declaration order matters: the store takes the loop, and the settings take the store and the
  // centre. Members are destroyed in reverse, so the settings go before what they refer to.
  RunLoop loop;
  RecordingSettings store{loop};
  NotificationCenter center;
  ControlSettings settings{store, center};
  std::shared_ptr<int> owner = std::make_shared<int>();
  int posted = 0;
};

TEST_F(ControlSettingsTest, ALayoutStoresPixelsOnPhonesAndPointsOnTabletsAndReadsBackTheSamePoints) {
  struct Row {
    const char* name;
    ControlLayoutScreen screen;
    // The expected raw value for a left edge at 100 points: 100 * 2 = 200 on the phone, 100 on the
    // tablet.
    float stored_x;
  } rows[] = {{"scale-2 phone", phone_scale2(), 200}, {"tablet", tablet(), 100}};
  const Sprite sprite = square_sprite();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same metrics serve the write and the read, so the round trip must come back to the
    // starting points.
    const HudMetrics metrics = hud_metrics(row.screen, !row.screen.phone);
    std::array<HudBox, HUD_CONTROL_COUNT> boxes{};
    // Left, top, right and bottom: a box 50 wide and 60 high with its corner at (100, 150).
    boxes[HUD_ACCELERATOR] = {100, 150, 100 + 50, 150 + 60};
    Json layout = Json::object();
    hud_write_layout(layout, 2, boxes, metrics);
    settings.setLayout(2, layout);
    // Reads the store directly, past the settings, to see the unit as saved. Scheme 2 lives under
    // the tilt key.
    const Json stored = store.dictionaryForKey("kTorvandaControlSettingsTilt");
    EXPECT_FLOAT_EQ(stored["accelerator_x"].get<float>(), row.stored_x);
    EXPECT_FLOAT_EQ(stored["screen_ratio"].get<float>(), 1.0f);
    const HudBox read = hud_box_from_layout(HUD_ACCELERATOR, settings.layout(2), sprite, metrics);
    EXPECT_FLOAT_EQ(read.x0, 100);
    EXPECT_FLOAT_EQ(read.y0, 150);
  }
  // One announcement for each setLayout call, and the loop makes two.
  EXPECT_EQ(posted, 2);
}

TEST_F(ControlSettingsTest, AbsentAndDamagedCoordinatesReadZeroAndOtherSchemesReadTheClassicLayout) {
  // One good number, a text, a NaN and an infinity. "right_x" is left out on purpose and serves as
  // the absent value below.
  store.seed({{"kTorvandaControlSettingsClassic",
               {{"left_x", 12.5},
                {"left_y", "ten"},
                {"brake_x", std::numeric_limits<double>::quiet_NaN()},
                {"brake_y", std::numeric_limits<double>::infinity()}}}});
  // Schemes run from 0 to 4. The values 5, -1 and 99 lie outside and must give the classic key,
  // not an index beyond the table.
  struct Row {
    int type;
    const char* key;
  } keys[] = {{0, "kTorvandaControlSettingsClassic"},  {1, "kTorvandaControlSettingsOldschool"},
              {4, "kTorvandaControlSettingsWheel"},    {5, "kTorvandaControlSettingsClassic"},
              {-1, "kTorvandaControlSettingsClassic"}, {99, "kTorvandaControlSettingsClassic"}};
  for (const Row& row : keys) EXPECT_STREQ(ControlSettings::layoutKey(row.type), row.key) << row.type;

  // Asking for scheme 5 reads the values seeded under the classic key, which ties the fallback to
  // the reading and not just to the key name.
  const Json layout = settings.layout(5);
  EXPECT_FLOAT_EQ(control_layout_number(layout, "left_x"), 12.5f);
  for (const char* key : {"left_y", "brake_x", "brake_y", "right_x"}) {
    const float value = control_layout_number(layout, key);
    EXPECT_TRUE(std::isfinite(value)) << key;
    EXPECT_EQ(value, 0) << key;
  }
  EXPECT_FALSE(layout.contains("brake_x")) << "a damaged number is left out of what the race reads";
  EXPECT_TRUE(settings.layout(3).is_object()) << "no stored layout reads as an empty one";
  EXPECT_TRUE(settings.layout(3).empty());
}

TEST_F(ControlSettingsTest, TheSchemeAndTheOtherSettingsUseTheirStoredKeys) {
  EXPECT_EQ(settings.controlType(), 0) << "absent";
  settings.setControlType(3);
  EXPECT_EQ(store.integerForKey("iTorvandaControlType"), 3);
  EXPECT_EQ(posted, 1);
  // The first key must match the spelling the settings read. Another spelling in either place
  // would miss the values already stored.
  store.seed({{"kTorvandaControlSettigsNullZone", 2},
              {"kTorvandaControlSettingsSensitivity", 1},
              {"iTorvandaControllerOrientation", 1}});
  EXPECT_EQ(settings.nullZone(), 2);
  EXPECT_EQ(settings.sensitivity(), 1);
  EXPECT_EQ(settings.controllerOrientation(), 1);
}

TEST_F(ControlSettingsTest, ResettingRewritesOneSchemeOrAllAndNothingForOtherValues) {
  // A value no default layout is expected to equal: a key that still holds it was not rewritten.
  const Json sentinel = {{"left_x", 1.5}};
  // Called again before each reset, so every step starts with all the schemes marked.
  auto seed_all = [&] {
    for (const char* key : kControlLayoutSettings) store.seed({{key, sentinel}});
  };
  seed_all();
  settings.resetDefaultLayouts(4, tablet());
  for (int type = 0; type < 5; ++type) {
    // The comparison must be true for schemes 0 to 3 and false for 4, the only one rewritten.
    EXPECT_EQ(store.dictionaryForKey(kControlLayoutSettings[type]) == sentinel, type != 4) << type;
  }
  seed_all();
  settings.resetDefaultLayouts(ControlSettings::kAllLayouts, tablet());
  for (const char* key : kControlLayoutSettings) EXPECT_NE(store.dictionaryForKey(key), sentinel) << key;
  seed_all();
  // One past the last scheme. Unlike layoutKey, which falls back to the classic layout, a reset
  // must leave everything alone.
  settings.resetDefaultLayouts(5, tablet());
  for (const char* key : kControlLayoutSettings) EXPECT_EQ(store.dictionaryForKey(key), sentinel) << key;
  // Three reset calls give three in total, so resetting all five layouts does not synchronize once
  // per layout.
  EXPECT_EQ(store.synchronizations, 3);
  EXPECT_EQ(posted, 0) << "the callers announce";
}

}  // namespace
