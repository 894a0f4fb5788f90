/*
 * Loads the game's resources for GL tests and releases them through the globals that hold them.
 */
#include "tests/support/game_resources_fixture.h"

#include "common/font/font.h"
#include "common/resources/collision_table.h"
#include "common/resources/game_resources.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/sprite_atlas.h"
#include "common/resources/theme.h"
#include "common/resources/vegetation_groups.h"
#include "tests/support/gl_test_context.h"

void test_load_game_resources() {
  // GL and the engine's caches must be ready before the load creates textures.
  test_gfx_prepare();
  res_load_game_resources();
}

void test_release_game_resources() {
  res_release_all_meshes();
  // Nulling each global after its delete lets a repeated release pass over it, since deleting null
  // does nothing.
  for (Font** font : {&font_40, &font_60_numbers, &font_100_numbers}) {
    delete *font;
    *font = nullptr;
  }
  for (SpriteAtlas** atlas : {&hud_atlas, &controls_atlas}) {
    delete *atlas;
    *atlas = nullptr;
  }
  res_release_theme_list();
  collision_table.destroy();
  area_widths.destroy();
  area_heights.destroy();
  for (VegetationGroup& group : vegetation_groups) group.pattern.destroy();
}
