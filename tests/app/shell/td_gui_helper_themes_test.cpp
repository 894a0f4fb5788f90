// The UI helper's theme palettes, race overlay opacities and season colours.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/td_gui_helper.h"

namespace {

// The palettes belong to the shared instance, so references taken from it in one line can be
// compared with those from a later call.
TDGUIHelper& helper() { return TDGUIHelper::sharedInstance(); }

TEST(ThemeColors, ThemeNumbersAndKeysPickTheirPalettes) {
  const ThemeColors& forest = helper().colorsForTheme(1);
  const ThemeColors& winter = helper().colorsForTheme(2);
  const ThemeColors& outback = helper().colorsForTheme(3);
  EXPECT_STREQ(forest.bg, "new_event_forest_bg");
  EXPECT_STREQ(winter.bg, "new_event_winter_bg");
  EXPECT_STREQ(outback.bg, "new_event_outback_bg");
  // Addresses are compared, not contents: a fallback must return the very same palette object.
  // Unknown numbers fall back to forest.
  EXPECT_EQ(&helper().colorsForTheme(0), &forest);
  EXPECT_EQ(&helper().colorsForTheme(7), &forest);
  // Unknown keys fall back to outback, unlike unknown numbers, which give forest. So "theme9" and
  // the number 7 end in different palettes, and "theme4" is a known key that shares forest.
  const struct {
    const char* key;
    const ThemeColors* palette;
  } keys[] = {{"theme1", &forest},  {"theme4", &forest}, {"theme2", &winter},
              {"theme3", &outback}, {"", &outback},      {"theme9", &outback}};
  for (const auto& k : keys) EXPECT_EQ(&helper().colorsForThemeKey(k.key), k.palette) << k.key;
  // A few values of each palette, as the screens tint with them.
  EXPECT_EQ(forest.rallyBgColor, colorWithHex(0x302F24));
  EXPECT_EQ(winter.welcomeTextColor, colorWithHex(0x1BC0F0));
  EXPECT_EQ(outback.titleBgColor, colorWithHex(0xF3C769));
  EXPECT_STREQ(forest.eventUnlockDirt, "race_dirt_aus3");
  EXPECT_STREQ(winter.eventUnlockDirt, "race_dirt_winter");
  EXPECT_FLOAT_EQ(winter.eventUnlockBgColor.a, 0.8f);
  EXPECT_FLOAT_EQ(forest.eventUnlockDirtAlpha, 0.4f);
}

TEST(ThemeColors, OverlayOpacityByThemeDaytimeAndWeather) {
  struct Case {
    int theme, daytime, weather;
    float overlay, dirt;
  };
  // Weather 2 lightens the overlay, for outback at night from 0.2 to 0.14 and for forest at dusk
  // from 0.3 to 0.25. The dirt depends on theme and daytime alone in these pairs.
  const Case cases[] = {
      {3, 3, 2, 0.14f, 0.8f},                         // outback night in rain
      {3, 3, 3, 0.2f, 0.8f},                          // fog reads dry
      {3, 3, 1, 0.2f, 0.8f},                          // clear
      {1, 2, 2, 0.25f, 0.9f},                         // forest dusk: the dirt whatever the weather
      {1, 2, 1, 0.3f, 0.9f},  {2, 1, 2, 0.3f, 0.6f},  // winter day in snow
      {2, 9, 1, 0.4f, 0.6f},                          // an unknown daytime is day
      {0, 3, 1, 0.2f, 0.7f},                          // an unknown theme is forest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.theme) + "/" + std::to_string(c.daytime) + "/" + std::to_string(c.weather));
    EXPECT_FLOAT_EQ(helper().raceOverlayOpacityForTheme(c.theme, c.daytime, c.weather), c.overlay);
    EXPECT_FLOAT_EQ(helper().dirtOpacityForTheme(c.theme, c.daytime, c.weather), c.dirt);
  }
}

TEST(ThemeColors, SeasonsOutsideTheCareerTakeTheLastPair) {
  EXPECT_EQ(helper().primaryColorForSeason(0), colorWithHex(0xDBDBC8));
  EXPECT_EQ(helper().secondaryColorForSeason(2), colorWithHex(0x2E3C37));
  // Seasons 0 to 2 have colours of their own. One below, one just above and one far above the
  // range must all give the same extra pair, which is not a repeat of season 2: its secondary
  // colour differs.
  for (int season : {-1, 3, 40}) {
    EXPECT_EQ(helper().primaryColorForSeason(season), colorWithHex(0xF14569)) << season;
    EXPECT_EQ(helper().secondaryColorForSeason(season), colorWithHex(0x4A282F)) << season;
  }
}

}  // namespace
