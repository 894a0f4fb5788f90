// The palettes of the scenery themes, the race overlay's opacities and the season colours.
#include "app/shell/td_gui_helper.h"

namespace {

// Sets the alpha after the conversion because colorWithHex is given only the RGB value; 0x666830
// with 0.6 is the forest colour at 60 percent opacity.
Color hex_alpha(uint32_t rgb, float alpha) {
  Color colour = colorWithHex(rgb);
  colour.a = alpha;
  return colour;
}

// The initialisers go by position, so reordering the fields of ThemeColors would silently shift
// values in all three palettes. The last member holds one row per daytime in the order daytime_row
// counts: day, dusk, night.
const ThemeColors kForest = {
    "new_event_forest_bg",
    Color::white(1, 1),
    colorWithHex(0x302F24),
    colorWithHex(0xDED890),
    colorWithHex(0xDED890),
    colorWithHex(0x302F24),
    colorWithHex(0xD0C36A),
    colorWithHex(0x44422D),
    hex_alpha(0x666830, 0.6f),
    "race_dirt_aus3",
    0.4f,
    {{0.25f, 0.3f, 0.75f}, {0.3f, 0.25f, 0.9f}, {0.2f, 0.2f, 0.7f}},
};

const ThemeColors kWinter = {
    "new_event_winter_bg",
    colorWithHex(0x1BC0F0),
    colorWithHex(0x4A4A4A),
    colorWithHex(0x3FD2F7),
    colorWithHex(0x3FD2F7),
    colorWithHex(0x4A4A4A),
    colorWithHex(0x32D1FF),
    colorWithHex(0x415461),
    hex_alpha(0x29354D, 0.8f),
    "race_dirt_winter",
    0.5f,
    {{0.4f, 0.3f, 0.6f}, {0.35f, 0.25f, 0.5f}, {0.25f, 0.2f, 0.4f}},
};

const ThemeColors kOutback = {
    "new_event_outback_bg",
    colorWithHex(0xF3C769),
    colorWithHex(0x372C23),
    colorWithHex(0xF3C769),
    colorWithHex(0xF3C769),
    colorWithHex(0x372C23),
    colorWithHex(0xE7B267),
    colorWithHex(0x543626),
    hex_alpha(0x552A14, 0.6f),
    "race_dirt_aus3",
    0.5f,
    {{0.45f, 0.35f, 0.7f}, {0.24f, 0.2f, 0.9f}, {0.2f, 0.14f, 0.8f}},
};

// Both season tables are indexed by season_column, so their entries must stay paired. The fourth
// entry is the fallback: season -1 or 7 gives column 3.
constexpr uint32_t kSeasonPrimary[] = {0xDBDBC8, 0xE4C660, 0x25DBAA, 0xF14569};
constexpr uint32_t kSeasonSecondary[] = {0x605F59, 0x3B372B, 0x2E3C37, 0x4A282F};
constexpr int kWeatherRainOrSnow = 2;

// The row of a daytime: 2 dusk, 3 night, anything else day.
int daytime_row(int daytime) { return daytime == 2 || daytime == 3 ? daytime - 1 : 0; }

// The season's column: 0 to 2, any other the last.
int season_column(int season) { return season >= 0 && season <= 2 ? season : 3; }

}  // namespace

// Returns a reference to a file-level constant, so nothing is copied.
const ThemeColors& TDGUIHelper::colorsForTheme(int theme) const {
  if (theme == 2) return kWinter;
  if (theme == 3) return kOutback;
  return kForest;
}

// Keys do not follow the numbers above: "theme4" is forest, and an unknown key falls to outback,
// whereas an unknown number falls to forest.
const ThemeColors& TDGUIHelper::colorsForThemeKey(const std::string& key) const {
  if (key == "theme1" || key == "theme4") return colorsForTheme(1);
  if (key == "theme2") return colorsForTheme(2);
  return colorsForTheme(3);
}

// Theme 3, daytime 3 and weather 2 read the rain value of row 2 in kOutback. Unknown arguments
// still land on a valid row.
float TDGUIHelper::raceOverlayOpacityForTheme(int theme, int daytime, int weather) const {
  const RaceOverlayOpacity& row = colorsForTheme(theme).raceOverlayOpacity[daytime_row(daytime)];
  return weather == kWeatherRainOrSnow ? row.rain : row.dry;
}

float TDGUIHelper::dirtOpacityForTheme(int theme, int daytime, int /*weather*/) const {
  return colorsForTheme(theme).raceOverlayOpacity[daytime_row(daytime)].dirt;
}

// season_column keeps the index inside the table, which has no bounds check of its own.
Color TDGUIHelper::primaryColorForSeason(int season) const {
  return colorWithHex(kSeasonPrimary[season_column(season)]);
}

Color TDGUIHelper::secondaryColorForSeason(int season) const {
  return colorWithHex(kSeasonSecondary[season_column(season)]);
}
