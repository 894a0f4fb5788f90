/*
 * Reads themes from JSON, keeps them in theme_list and tracks which one is current. res_load_theme
 * fills the plain fields and lists, then builds the object table, and last reads the daytimes,
 * which need the theme's objects. res_load_theme_list appends the results, the find functions
 * search them by name, and res_set_current_scene sets the theme, daytime and weather together. The
 * list owns its themes, so pointers to a theme or into one end with res_release_theme_list.
 */
#include "common/resources/theme.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/resources/bundle_json.h"
#include "common/resources/daytime.h"
#include "common/resources/mesh_cache.h"
#include "platform/base/log.h"

MicroVector<Theme*> theme_list;
Theme* current_theme = nullptr;

namespace {

// The list's storage goes when the program ends; the themes it lists go with it.
struct ThemeListRelease {
  // Objects of one source file are destroyed in reverse order of definition. release_at_exit is
  // defined after theme_list, so the list still exists when this runs.
  ~ThemeListRelease() { res_release_theme_list(); }
} release_at_exit;

// Pairs a JSON key with the Theme member it fills, so that one loop can read all the colours; a
// new colour needs only a row in the table.
struct NamedColor {
  const char* key;
  float (Theme::*color)[4];
};

const NamedColor theme_colors[] = {
    {"minimap_start_color", &Theme::minimap_start_color},
    {"minimap_finish_color", &Theme::minimap_finish_color},
    {"minimap_checkpoint_color", &Theme::minimap_checkpoint_color},
    {"minimap_road_color", &Theme::minimap_road_color},
    {"minimap_car_color", &Theme::minimap_car_color},
    {"editor_segment_minimap_on", &Theme::editor_segment_minimap_on},
    {"editor_segment_minimap_off", &Theme::editor_segment_minimap_off},
    {"editor_hill_touchable", &Theme::editor_hill_touchable},
    {"electric_wires_color", &Theme::electric_wires_color},
};

// The position is the index in Theme::special_objects, and the key doubles as the object's name
// when the JSON does not have it.
const char* const special_object_keys[THEME_SPECIAL_OBJECT_COUNT] = {
    "bounds", "start", "cil", "check", "podsloupek", "electric_pole_handle",
};

struct ObjectGroup {
  const char* key;
  MicroVector<ThemeObject> Theme::*objects;
};

// Also the order of the groups in the object table.
const ObjectGroup object_groups[] = {
    {"house_objects", &Theme::house_objects}, {"tree_objects", &Theme::tree_objects},
    {"misc_objects", &Theme::misc_objects},   {"sign_objects", &Theme::sign_objects},
    {"car_objects", &Theme::car_objects},
};

// The three-number dust colours keep a fourth component of 0.
void read_dust_color(const BundleJsonValue& value, float color[4]) {
  value.copy_numbers(color, 3);
  // Set here because copy_numbers is asked for only three numbers.
  color[3] = 0.0f;
}

ThemeSurface read_surface(const BundleJsonValue& value) {
  ThemeSurface surface;
  value["name"].copy_text(surface.name);
  value["texture"].copy_text(surface.texture);
  value["thumb"].copy_text(surface.thumb);
  // Only a global surface backs the race screen's dirt overlay, so only it needs one.
  if (value.has("global")) {
    value["global"].copy_text(surface.global);
    value["background_dirt"].copy_text(surface.background_dirt);
  }
  // The colours are optional here; when absent they keep what the ThemeSurface was created with.
  // Road surfaces read theirs without such a test.
  if (value.has("dust_color")) read_dust_color(value["dust_color"], surface.dust_color);
  if (value.has("skidmark_color")) res_parse_color(value["skidmark_color"], surface.skidmark_color);
  return surface;
}

ThemeRoadSurface read_road_surface(const BundleJsonValue& value) {
  ThemeRoadSurface surface;
  value["name"].copy_text(surface.name);
  value["texture"].copy_text(surface.texture);
  value["thumb"].copy_text(surface.thumb);
  value["type"].copy_text(surface.type);
  read_dust_color(value["dust_color"], surface.dust_color);
  res_parse_color(value["skidmark_color"], surface.skidmark_color);
  // The only text of a road surface that may be absent.
  value.copy_text_or_empty("auto_rough", surface.auto_rough);
  return surface;
}

ThemeRoadBorder read_road_border(const BundleJsonValue& value) {
  ThemeRoadBorder border;
  value["name"].copy_text(border.name);
  value["texture"].copy_text(border.texture);
  return border;
}

// Fills the list from the array under key (absent: empty), with capacity equal to its size.
template <typename T>
void read_list(const BundleJsonValue& root, const char* key, MicroVector<T>& list,
               T (*read)(const BundleJsonValue&)) {
  if (!root.has(key)) return;
  BundleJsonValue array = root[key];
  list.reserve_exact(array.size());
  for (uint32_t i = 0; i < array.size(); ++i) list.append(read(array.at(i)));
}

ThemeObject read_group_object(const BundleJsonValue& value) {
  ThemeObject object;
  // Group objects pass an empty text where special objects pass their key.
  res_load_theme_object(&object, value, "");
  return object;
}

// Walks the objects in table order; a name that occurs twice keeps its later index in the map.
void add_to_object_table(Theme& theme, ThemeObject* object) {
  // Taken before the append, so it is the position the object is about to get.
  uint32_t index = theme.object_table.size;
  theme.object_names.insert_or_assign(object->name, index);
  theme.object_table.append(object);
}

// Special objects come first, then the groups in the order of object_groups. With two houses and
// one tree, the houses get the indices THEME_SPECIAL_OBJECT_COUNT and the next one, and the tree
// the one after. The table points into the theme's own lists, so those must not grow or move
// afterwards.
void build_object_table(Theme& theme) {
  uint32_t count = THEME_SPECIAL_OBJECT_COUNT;
  for (const ObjectGroup& group : object_groups) count += (theme.*group.objects).size;
  theme.object_table.reserve_exact(count);
  for (ThemeObject& object : theme.special_objects) add_to_object_table(theme, &object);
  for (const ObjectGroup& group : object_groups) {
    for (ThemeObject& object : theme.*group.objects) add_to_object_table(theme, &object);
  }
}

}  // namespace

