/*
 * Checks how the daytime blocks of a theme are read and how the current daytime and weather pick
 * one of them. Themes come from JSON fixtures, either as they are or changed in memory and written
 * to a temporary bundle. ScopedScene makes a theme, daytime and weather current, and the
 * res_current functions then tell what they select. The selection counts daytimes from 1 while
 * daytime_configs counts from 0; weather 1 is dry, 2 is rain and 3 is fog.
 */
#include "common/resources/daytime_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/resources/theme.h"
#include "common/utils/device.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/theme_fixture.h"

namespace {

TEST(DaytimeConfig, StoredAsDayDuskNightWhateverTheFileOrder) {
  // The fixture lists night, day, dusk.
  ThemePtr theme = test_load_fixture_theme("full.json");
  // The three angles differ, so each one shows which block of the file its slot was filled from.
  EXPECT_FLOAT_EQ(theme->daytime_configs[0].light_vertical_angle, 60.0f);
  EXPECT_FLOAT_EQ(theme->daytime_configs[1].light_vertical_angle, 30.0f);
  EXPECT_FLOAT_EQ(theme->daytime_configs[2].light_vertical_angle, 15.0f);
}

TEST(DaytimeConfig, ReadsTheThreeWeatherBlocks) {
  ThemePtr theme = test_load_fixture_theme("minimal.json");
  const DaytimeConfig& dusk = theme->daytime_configs[1];
  EXPECT_FLOAT_EQ(dusk.dry.translucency, 0.6f);
  EXPECT_FLOAT_EQ(dusk.dry.ambient[0], 0.3f);
  EXPECT_FLOAT_EQ(dusk.dry.ambient[3], 0.0f);
  EXPECT_FLOAT_EQ(dusk.dry.diffuse[2], 0.6f);
  EXPECT_EQ(dusk.dry.headlights, 0);

  EXPECT_FLOAT_EQ(dusk.fog.translucency, 0.4f);  // "blobs_translucency"
  EXPECT_FLOAT_EQ(dusk.fog.ambient[0], 0.31f);
  EXPECT_EQ(dusk.fog.headlights, 0);  // absent in a fog block
  EXPECT_FLOAT_EQ(dusk.fog.fog_color[2], 0.75f);
  EXPECT_FLOAT_EQ(dusk.fog.fog_color[3], 0.0f);
  EXPECT_FLOAT_EQ(dusk.fog.fog_near, 10.0f);
  EXPECT_FLOAT_EQ(dusk.fog.fog_far, 110.0f);

  const RainBlock& rain = dusk.rain;
  EXPECT_FLOAT_EQ(rain.translucency, 0.3f);
  EXPECT_FLOAT_EQ(rain.ambient[0], 0.32f);
  EXPECT_EQ(rain.headlights, 1);
  EXPECT_FLOAT_EQ(rain.fog_far, 220.0f);
  EXPECT_FLOAT_EQ(rain.rain_color[3], 0.5f);
  EXPECT_EQ(rain.num_drops, 1500);
  EXPECT_FLOAT_EQ(rain.wind_velocity[1], 0.5f);
  EXPECT_FLOAT_EQ(rain.wind_velocity[3], 0.0f);
  EXPECT_FLOAT_EQ(rain.min_speed, 2.0f);
  EXPECT_FLOAT_EQ(rain.max_speed, 4.0f);
  EXPECT_FLOAT_EQ(rain.drop_xsize, 0.05f);
  EXPECT_FLOAT_EQ(rain.drop_ysize, 0.6f);
  EXPECT_FLOAT_EQ(rain.min_mass, 1.0f);
  EXPECT_FLOAT_EQ(rain.max_mass, 2.0f);

  // EXPECT_STREQ tells an empty string from a null pointer, so a theme without shadow sprites must
  // still have a name whose first character can be tested.
  EXPECT_STREQ(dusk.veg_shadows_texture, "");
  EXPECT_TRUE(dusk.veg_shadow_uvs.empty());
  EXPECT_TRUE(dusk.veg_shadow_rects.empty());
}

TEST(DaytimeConfig, CurrentDaytimeAndWeatherSelectTheBlock) {
  ThemePtr theme = test_load_fixture_theme("minimal.json");
  for (int daytime = 1; daytime <= 3; ++daytime) {
    const DaytimeConfig& config = theme->daytime_configs[daytime - 1];
    // The rows hold addresses, so the selectors must return the very block inside the theme and
    // not an equal copy. The rain block serves as light and as fog at once, while dry weather has
    // no fog block and gives null.
    const struct {
      int weather;
      const LightBlock* light;
      const FogBlock* fog;
    } rows[] = {
        {1, &config.dry, nullptr},
        {2, &config.rain, &config.rain},
        {3, &config.fog, &config.fog},
    };
    for (const auto& row : rows) {
      ScopedScene scene(theme.get(), daytime, row.weather);
      EXPECT_EQ(&res_current_daytime_config(), &config);
      EXPECT_EQ(&res_current_light_block(), row.light) << daytime << "/" << row.weather;
      EXPECT_EQ(res_current_fog_block(), row.fog) << daytime << "/" << row.weather;
    }
  }
}

TEST(DaytimeConfig, TheRoadIsWetOnlyInTheRainOfABlockThatSaysHowWet) {
  nlohmann::json file = nlohmann::json::parse(std::ifstream(DUSTREK_FIXTURES_DIR "/theme/minimal.json"));
  // The day's rain block says 0.6; the dusk's says nothing, the night's too much.
  file["daytime"]["dusk"]["fog_rain"].erase("road_wetness");
  file["daytime"]["night"]["fog_rain"]["road_wetness"] = 3;
  TempBundle bundle;
  bundle.write("wet.json", file.dump());
  ThemePtr theme(res_load_theme("wet.json"));
  // The day's 0.6 counts in the rain only, so dry and foggy weather give 0. At dusk the missing
  // value reads as 0, and the night's 3 is held to the upper limit of 1.
  const struct {
    int daytime, weather;
    float wetness;
  } rows[] = {{1, 2, 0.6f}, {1, 1, 0.0f}, {1, 3, 0.0f}, {2, 2, 0.0f}, {3, 2, 1.0f}};
  for (const auto& row : rows) {
    ScopedScene scene(theme.get(), row.daytime, row.weather);
    EXPECT_FLOAT_EQ(res_current_road_wetness(), row.wetness) << row.daytime << "/" << row.weather;
  }
}

TEST(DaytimeConfig, ImpossibleSelectionsStop) {
  ThemePtr theme = test_load_fixture_theme("minimal.json");
  {
    // The scene is made current outside the death test, so choosing daytime 4 does not stop the
    // program; asking for the block does. The same holds for the two cases below, and the braces
    // end each scene before the next begins.
    ScopedScene scene(theme.get(), 4, 1);
    EXPECT_DEATH(res_current_light_block(), "daytime 4 is not 1, 2 or 3");
  }
  {
    ScopedScene scene(theme.get(), 1, 0);
    EXPECT_DEATH(res_current_light_block(), "weather 0 is not 1, 2 or 3");
  }
  {
    ScopedScene scene(nullptr, 1, 1);
    EXPECT_DEATH(res_current_daytime_config(), "no current theme");
  }
}

TEST(DaytimeConfig, AnAppleTvReadsItsOwnRainBlock) {
  nlohmann::json theme = nlohmann::json::parse(std::ifstream(DUSTREK_FIXTURES_DIR "/theme/minimal.json"));
  for (auto& [daytime, config] : theme["daytime"].items()) {
    // The copy is taken before the drops are changed, so the two blocks differ in num_drops alone
    // and that number tells which one was read.
    config["fog_rain_tv"] = config["fog_rain"];
    config["fog_rain_tv"]["num_drops"] = 3000;
    config["fog_rain"]["num_drops"] = 100;
  }
  TempBundle bundle;
  bundle.write("tv.json", theme.dump());
  ThemePtr phone(res_load_theme("tv.json"));
  EXPECT_EQ(phone->daytime_configs[2].rain.num_drops, 100);
  // The flag counts while the file is read: both themes come from the same file and each keeps the
  // numbers it was loaded with. It is set back right after the load, so that later tests load as
  // on a phone.
  isAppleTV = 1;
  ThemePtr tv(res_load_theme("tv.json"));
  isAppleTV = 0;
  EXPECT_EQ(tv->daytime_configs[2].rain.num_drops, 3000);
}

}  // namespace
