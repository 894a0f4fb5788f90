#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A model a theme can put into the world: its mesh files, foliage mesh, texture, placement flags and
// light coefficients. Themes hold six special objects and five groups (common/resources/theme.h);
// placed objects and the vegetation grid refer to them by index in the theme's object table or by
// name through its name map.

constexpr int kThemeObjectNameBytes = 24;
constexpr int kThemeObjectMaxMeshes = 11;
constexpr int kThemeFileNameBytes = 48;  // mesh file names and texture descriptions

struct ThemeObject {
  char name[kThemeObjectNameBytes] = {};
  int32_t mesh_count = 0;  // entries of meshes in use
  // Several entries are variants its placer chooses by name (the gates' widths).
  char meshes[kThemeObjectMaxMeshes][kThemeFileNameBytes] = {};
  char mesh_foliage[kThemeFileNameBytes] = {};  // trees only
  char texture[kThemeFileNameBytes] = {};       // texture description; may be empty
  int32_t pile = 1;                             // copies stacked where it is placed
  bool face_to_road = false;
  bool snap_on_railroad = false;
  bool is_public = true;  // offered by the editor's object picker
  float obb_scale = 1.0f;
  float ambient_coef = 1.0f;
  float diffuse_coef = 1.0f;
};

struct Theme;
class BundleJsonValue;

// Fills one object from its JSON value (the theme loader's step). special_key is the special
// object's key, which becomes its name; empty for a group object, whose "name" is then required.
// A "mesh" list longer than the record holds stops the program with a message.
void res_load_theme_object(ThemeObject* object, const BundleJsonValue& value, const char* special_key);

// The object index of the name in the theme's object table, or no value when the theme has none.
std::optional<uint32_t> res_find_theme_object(const Theme& theme, const char* name);

// The editor's rendered thumbnail of an object of the current theme: "thumb-<theme>-<object>.png"
// in the caches folder. Both stop the program without a current theme.
bool res_theme_thumbnail_exists(const char* object_name);
std::string res_theme_thumbnail_path(const char* object_name);