// Returns a new theme that the caller must own or put in theme_list. It ends by emptying the whole
// mesh cache, not just the trees it read, so no mesh pointer may be held anywhere when a theme is
// loaded.
Theme* res_load_theme(const char* file_name) {
  BundleJsonFile file(file_name);
  BundleJsonValue root = file.root();
  Theme* theme = new Theme();

  root["name"].copy_text(theme->name);
  theme->server_id = root.integer_or("server_id", 0);
  root["desc"].copy_text(theme->desc);
  root["editor_image"].copy_text(theme->editor_image);
  root["bridge_border"].copy_text(theme->bridge_border);
  root["bridge_approach"].copy_text(theme->bridge_approach);
  for (const NamedColor& color : theme_colors) res_parse_color(root[color.key], theme->*color.color);

  read_list(root, "surfaces", theme->surfaces, read_surface);
  read_list(root, "road_surfaces", theme->road_surfaces, read_road_surface);
  read_list(root, "road_borders", theme->road_borders, read_road_border);

  for (int i = 0; i < THEME_SPECIAL_OBJECT_COUNT; ++i) {
    const char* key = special_object_keys[i];
    ThemeObject& object = theme->special_objects[i];
    if (root.has(key)) {
      res_load_theme_object(&object, root[key], key);
    } else {
      // An absent special object still gets its name, so its table entry can be found by key.
      std::strcpy(object.name, key);
    }
  }
  for (const ObjectGroup& group : object_groups)
    read_list(root, group.key, theme->*group.objects, read_group_object);
  // Must follow the last read_list, since the table stores addresses of list elements.
  build_object_table(*theme);

  // The vegetation shadows of a daytime are measured on the theme's trees, so the groups come first.
  BundleJsonValue daytime = root["daytime"];
  res_load_daytime_config(&theme->daytime_configs[0], *theme, daytime["day"]);
  res_load_daytime_config(&theme->daytime_configs[1], *theme, daytime["dusk"]);
  res_load_daytime_config(&theme->daytime_configs[2], *theme, daytime["night"]);
  // The tree meshes were read for their shadows only.
  res_release_all_meshes();
  return theme;
}

