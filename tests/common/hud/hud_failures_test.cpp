// Bundle data and programming faults that stop the program before any GL work.
#include <gtest/gtest.h>

#include "common/hud/hud_node.h"
#include "common/resources/sprite_atlas.h"

TEST(HudNodeDeathTest, OutlinesOfOtherThanFourOrEightPointsStop) {
  // Counts below, between and above the two accepted ones; the points' positions do not matter.
  for (uint32_t points : {3u, 5u, 9u}) {
    Sprite sprite{};
    for (uint32_t i = 0; i < points; ++i) {
      sprite.poly.append({static_cast<float>(i), 0});
      sprite.uv.append({0, 0});
    }
    // The statement runs in a child process, so the loop goes on after each death.
    EXPECT_DEATH(hud_create_atlas_node(sprite, TextureInfo{}, 0, 0), "only 4 or 8") << points;
  }
}

TEST(HudNodeDeathTest, DrawingAnUnknownKindStops) {
  HudRef node = hud_create_group_node(0, 0, 1, 1);
  // The message must name this same value.
  node->kind = 2;
  EXPECT_DEATH(hud_draw_node(node.get(), 1), "HUD node of kind 2 cannot be drawn");
}
