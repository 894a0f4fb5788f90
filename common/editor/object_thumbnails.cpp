/*
 * Keeps a cached PNG picture for the objects in four groups of the current theme. A pass first
 * collects the objects whose picture is absent or does not decode; when there are none, it makes
 * no GL call. Otherwise it reads the camera settings, renders the objects one after another into a
 * single offscreen target, and writes out the pixels before the next object clears them. The
 * projection and view in gfx_state are saved before this and put back after it. The loader then
 * decodes what was written.
 */
#include "common/editor/object_thumbnails.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/editor/scene_lights.h"
#include "common/gfx/gfx_read_pixels.h"
#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/mesh/mesh.h"
#include "common/microstl/string_hash_map.h"
#include "common/model/mat4.h"
#include "common/resources/bundle_json.h"
#include "common/resources/daytime_config.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/texture/texture_cache.h"
#include "common/utils/files.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/gl/gl_context.h"

namespace {

constexpr int kThumbSize = 192;
constexpr const char* kThumbSettingsFile = "editor-thumbs.json";
constexpr int kThumbKeyBytes = 48;
constexpr RenderState kModelState = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;

// The zero defaults matter: an entry without "rot" keeps four zeros, which rotation() turns into
// the identity matrix, so the object is shown unturned.
struct ThumbSetting {
  float distance = 0;
  float lightrot = 0;  // degrees
  float offset[3] = {};
  float rot[4] = {};  // quaternion x, y, z, w
};

using ThumbSettings = StringHashMap<ThumbSetting, kThumbKeyBytes>;

// Numbers the file leaves out read as 0.
void read_numbers(const BundleJsonValue& entry, const char* key, float* out, uint32_t count) {
  if (entry.has(key)) entry[key].copy_numbers(out, count);
}

void read_settings(ThumbSettings* settings) {
  const BundleJsonFile file(kThumbSettingsFile);
  const BundleJsonValue root = file.root();
  for (const std::string& name : root.member_names()) {
    const BundleJsonValue entry = root[name.c_str()];
    ThumbSetting setting;
    setting.distance = entry.number_or("distance", 0);
    setting.lightrot = entry.number_or("lightrot", 0);
    read_numbers(entry, "offset", setting.offset, 3);
    read_numbers(entry, "rot", setting.rot, 4);
    // The key is a mesh name, as render_picture looks up the object's first mesh; objects that
    // share that mesh share its camera.
    settings->insert_or_assign(name.c_str(), setting);
  }
}

bool picture_usable(const char* object_name) {
  if (!res_theme_thumbnail_exists(object_name)) return false;
  // The whole picture is decoded and the pixels dropped, since success is the one thing asked for
  // here.
  const ByteBuffer file = utils_read_file(res_theme_thumbnail_path(object_name));
  // A damaged picture would leave the picker without it for good: render it again.
  return image_decode(file, object_name).has_value();
}

std::vector<const ThemeObject*> missing_pictures(const Theme& theme) {
  std::vector<const ThemeObject*> missing;
  for (const MicroVector<ThemeObject>* group :
       {&theme.house_objects, &theme.misc_objects, &theme.sign_objects, &theme.car_objects}) {
    for (const ThemeObject& object : *group) {
      // These point into the theme's own arrays, so the theme must stay unchanged while the list
      // is in use.
      if (!picture_usable(object.name)) missing.push_back(&object);
    }
  }
  return missing;
}

Mat4 perspective(float fovy_degrees, float aspect, float near, float far) {
  // Degrees times pi / 360 is half the angle in radians: 55 becomes 27.5 degrees and f about 1.92.
  // The matrix is stored by columns, looks along -z and maps the near plane to depth -1 and the
  // far plane to 1.
  const float f = 1.0f / std::tan(fovy_degrees * static_cast<float>(M_PI) / 360.0f);
  Mat4 m{};
  m.m[0] = f / aspect;
  m.m[5] = f;
  m.m[10] = (far + near) / (near - far);
  m.m[11] = -1;
  m.m[14] = 2 * far * near / (near - far);
  return m;
}

Mat4 translation(float x, float y, float z) {
  Mat4 m = mat4_identity();
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

Mat4 rotation(const float q[4]) {
  // The quaternion is used as it comes, so it has to be of unit length or all zero to give a plain
  // turn. For (0, 0, 0.7071, 0.7071) the first column becomes (0, 1, 0), a quarter turn about z.
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  Mat4 m = mat4_identity();
  m.m[0] = 1 - 2 * (y * y + z * z);
  m.m[1] = 2 * (x * y + z * w);
  m.m[2] = 2 * (x * z - y * w);
  m.m[4] = 2 * (x * y - z * w);
  m.m[5] = 1 - 2 * (x * x + z * z);
  m.m[6] = 2 * (y * z + x * w);
  m.m[8] = 2 * (x * z + y * w);
  m.m[9] = 2 * (y * z - x * w);
  m.m[10] = 1 - 2 * (x * x + y * y);
  return m;
}

void upload_camera(const ThumbSetting& setting) {
  // Read from right to left: the offset shifts the object, the rotation turns it about the shifted
  // origin, and the distance pushes it away along -z. A distance of 10 puts that origin at z =
  // -10, inside the 0.1 to 100 range.
  const Mat4 view = mat4_multiply(mat4_multiply(translation(0, 0, -setting.distance), rotation(setting.rot)),
                                  translation(setting.offset[0], setting.offset[1], setting.offset[2]));
  const Mat4 view_projection = mat4_multiply(perspective(55, 1, 0.1f, 100), view);
  gl.UniformMatrix4fv(shader_programs[SHADER_MODEL].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      view_projection.m);
}

void draw_mesh(const Mesh& mesh, const Mat4& model) {
  gfx_set_model_matrix(model.m);
  gfx_bind_vertex_array(mesh.vertex_array);
  gl.DrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, nullptr);
}

void write_picture(const char* object_name) {
  gl.Flush();
  // GL reads rows from the bottom up while a PNG starts at the top, hence the top-down read.
  const std::vector<uint8_t> rows = gfx_read_pixels_top_down(kThumbSize, kThumbSize);
  // A file that cannot be written is rendered again at the next opening.
  if (!image_write_png(res_theme_thumbnail_path(object_name), rows.data(), kThumbSize, kThumbSize)) {
    LOG("editor thumbnail of %s not written", object_name);
  }
}

void render_picture(const Theme& theme, const char* object_name, const ThumbSettings& settings) {
  const std::optional<uint32_t> index = res_find_theme_object(theme, object_name);
  if (!index) FATAL("theme %s has no object %s for its thumbnail", theme.name, object_name);
  const ThemeObject& object = *theme.object_table[*index];
  if (object.mesh_count < 1) FATAL("theme object %s has no mesh for its thumbnail", object_name);
  const ThumbSetting* setting = settings.find(object.meshes[0]);
  if (!setting)
    FATAL("%s: no camera for \"%s\" of theme %s", kThumbSettingsFile, object.meshes[0], theme.name);

  // Clear to transparent so only the object shows (a drawn race leaves its sky); the caller's clear
  // colour stays.
  GLfloat clear_color[4];
  gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear_color);
  gl.ClearColor(0, 0, 0, 0);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.ClearColor(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);
  Mesh* mesh = res_get_mesh(object.meshes[0], true);
  editor_use_scene_lit_program(SHADER_MODEL);
  gfx_set_render_state(kModelState);
  // The light's height comes from the daytime configuration, its turn from this object's own
  // setting.
  gfx_set_sun_direction(res_current_daytime_config().light_vertical_angle, setting->lightrot);
  // upload_camera writes its matrix to whichever program is in use, so this one has to be current
  // by then.
  gfx_use_program(SHADER_MODEL);
  upload_camera(*setting);
  gfx_bind_texture(object.texture[0] ? texture_get(object.texture, true, false)->texture : 0);
  if (object.pile < 2) {
    draw_mesh(*mesh, mat4_identity());
  } else {
    // The copies step along x by the mesh's z extent, starting at -2 * a. With z from -1 to 2 the
    // offsets are 2, 5 and 8; with z from 0 to 2 they are 0, 2 and 4.
    const float a = mesh->z_min;
    const float b = mesh->z_max;
    for (int i = 1; i <= object.pile; ++i) {
      draw_mesh(*mesh, translation((b - a) * static_cast<float>(i - 1) - 2 * a, 0, 0));
    }
  }
  write_picture(object_name);
}

}  // namespace

