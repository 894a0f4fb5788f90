/*
 * Turns the JSON value of a scenery object into a ThemeObject, looks objects up by name and names
 * their thumbnail files. Loading resets the record first, then takes the name from the special key
 * or the JSON, then the meshes and the optional fields. The lookup works on the theme it is given,
 * while both thumbnail functions build one file name from current_theme, so their answer depends
 * on which theme is current at the call.
 */
#include "common/resources/theme_object.h"

#include <cstring>

#include "common/resources/bundle_json.h"
#include "common/resources/theme.h"
#include "common/utils/files.h"
#include "common/utils/text.h"
#include "platform/base/log.h"

namespace {

// A value that is not an array is a single file name and gives mesh_count 1; an array gives one
// entry per element, so an empty one gives 0.
void read_meshes(ThemeObject* object, const BundleJsonValue& mesh) {
  if (!mesh.is_array()) {
    mesh.copy_text(object->meshes[0]);
    object->mesh_count = 1;
    return;
  }
  uint32_t count = mesh.size();
  if (count > kThemeObjectMaxMeshes) {
    FATAL("%s lists %u meshes; an object holds at most %d", mesh.where().c_str(), count,
          kThemeObjectMaxMeshes);
  }
  for (uint32_t i = 0; i < count; ++i) mesh.at(i).copy_text(object->meshes[i]);
  object->mesh_count = static_cast<int32_t>(count);
}

std::string thumbnail_file_name(const char* object_name) {
  if (!current_theme) FATAL("theme thumbnail of %s asked for without a current theme", object_name);
  return utils_format_string("thumb-%s-%s.png", current_theme->name, object_name);
}

}  // namespace

void res_load_theme_object(ThemeObject* object, const BundleJsonValue& value, const char* special_key) {
  *object = ThemeObject();
  if (special_key[0]) {
    // The copy needs room for the terminator, so a key has at most 23 characters;
    // "electric_pole_handle" with 20 fits.
    if (std::strlen(special_key) >= sizeof object->name)
      FATAL("special object key too long: %s", special_key);
    std::strcpy(object->name, special_key);
  } else {
    value["name"].copy_text(object->name);
  }
  // Without a "mesh" key the count stays at 0 from the reset above.
  if (value.has("mesh")) read_meshes(object, value["mesh"]);
  value.copy_text_or_empty("mesh_foliage", object->mesh_foliage);
  value.copy_text_or_empty("texture", object->texture);
  object->face_to_road = value.flag_or("face_to_road", false);
  object->snap_on_railroad = value.flag_or("snap_on_railroad", false);
  object->obb_scale = value.number_or("obb_scale", 1.0f);
  object->pile = value.integer_or("pile", 1);
  object->ambient_coef = value.number_or("ambient_coef", 1.0f);
  object->diffuse_coef = value.number_or("diffuse_coef", 1.0f);
  object->is_public = value.flag_or("public", true);
}

std::optional<uint32_t> res_find_theme_object(const Theme& theme, const char* name) {
  const uint32_t* index = theme.object_names.find(name);
  if (!index) return std::nullopt;
  return *index;
}

bool res_theme_thumbnail_exists(const char* object_name) {
  return utils_cache_file_exists(thumbnail_file_name(object_name));
}

std::string res_theme_thumbnail_path(const char* object_name) {
  std::string file_name = thumbnail_file_name(object_name);
  std::optional<std::string> path = utils_cache_path(file_name);
  if (!path) FATAL("theme thumbnail %s would lie outside the caches folder", file_name.c_str());
  return *path;
}
