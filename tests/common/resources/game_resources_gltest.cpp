// The launch load against the real bundle, as the game runs it at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/font/font.h"
#include "common/resources/collision_table.h"
#include "common/resources/game_resources.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/sprite_atlas.h"
#include "common/resources/theme.h"
#include "common/resources/vegetation_groups.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

// Each comparison adds 1 or 0, so an empty pattern gives 0.
uint32_t trees_in(const VegetationGroup& group) {
  uint32_t count = 0;
  for (const VegetationCell& cell : group.pattern) count += cell.object_index != kVegetationNoTree;
  return count;
}

// The smallest distance between two trees of the pattern less than 8 units apart, or 8.
float closest_trees(const VegetationGroup& group) {
  float closest = 8.0f;
  for (int cell = 0; cell < kVegetationPatternCells; ++cell) {
    const VegetationCell& a = group.pattern[cell];
    if (a.object_index == kVegetationNoTree) continue;
    int column = cell % kVegetationPatternRow;
    // Each pair is measured once, because only cells after this one are visited: two to the right
    // in the same row and five in each of the next two rows, 12 at most. From column 5 that is
    // columns 6 and 7, then 3 to 7 twice.
    for (int dy = 0; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        int other = cell + dy * kVegetationPatternRow + dx;
        // The column is tested apart from the index, because past the edge of a row the index is
        // still valid but belongs to a cell at the other side of the pattern. The last condition
        // stops below the last row.
        if ((dy == 0 && dx <= 0) || column + dx < 0 || column + dx >= kVegetationPatternRow ||
            other >= kVegetationPatternCells) {
          continue;
        }
        const VegetationCell& b = group.pattern[other];
        if (b.object_index != kVegetationNoTree)
          closest = std::min(closest, std::hypot(a.x() - b.x(), a.y() - b.y()));
      }
    }
  }
  return closest;
}

TEST(GameResources, RealBundleLoads) {
  test_gfx_prepare();
  res_load_game_resources();

  EXPECT_EQ(theme_list.size, 3u);
  EXPECT_FALSE(area_widths.empty());
  EXPECT_TRUE(res_is_area_size_offered(1, 1));
  // The launch leaves the race HUD's pictures and the vegetation patterns to their first user.
  EXPECT_EQ(font_40, nullptr);
  EXPECT_EQ(hud_atlas, nullptr);
  for (const VegetationGroup& group : vegetation_groups) EXPECT_TRUE(group.pattern.empty()) << group.id;
  res_load_hud_resources();
  const Font* first_font = font_40;
  // A second call must keep what the first one loaded, which the unchanged font pointer shows.
  res_load_hud_resources();
  EXPECT_EQ(font_40, first_font);
  for (const Font* font : {font_40, font_60_numbers, font_100_numbers}) {
    ASSERT_NE(font, nullptr);
    // More than 9 means at least ten glyphs, as many as there are digits.
    EXPECT_GT(font->glyphs.count, 9u);
    EXPECT_NE(font->texture, 0u);
  }
  ASSERT_NE(hud_atlas, nullptr);
  ASSERT_NE(controls_atlas, nullptr);
  EXPECT_NE(hud_atlas_texture.texture, 0u);
  EXPECT_NE(controls_atlas_texture.texture, 0u);
  for (const TextureInfo& timer : timer_textures) EXPECT_GT(timer.width, 0);
  for (uint32_t texture : {rough_mask_texture, decal_mask_texture, skybox_texture, blob_texture})
    EXPECT_NE(texture, 0u);

  // Every model a theme names collides as its entry says.
  for (const Theme* theme : theme_list) {
    for (const ThemeObject* object : theme->object_table) {
      for (int i = 0; i < object->mesh_count; ++i) {
        // A model without an entry gets the shared default, whose type is COLLISION_NONE, so this
        // finds the models the collision file leaves out.
        EXPECT_NE(res_get_collision_physics(object->meshes[i])->type, COLLISION_NONE) << object->meshes[i];
      }
      if (object->mesh_foliage[0]) {
        EXPECT_NE(res_get_collision_physics(object->mesh_foliage)->type, COLLISION_NONE)
            << object->mesh_foliage;
      }
    }
  }
  // Each group plants trees every theme has.
  for (const VegetationGroup& group : vegetation_groups) {
    SCOPED_TRACE(group.id);
    // The first request fills the pattern, which was empty until now. The checks after this loop
    // read group.pattern directly, and closest_trees would index an empty one past its end, so
    // this loop has to run first.
    ASSERT_EQ(res_vegetation_pattern(group.id).size, static_cast<uint32_t>(kVegetationPatternCells));
    // Asking again returns the group's own array, not a copy.
    EXPECT_EQ(&res_vegetation_pattern(group.id), &group.pattern);
    for (int i = 0; i < group.object_count; ++i) {
      for (const Theme* theme : theme_list) {
        EXPECT_TRUE(res_find_theme_object(*theme, group.tree_names[i]))
            << theme->name << " " << group.tree_names[i];
      }
    }
  }
  // Spread evenly: no two trees crowd each other, and denser groups plant more.
  for (const VegetationGroup& group : vegetation_groups) EXPECT_GT(closest_trees(group), 5.7f) << group.id;
  // The groups are compared in list order, from the densest at 0 to the sparsest of the three at
  // 2. As that one must hold more than 10000 trees, the other two do as well.
  EXPECT_GT(trees_in(vegetation_groups[0]), trees_in(vegetation_groups[1]));
  EXPECT_GT(trees_in(vegetation_groups[1]), trees_in(vegetation_groups[2]));
  EXPECT_GT(trees_in(vegetation_groups[2]), 10000u);

  test_release_game_resources();
}

}  // namespace