void editor_render_object_thumbnails() {
  const auto start = std::chrono::steady_clock::now();
  const Theme& theme = res_require_current_theme("editor thumbnails");
  const std::vector<const ThemeObject*> missing = missing_pictures(theme);
  if (!missing.empty()) {
    ThumbSettings settings;
    read_settings(&settings);
    // On a fresh machine the cache folder does not exist yet.
    path_make_dirs(path_cache_dir());
    float projection[16];
    float view[16];
    std::memcpy(projection, gfx_state.projection, sizeof projection);
    std::memcpy(view, gfx_state.view, sizeof view);
    {
      RenderTarget target(kThumbSize, kThumbSize, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH,
                          gl_context_drawable(gfx_state.context));
      target.bind();
      for (const ThemeObject* object : missing) render_picture(theme, object->name, settings);
      // Unbound before the block ends, because the target is destroyed there.
      gfx_unbind_render_target();
    }
    // The projection goes back first, so it is in place when gfx_set_camera runs with the saved
    // view.
    std::memcpy(gfx_state.projection, projection, sizeof projection);
    gfx_set_camera(view);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  LOG("editor thumbnails (%.4fs)", seconds);
}

std::optional<Image> editor_load_object_thumbnail(const char* object_name) {
  if (!res_theme_thumbnail_exists(object_name)) return std::nullopt;
  // A damaged file gives an empty result just as an absent one does, so callers have one case to
  // handle.
  return image_decode(utils_read_file(res_theme_thumbnail_path(object_name)), object_name);
}
