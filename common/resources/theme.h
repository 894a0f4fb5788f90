#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/microstl/micro_vector.h"
#include "common/microstl/string_hash_map.h"
#include "common/resources/daytime_config.h"
#include "common/resources/theme_object.h"

// Scenery themes (forest, winter, outback): ground and road surfaces, road borders, scenery objects,
// a few colours and the light of each daytime, each read from one JSON file of the bundle at launch
// and never changed afterwards. Main thread only.

constexpr int kThemeSurfaceNameBytes = 34;

// A ground surface that can be painted over the track area.
struct ThemeSurface {
  char name[kThemeSurfaceNameBytes] = {};
  char thumb[kThemeSurfaceNameBytes] = {};  // image for the editor's surface menus
  // Not empty: a global surface, the fallback ground of a track area.
  char global[kThemeSurfaceNameBytes] = {};
  // Image of the race screen's dirt overlay; empty unless the surface is global.
  char background_dirt[kThemeSurfaceNameBytes] = {};
  char texture[kThemeFileNameBytes] = {};
  float dust_color[4] = {};  // r, g, b, 0
  float skidmark_color[4] = {0, 0, 0, 1};
};

struct ThemeRoadSurface {
  char name[kThemeSurfaceNameBytes] = {};  // the key road segments name their surfaces by
  char texture[kThemeFileNameBytes] = {};
  char thumb[kThemeFileNameBytes] = {};
  char type[12] = {};        // what the car's tyres feel: "asphalt", "gravel", "ice" or another kind
  float dust_color[4] = {};  // r, g, b, 0
  float skidmark_color[4] = {};
  // The surface the editor gives the segment's edges when it picks this one with automatic rough
  // edges on; may be empty.
  char auto_rough[kThemeSurfaceNameBytes] = {};
};

struct ThemeRoadBorder {
  char name[kThemeSurfaceNameBytes] = {};
  char texture[kThemeFileNameBytes] = {};
};

// The special objects at their fixed object indices, named by their file keys.
enum ThemeSpecialObject : int {
  THEME_OBJECT_BOUNDS,                // "bounds": along the border of the track area
  THEME_OBJECT_START,                 // "start": the start gate
  THEME_OBJECT_CIL,                   // "cil": the finish gate
  THEME_OBJECT_CHECK,                 // "check": the checkpoint gates
  THEME_OBJECT_PODSLOUPEK,            // "podsloupek": the post at each end of a gate
  THEME_OBJECT_ELECTRIC_POLE_HANDLE,  // "electric_pole_handle": the wire holder of electric poles
  THEME_SPECIAL_OBJECT_COUNT
};

struct Theme {
  char name[8] = {};  // the key tracks, scenes and thumbnails name the theme by
  int32_t server_id = 0;
  char desc[24] = {};
  char editor_image[42] = {};
  char bridge_border[kThemeFileNameBytes] = {};    // texture description
  char bridge_approach[kThemeFileNameBytes] = {};  // texture description
  float minimap_start_color[4] = {};
  float minimap_finish_color[4] = {};
  float minimap_checkpoint_color[4] = {};
  float minimap_road_color[4] = {};
  float minimap_car_color[4] = {};
  float editor_segment_minimap_on[4] = {};
  float editor_segment_minimap_off[4] = {};
  float editor_hill_touchable[4] = {};
  float electric_wires_color[4] = {};
  DaytimeConfig daytime_configs[3];  // day, dusk, night: daytime d is element d - 1
  // Lists in file order, each with capacity equal to its size.
  MicroVector<ThemeSurface> surfaces;
  MicroVector<ThemeRoadSurface> road_surfaces;
  MicroVector<ThemeRoadBorder> road_borders;
  ThemeObject special_objects[THEME_SPECIAL_OBJECT_COUNT];
  MicroVector<ThemeObject> house_objects;
  MicroVector<ThemeObject> tree_objects;  // a tree's index here is its shadow sprites' tree index
  MicroVector<ThemeObject> misc_objects;
  MicroVector<ThemeObject> sign_objects;
  MicroVector<ThemeObject> car_objects;
  // Every object: the special ones (0 to 5), then the five groups in the order above.
  MicroVector<ThemeObject*> object_table;
  // Object name to its index in object_table; a name that occurs twice finds the later object.
  StringHashMap<uint32_t, kThemeObjectNameBytes> object_names;
};

// The loaded themes in the order of their files; the themes live for the whole run and are deleted
// when it ends.
extern MicroVector<Theme*> theme_list;
// The theme in use, null until a race, the editor or the garage makes one current.
extern Theme* current_theme;

// The current theme for code its callers only run once one is set; without one the program stops
// with "<user> without a current theme", e.g. user "track area used".
const Theme& res_require_current_theme(const char* user);

// Reads and parses the bundle's theme file and returns a new Theme, owned by the caller. A missing
// required key, a value of the wrong kind or a text too long for its field stops the program with a
// message naming the file and the key.
Theme* res_load_theme(const char* file_name);

// Loads the theme files in order and appends each theme to theme_list (trimmed to its size after).
// The launch loader calls it with the "themes" list of "resources.json".
void res_load_theme_list(const std::vector<std::string>& file_names);

// Deletes the themes of theme_list and empties it; no theme is current after.
void res_release_theme_list();

// The first theme of theme_list with exactly this name, or null.
Theme* res_find_theme(const char* name);

// Index of the first surface of theme.surfaces with this name; -1 when there is none or name is null.
int32_t res_find_surface(const Theme& theme, const char* name);

// The scene set-up of a race, the editor or the garage: makes the first loaded theme of the name
// current and sets current_daytime and current_weather, before anything is built or reset. No theme
// of the name: null, and nothing changes (the race rejects the track; the garage stops). A daytime
// or weather outside 1 to 3 stops the program: they come from fixed choices.
Theme* res_set_current_scene(const char* theme_name, int32_t daytime, int32_t weather);

// The race screen's dirt picture for a track: the "background_dirt" of the surface of that name in
// the theme of that name, or null when the theme, the surface or its picture is missing.
const char* res_dirt_image(const char* theme_name, const char* surface_name);

// Four f32 (red, green, blue, alpha) from elements 0 to 3 of an array of numbers.
void res_parse_color(const BundleJsonValue& value, float color[4]);

// printf into the caller's buffer of 128 bytes and returns it; a text of 128 characters or more
// stops the program.
char* res_format_buffer128(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
