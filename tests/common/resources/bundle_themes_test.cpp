/*
 * Loads the three themes of the bundle and checks the contents a race needs from each: road types,
 * a global surface, gate meshes, filled object lists, vegetation shadows and fog ranges. A table
 * row gives the expected description and the one road type that differs between the themes; the
 * other checks are the same for all three. The themes stay in the global list from the load at the
 * top to the release at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/resources/theme.h"

namespace {

// The comparison is exact and minds upper and lower case. A theme without road surfaces gives
// false.
bool has_road_type(const Theme& theme, const char* type) {
  for (const ThemeRoadSurface& surface : theme.road_surfaces) {
    if (std::strcmp(surface.type, type) == 0) return true;
  }
  return false;
}

TEST(BundleThemes, ForestWinterAndOutbackLoad) {
  res_load_theme_list({"themes/theme1.json", "themes/theme2.json", "themes/theme3.json"});
  const struct {
    const char* name;
    const char* desc;
    const char* road_type;  // besides asphalt and gravel
  } rows[] = {{"theme1", "Forest", "dirt"}, {"theme2", "Winter", "ice"}, {"theme3", "Outback", "sand"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Theme* theme = res_find_theme(row.name);
    ASSERT_NE(theme, nullptr);
    EXPECT_STREQ(theme->desc, row.desc);
    EXPECT_GT(theme->server_id, 0);

    // The track area falls back to the first global surface; the race screen shows its dirt.
    const ThemeSurface* global = nullptr;
    for (const ThemeSurface& surface : theme->surfaces) {
      // Only the first match is kept, because later surfaces find global already set.
      if (surface.global[0] && !global) global = &surface;
    }
    ASSERT_NE(global, nullptr);
    EXPECT_NE(global->background_dirt[0], 0);

    EXPECT_TRUE(has_road_type(*theme, "asphalt"));
    EXPECT_TRUE(has_road_type(*theme, "gravel"));
    EXPECT_TRUE(has_road_type(*theme, row.road_type));
    EXPECT_FALSE(theme->road_borders.empty());

    // Every gate finds its width variant among its meshes.
    for (int gate : {THEME_OBJECT_START, THEME_OBJECT_CIL, THEME_OBJECT_CHECK}) {
      const ThemeObject& object = theme->special_objects[gate];
      // The mesh for a width stands at index width - 8, so start8.mlz is at 0 and start16.mlz at
      // 8. The count is asserted first because the loop below indexes all nine.
      ASSERT_EQ(object.mesh_count, 9) << object.name;
      for (int width = 8; width <= 16; ++width) {
        EXPECT_EQ(std::string(object.meshes[width - 8]), "start" + std::to_string(width) + ".mlz");
      }
    }
    for (const ThemeObject& special : theme->special_objects)
      EXPECT_GT(special.mesh_count, 0) << special.name;
    EXPECT_FALSE(theme->house_objects.empty());
    EXPECT_FALSE(theme->tree_objects.empty());
    EXPECT_FALSE(theme->misc_objects.empty());
    EXPECT_FALSE(theme->sign_objects.empty());
    EXPECT_FALSE(theme->car_objects.empty());
    // The vegetation groups of the resource list name trees the same way in every theme.
    for (const char* tree : {"tree1", "tree2", "tree3", "bush1"}) {
      EXPECT_TRUE(res_find_theme_object(*theme, tree).has_value()) << tree;
    }
    // Trees cast shadow sprites by day and at dusk.
    for (int daytime : {0, 1}) {
      const DaytimeConfig& config = theme->daytime_configs[daytime];
      // Each tree has ten entries in both lists, so a theme with 6 trees needs 60 of each. Night,
      // index 2, is left out of this check.
      EXPECT_EQ(config.veg_shadow_uvs.size, 10 * theme->tree_objects.size);
      ASSERT_EQ(config.veg_shadow_rects.size, 10 * theme->tree_objects.size);
      for (const GroundRect& rect : config.veg_shadow_rects) EXPECT_LT(rect.x0, rect.x1);
    }
    for (const DaytimeConfig& config : theme->daytime_configs) {
      EXPECT_GT(config.rain.num_drops, 0);
      // The comparison is strict, so a fog that starts and ends at the same distance fails too.
      EXPECT_GT(config.fog.fog_far, config.fog.fog_near);
      EXPECT_GT(config.rain.fog_far, config.rain.fog_near);
    }
  }
  res_release_theme_list();
}

}  // namespace
