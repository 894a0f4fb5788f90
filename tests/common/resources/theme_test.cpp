/*
 * Loads theme files and checks their fields, the global theme list, the current scene, the text
 * formatter and the messages for broken files. The fixtures full.json and minimal.json cover the
 * filled and the defaulted fields; the broken cases change one key of the minimal file, write the
 * result to a temporary bundle and expect the loader to stop with a message naming file and key.
 * Themes loaded into the list remain after the bundle's scope ends, until res_release_theme_list,
 * so the list tests release it at their end.
 */
#include "common/resources/theme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/resources/daytime.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/theme_fixture.h"

namespace {

using nlohmann::json;

// Compares as many components as are listed, so a caller must give four to check a whole color.
void expect_color(const float actual[4], std::initializer_list<float> expected, const char* what) {
  int i = 0;
  // The comparison advances i before the message is built, so i - 1 is the component just
  // compared.
  for (float value : expected) EXPECT_FLOAT_EQ(actual[i++], value) << what << " component " << i - 1;
}

TEST(ThemeFile, ReadsSurfacesRoadSurfacesAndBorders) {
  ThemePtr theme = test_load_fixture_theme("full.json");
  EXPECT_STREQ(theme->name, "full7ch");  // seven characters: the longest name that fits
  // The server id, like the bridge border's text with its bars, is expected exactly as the file
  // gives it.
  EXPECT_EQ(theme->server_id, 3);
  EXPECT_STREQ(theme->desc, "Minimal");
  EXPECT_STREQ(theme->bridge_border, "bridge_border.png|RUV|L");
  expect_color(theme->minimap_finish_color, {0.1f, 0.2f, 0.3f, 1.0f}, "finish");
  expect_color(theme->electric_wires_color, {0.8f, 0.2f, 0.3f, 1.0f}, "wires");

  ASSERT_EQ(theme->surfaces.size, 2u);
  EXPECT_EQ(theme->surfaces.capacity, 2u);
  const ThemeSurface& grass = theme->surfaces[0];
  EXPECT_STREQ(grass.name, "grass");
  EXPECT_STREQ(grass.texture, "grass.png|RUV|L");
  EXPECT_STREQ(grass.thumb, "thumb_grass.png");
  // Not global: its "background_dirt" is ignored.
  EXPECT_STREQ(grass.global, "");
  EXPECT_STREQ(grass.background_dirt, "");
  expect_color(grass.dust_color, {0.3f, 0.25f, 0.1f, 0.0f}, "grass dust");
  expect_color(grass.skidmark_color, {0.1f, 0.1f, 0.05f, 0.8f}, "grass skid marks");
  // A surface with a "global" texture also keeps its "background_dirt", which res_dirt_image
  // returns later. Its colors are left out, so the defaults apply: dust wholly zero, skid marks
  // black with a fourth component of 1.
  const ThemeSurface& gravel = theme->surfaces[1];
  EXPECT_STREQ(gravel.global, "global_gravel.png");
  EXPECT_STREQ(gravel.background_dirt, "race_dirt_gravel.png");
  expect_color(gravel.dust_color, {0, 0, 0, 0}, "default dust");
  expect_color(gravel.skidmark_color, {0, 0, 0, 1}, "default skid marks");

  ASSERT_EQ(theme->road_surfaces.size, 2u);
  EXPECT_EQ(theme->road_surfaces.capacity, 2u);
  EXPECT_STREQ(theme->road_surfaces[0].type, "asphalt");
  // "auto_rough" holds the name of another road surface, here the entry at index 1; a surface
  // without one has an empty text.
  EXPECT_STREQ(theme->road_surfaces[0].auto_rough, "dirt_road");
  EXPECT_STREQ(theme->road_surfaces[1].name, "dirt_road");
  EXPECT_STREQ(theme->road_surfaces[1].auto_rough, "");
  expect_color(theme->road_surfaces[1].dust_color, {0.5f, 0.4f, 0.2f, 0.0f}, "road dust");
  ASSERT_EQ(theme->road_borders.size, 1u);
  EXPECT_STREQ(theme->road_borders[0].texture, "curb.png|RU|L");
}

TEST(ThemeFile, OptionalKeysTakeTheirDefaults) {
  ThemePtr theme = test_load_fixture_theme("minimal.json");
  EXPECT_EQ(theme->server_id, 0);
  // A capacity of 0, not just a size of 0, shows that nothing is allocated for a list that has no
  // entries.
  EXPECT_EQ(theme->surfaces.capacity, 0u);
  EXPECT_EQ(theme->road_surfaces.capacity, 0u);
  EXPECT_EQ(theme->road_borders.capacity, 0u);
  EXPECT_EQ(theme->house_objects.capacity, 0u);
  EXPECT_EQ(theme->car_objects.capacity, 0u);
  // The special objects are present even in the smallest theme, so the table is never shorter than
  // these six.
  ASSERT_EQ(theme->object_table.size, 6u);
}

TEST(ThemeList, LoadsInOrderAndFindsTheFirstOfAName) {
  res_release_theme_list();  // a fresh list, whatever an earlier test of the process kept
  {
    // The bundle is needed only for loading; the checks after this block use the list alone.
    ScopedBundle bundle(DUSTREK_FIXTURES_DIR "/theme");
    // The minimal file is given twice on purpose: it makes two entries called "mini", and the
    // lookup must return the first.
    res_load_theme_list({"minimal.json", "full.json", "minimal.json"});
  }
  ASSERT_EQ(theme_list.size, 3u);
  EXPECT_EQ(theme_list.capacity, 3u);
  EXPECT_EQ(res_find_theme("mini"), theme_list[0]);
  EXPECT_EQ(res_find_theme("full7ch"), theme_list[1]);
  // Names are compared whole, so the beginning of "mini" finds nothing.
  EXPECT_EQ(res_find_theme("min"), nullptr);
  EXPECT_EQ(res_find_theme(""), nullptr);
  res_release_theme_list();
}

TEST(ThemeList, SceneSetUpAndDirtPicture) {
  {
    ScopedBundle bundle(DUSTREK_FIXTURES_DIR "/theme");
    res_load_theme_list({"minimal.json", "full.json"});
  }
  {
    // Starts with no current theme, which the first check needs, since it expects the stop for a
    // missing theme.
    ScopedScene restore(nullptr, 1, 1);
    // The text passed in opens the message, so a stop tells which use lacked a theme.
    EXPECT_DEATH(res_require_current_theme("track area used"), "track area used without a current theme");
    EXPECT_EQ(res_set_current_scene("full7ch", 2, 3), theme_list[1]);
    EXPECT_EQ(current_theme, theme_list[1]);
    EXPECT_EQ(&res_require_current_theme("track area used"), theme_list[1]);
    EXPECT_EQ(current_daytime, 2);
    EXPECT_EQ(current_weather, 3);
    // A theme nobody loaded changes nothing.
    EXPECT_EQ(res_set_current_scene("theme9", 1, 1), nullptr);
    EXPECT_EQ(current_theme, theme_list[1]);
    EXPECT_EQ(current_daytime, 2);
    // The theme is loaded and the weather is valid, so the daytime of 0 alone causes the stop.
    // Unlike an unknown theme, which returns null, a number outside 1 to 3 ends the program.
    EXPECT_DEATH(res_set_current_scene("mini", 0, 1), "daytime 0 and weather 1 must each be 1, 2 or 3");
  }
  // Takes the theme by name from the list, so it does not depend on the scene set above. Null
  // covers three cases: a surface that is not global, an unknown surface and an unknown theme.
  EXPECT_STREQ(res_dirt_image("full7ch", "gravel_ground"), "race_dirt_gravel.png");
  EXPECT_EQ(res_dirt_image("full7ch", "grass"), nullptr);  // not global: no dirt picture
  EXPECT_EQ(res_dirt_image("full7ch", "sand"), nullptr);
  EXPECT_EQ(res_dirt_image("theme9", "gravel_ground"), nullptr);
  res_release_theme_list();
}

// The 128th byte is for the terminating zero, so 127 characters fit and 128 stop the program
// instead of being cut. The buffer itself is returned, which lets a call be used directly as an
// argument; the next call overwrites the text.
TEST(ThemeFormat, Buffer128HoldsAtMost127Characters) {
  char buffer[128];
  std::string longest(127, 'x');
  EXPECT_EQ(res_format_buffer128(buffer, "%s", longest.c_str()), buffer);
  EXPECT_EQ(std::string(buffer), longest);
  EXPECT_STREQ(res_format_buffer128(buffer, "%s_shadow%d.png", "pine", 7), "pine_shadow7.png");
  std::string too_long(128, 'x');
  EXPECT_DEATH(res_format_buffer128(buffer, "%s", too_long.c_str()), "128 characters");
}

// Broken theme files: the minimal fixture with one change, each stopping with the file and key.
class BrokenThemeFile : public testing::Test {
 protected:
  // Writes the minimal fixture with the change to "broken.json" in the temporary bundle.
  void write_changed(const std::string& pointer, const std::optional<json>& value) {
    // The fixture is read afresh on each call, so changes from earlier rows do not add up.
    json theme = json::parse(std::ifstream(DUSTREK_FIXTURES_DIR "/theme/minimal.json"));
    json::json_pointer at(pointer);
    if (value) {
      // Indexing with a pointer creates the last key if the fixture lacks it, so a row can also
      // add an optional key.
      theme[at] = *value;
    } else {
      // Erasing works on the containing object: for /daytime/dusk that is "daytime", from which
      // "dusk" is removed. Removing a key that is not there changes nothing.
      theme[at.parent_pointer()].erase(at.back());
    }
    bundle_.write("broken.json", theme.dump());
  }