void res_load_theme_list(const std::vector<std::string>& file_names) {
  // Counts the themes already listed, because the new ones are appended to them.
  theme_list.reserve_exact(theme_list.size + static_cast<uint32_t>(file_names.size()));
  for (const std::string& file_name : file_names) theme_list.append(res_load_theme(file_name.c_str()));
}

void res_release_theme_list() {
  for (Theme* theme : theme_list) delete theme;
  theme_list.destroy();
  // The current theme was one of those just deleted, so the pointer would dangle.
  current_theme = nullptr;
}

// For code that cannot work without a theme; user is the text that opens the message when there is
// none.
const Theme& res_require_current_theme(const char* user) {
  if (!current_theme) FATAL("%s without a current theme", user);
  return *current_theme;
}

// Names must match exactly, and of two themes with the same name the first loaded wins.
Theme* res_find_theme(const char* name) {
  for (Theme* theme : theme_list) {
    if (std::strcmp(theme->name, name) == 0) return theme;
  }
  return nullptr;
}

// A daytime or weather outside 1 to 3 stops the program, but an unknown theme only logs and
// returns null. The globals are written after both checks, so a failed call leaves the former
// scene in place.
Theme* res_set_current_scene(const char* theme_name, int32_t daytime, int32_t weather) {
  if (daytime < 1 || daytime > 3 || weather < 1 || weather > 3) {
    FATAL("scene of theme %s: daytime %d and weather %d must each be 1, 2 or 3", theme_name, daytime,
          weather);
  }
  Theme* theme = res_find_theme(theme_name);
  if (!theme) {
    LOG("no theme named %s", theme_name);
    return nullptr;
  }
  current_theme = theme;
  current_daytime = daytime;
  current_weather = weather;
  return theme;
}

int32_t res_find_surface(const Theme& theme, const char* name) {
  // Testing name in the loop condition makes a null name end at once with -1.
  for (uint32_t i = 0; name && i < theme.surfaces.size; ++i) {
    if (std::strcmp(theme.surfaces[i].name, name) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// Null when the theme or surface is unknown or the surface has no dirt image. Otherwise the text
// lies inside the theme and lasts as long as it does.
const char* res_dirt_image(const char* theme_name, const char* surface_name) {
  const Theme* theme = res_find_theme(theme_name);
  if (!theme) return nullptr;
  int32_t index = res_find_surface(*theme, surface_name);
  if (index < 0) return nullptr;
  const ThemeSurface& surface = theme->surfaces[index];
  return surface.background_dirt[0] ? surface.background_dirt : nullptr;
}

void res_parse_color(const BundleJsonValue& value, float color[4]) { value.copy_numbers(color, 4); }

// The buffer must hold at least 128 bytes. The result is the buffer itself, so a call can be used
// directly as an argument.
char* res_format_buffer128(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, 128, format, args);
  va_end(args);
  // vsnprintf returns the full length without the terminator, even when it had to cut the text.
  // 127 characters just fit; 130 would have been cut and stop the program, as does a negative
  // result, which means a formatting error.
  if (length < 0 || length > 127)
    FATAL("formatted text of %d characters does not fit 127: %.127s", length, buffer);
  return buffer;
}
