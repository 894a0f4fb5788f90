/*
 * Loads the three themes of the bundle with GL ready and checks them against the drawing code. One
 * test gathers the asset names of a theme into flat lists, then looks each up in the bundle and
 * loads the textures and meshes. Another selects scenes by theme, daytime and weather, resets the
 * graphics state and reads the light back from the road shader. The last loads the surface
 * textures while the GL calls are recorded. The theme list and the mesh cache are global, so the
 * tests that fill them release them at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/mesh/mesh.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/texture/texture_cache.h"
#include "common/utils/files.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/theme_fixture.h"

namespace {

// The names are kept apart by kind because the kinds are checked differently: images only for
// being in the bundle, textures and meshes by loading them too. A name may appear twice, which
// only repeats its check.
struct NamedFiles {
  std::vector<std::string> images;    // pictures of the screens, by file name
  std::vector<std::string> textures;  // texture descriptions
  std::vector<std::string> meshes;
};

// An empty foliage or texture name means the object has none, so it is left out and not looked up
// as a file.
void add_object(const ThemeObject& object, NamedFiles* files) {
  for (int i = 0; i < object.mesh_count; ++i) files->meshes.push_back(object.meshes[i]);
  if (object.mesh_foliage[0]) files->meshes.push_back(object.mesh_foliage);
  if (object.texture[0]) files->textures.push_back(object.texture);
}

NamedFiles named_files(const Theme& theme) {
  NamedFiles files;
  files.images.push_back(theme.editor_image);
  files.textures = {theme.bridge_border, theme.bridge_approach};
  for (const ThemeSurface& surface : theme.surfaces) {
    files.images.push_back(surface.thumb);
    // A surface with a global picture must have a dirt picture as well: background_dirt is added
    // without a test of its own.
    if (surface.global[0]) files.images.insert(files.images.end(), {surface.global, surface.background_dirt});
    files.textures.push_back(surface.texture);
  }
  for (const ThemeRoadSurface& surface : theme.road_surfaces) {
    files.images.push_back(surface.thumb);
    files.textures.push_back(surface.texture);
  }
  for (const ThemeRoadBorder& border : theme.road_borders) files.textures.push_back(border.texture);
  for (const ThemeObject* object : theme.object_table) add_object(*object, &files);
  for (const DaytimeConfig& config : theme.daytime_configs) {
    if (config.veg_shadows_texture[0]) files.textures.push_back(config.veg_shadows_texture);
  }
  return files;
}

// Every picture, texture and model the bundle's themes name is in the bundle and loads.
TEST(BundleThemes, EveryNamedFileResolves) {
  test_gfx_prepare();
  res_load_theme_list({"themes/theme1.json", "themes/theme2.json", "themes/theme3.json"});
  for (const Theme* theme : theme_list) {
    SCOPED_TRACE(theme->name);
    NamedFiles files = named_files(*theme);
    for (const std::string& image : files.images) EXPECT_TRUE(utils_bundle_path(image.c_str())) << image;
    for (const std::string& desc : files.textures) {
      // The file name ends at the first '|', so "a.png|T" gives "a.png". Without a '|', find
      // returns npos and substr keeps the whole text.
      std::string file = desc.substr(0, desc.find('|'));
      ASSERT_TRUE(utils_bundle_path(file.c_str())) << desc;
      EXPECT_NE(texture_get(desc.c_str(), true, false)->texture, 0u) << desc;
    }
    for (const std::string& name : files.meshes) {
      ASSERT_TRUE(utils_bundle_path(name.c_str())) << name;
      EXPECT_GT(res_get_mesh(name.c_str(), false)->vertex_count, 0) << name;
    }
  }
  res_release_all_meshes();
  res_release_theme_list();
}

// Every theme lights every daytime and weather, and its sun stands where the shadows work.
TEST(BundleThemes, EveryDaytimeAndWeatherLightsTheScene) {
  test_gfx_prepare();
  // The guard is declared before the themes are loaded and destroyed after they are released at
  // the end of the test.
  ScopedScene restore(nullptr, 1, 1);
  res_load_theme_list({"themes/theme1.json", "themes/theme2.json", "themes/theme3.json"});
  for (const Theme* theme : theme_list) {
    for (int daytime = 1; daytime <= 3; ++daytime) {
      for (int weather = 1; weather <= 3; ++weather) {
        SCOPED_TRACE(std::string(theme->name) + " " + std::to_string(daytime) + "/" +
                     std::to_string(weather));
        ASSERT_NE(res_set_current_scene(theme->name, daytime, weather), nullptr);
        // The reset has to follow the selection of the scene, as the uniform read below is
        // compared with the light of this scene and not of the one before.
        gfx_reset_state();
        // Daytimes count from 1 and the array from 0, so daytime 3 is daytime_configs[2].
        const DaytimeConfig& config = theme->daytime_configs[daytime - 1];
        EXPECT_TRUE(gfx_set_sun_direction(config.light_vertical_angle, 30.0f));
        float ambient[3];
        const ShaderProgram& road = shader_programs[SHADER_ROAD];
        // This reads what the shader program holds, not the theme's own numbers. GL writes as many
        // floats as the uniform has components, so ambient has room for three at most.
        gl.GetUniformfv(road.program, road.uniform_locations[UNIFORM_AMBIENT], ambient);
        EXPECT_FLOAT_EQ(ambient[0], res_current_light_block().ambient[0]);
      }
    }
  }
  // The garage's scene: the forest by day under its fixed sun.
  ASSERT_NE(res_set_current_scene("theme1", 1, 1), nullptr);
  gfx_reset_state();
  EXPECT_TRUE(gfx_set_sun_direction(76.74f, 45.0f));
  res_release_theme_list();
}

// Ground and road surfaces are seen at every distance and ask for trilinear filtering: each loads with its
// whole mipmap chain, one level per halving down to 1 x 1, so the far ground does not shimmer.
TEST(BundleThemes, SurfacesLoadWithTheirWholeMipmapChain) {
  test_gfx_prepare();
  for (const std::string& desc : test_bundle_surface_textures()) {
    SCOPED_TRACE(desc);
    EXPECT_NE(desc.find("|T"), std::string::npos);
    gl_recorder_start();
    const TextureInfo texture = *texture_get(desc.c_str(), false, false);
    gl_recorder_stop();
    int levels = 1;
    // The larger side decides the length of the chain: 256 x 64 halves through 128, 64, 32, 16, 8,
    // 4 and 2 to 1, which makes 9 levels.
    for (int size = std::max(texture.width, texture.height); size > 1; size /= 2) ++levels;
    EXPECT_EQ(gl_recorder_count(GlCall::TexImage2D), static_cast<size_t>(levels));
    // GetTexParameteriv answers for the texture that is bound, so this one is bound first.
    gfx_bind_texture(texture.texture);
    GLint min_filter = 0;
    gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
    gfx_delete_texture(texture.texture);
  }
}

}  // namespace