  TempBundle bundle_;
};

// Makes a message match literally. Unescaped, the brackets in surfaces[0] would be read as a
// character set and each dot would match any character; "surfaces[0].thumb" becomes
// "surfaces\[0\]\.thumb".
std::string regex_escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::strchr("\\.[](){}*+?|^$", c)) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

TEST_F(BrokenThemeFile, StopsNamingTheFileAndKey) {
  // One more than the 11 meshes an object holds.
  const json twelve_meshes = json::array({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
  // Each row makes one change and gives the start of the expected message. Texts are one character
  // too long (8 for 7, 24 for 23, 48 for 47), and numbers given as text or with a fraction are
  // refused, not converted. A missing light angle is read as 0 and then refused as an angle, not
  // reported as missing. Each raindrop takes four vertices, so 7001 drops ask for 28004. The row
  // with 16385 shows that the fixed upper limit is tested before that budget.
  const struct {
    const char* pointer;
    std::optional<json> value;  // none: the key is removed
    const char* message;
  } rows[] = {
      // Required keys.
      {"/name", std::nullopt, "broken.json: \"name\" is missing"},
      {"/electric_wires_color", std::nullopt, "broken.json: \"electric_wires_color\" is missing"},
      {"/daytime/dusk", std::nullopt, "broken.json: \"daytime.dusk\" is missing"},
      {"/daytime/day/dry/headlights", std::nullopt, "broken.json: \"daytime.day.dry.headlights\" is missing"},
      {"/daytime/night/fog/far", std::nullopt, "broken.json: \"daytime.night.fog.far\" is missing"},
      {"/daytime/night/fog_rain", std::nullopt, "broken.json: \"daytime.night.fog_rain\" is missing"},
      {"/daytime/day/fog_rain/max_mass", std::nullopt,
       "broken.json: \"daytime.day.fog_rain.max_mass\" is missing"},
      {"/surfaces", json::array({{{"name", "g"}, {"texture", "g.png"}}}),
       "broken.json: \"surfaces[0].thumb\" is missing"},
      {"/surfaces",
       json::array({{{"name", "g"}, {"texture", "g.png"}, {"thumb", "t.png"}, {"global", "x.png"}}}),
       "broken.json: \"surfaces[0].background_dirt\" is missing"},
      {"/road_surfaces",
       json::array({{{"name", "r"}, {"texture", "r.png"}, {"thumb", "t.png"}, {"type", "asphalt"}}}),
       "broken.json: \"road_surfaces[0].dust_color\" is missing"},
      {"/house_objects", json::array({{{"mesh", "house.mlz"}}}),
       "broken.json: \"house_objects[0].name\" is missing"},
      // Wrong kinds of value.
      {"/server_id", "3", "broken.json: \"server_id\" must be a whole number"},
      {"/desc", 5, "broken.json: \"desc\" must be a text"},
      {"/minimap_road_color", json::array({1, 1, 1}),
       "broken.json: \"minimap_road_color\" must be an array of 4 numbers"},
      {"/daytime/day/dry/ambient", json::array({1, "1", 1}),
       "broken.json: \"daytime.day.dry.ambient\" must be an array of 3 numbers"},
      {"/daytime", json::array(), "broken.json: \"daytime\" must be an object"},
      {"/tree_objects", json::object(), "broken.json: \"tree_objects\" must be an array"},
      {"/daytime/dusk/fog/near", "10", "broken.json: \"daytime.dusk.fog.near\" must be a number"},
      {"/daytime/dusk/fog_rain/num_drops", 10.5,
       "broken.json: \"daytime.dusk.fog_rain.num_drops\" must be a whole number"},
      // Texts longer than their fields.
      {"/name", "eightchr", "broken.json: \"name\" is longer than 7 characters"},
      {"/house_objects", json::array({{{"name", std::string(24, 'n')}}}),
       "broken.json: \"house_objects[0].name\" is longer than 23 characters"},
      {"/bounds", json::object({{"mesh", std::string(48, 'm')}}),
       "broken.json: \"bounds.mesh\" is longer than 47 characters"},
      // More meshes than an object holds.
      {"/house_objects", json::array({{{"name", "h"}, {"mesh", twelve_meshes}}}),
       "broken.json: \"house_objects[0].mesh\" lists 12 meshes; an object holds at most 11"},
      // The sun must stand above the horizon.
      {"/daytime/day/light_vertical_angle", 0,
       "broken.json: \"daytime.day\": \"light_vertical_angle\" 0 must lie"},
      {"/daytime/dusk/light_vertical_angle", 180,
       "broken.json: \"daytime.dusk\": \"light_vertical_angle\" 180 must lie"},
      {"/daytime/night/light_vertical_angle", std::nullopt,
       "broken.json: \"daytime.night\": \"light_vertical_angle\" 0 must lie"},
      // Rain drops beyond the quad budget.
      {"/daytime/day/fog_rain/num_drops", 7001,
       "num_drops=7001 je nutne zvysit max_vbo_quads (gfx) alespon na 28004"},
      {"/daytime/day/fog_rain/num_drops", -1,
       "num_drops=-1 je nutne zvysit max_vbo_quads (gfx) alespon na -4"},
      // Negative counts whose four vertices a drop wrap to nothing in 32 bits.
      {"/daytime/day/fog_rain/num_drops", -1073741824,
       "num_drops=-1073741824 je nutne zvysit max_vbo_quads (gfx) alespon na -4294967296"},
      {"/daytime/day/fog_rain/num_drops", -2147483648LL,
       "num_drops=-2147483648 je nutne zvysit max_vbo_quads (gfx) alespon na -8589934592"},
      {"/daytime/day/fog_rain/num_drops", 16385, "num_drops nesmi byt vetsi nez 16384!"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pointer);
    write_changed(row.pointer, row.value);
    // The file is written before this statement, in the parent process; the child only loads it
    // and stops.
    EXPECT_DEATH(res_load_theme("broken.json"), regex_escaped(row.message));
  }
}

// Three different stops: text that ends in the middle of an object, a file that does not exist,
// and nesting that is too deep. The last text is unclosed as well, yet must be reported for its
// depth, so the depth is checked before the parser can fail on the missing ends.
TEST_F(BrokenThemeFile, AFileThatIsNoJsonStops) {
  bundle_.write("broken.json", "{\"name\": \"x\",");
  EXPECT_DEATH(res_load_theme("broken.json"), "broken\\.json: not valid JSON");
  EXPECT_DEATH(res_load_theme("absent.json"), "can't open file");
  bundle_.write("deep.json", std::string(100000, '['));
  EXPECT_DEATH(res_load_theme("deep.json"), "deep\\.json: nested deeper than 256 levels");
}

// The accepted side of the limit: 7000 drops need 7000 x 4 = 28000 vertices, and one drop more is
// refused in the rows above.
TEST_F(BrokenThemeFile, TheLargestRainLoads) {
  write_changed("/daytime/day/fog_rain/num_drops", 7000);
  ThemePtr theme(res_load_theme("broken.json"));
  // The "day" settings are at index 0.
  EXPECT_EQ(theme->daytime_configs[0].rain.num_drops, 7000);
}

}  // namespace
