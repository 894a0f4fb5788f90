// The editor's forest: impostors of the tree models, the sprite cache of the view and its drawing,
// checked by pixels and by the GL calls of a frame.
#include <gtest/gtest.h>

#include <cmath>

#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/vegetation/vegetation_draw.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/top_view.h"
#include "tests/support/vegetation_scene.h"

namespace {

// The whole drawable shows world x 0 to 240 and y 0 to 135 (4/3 pixels per unit).
constexpr AxisBox kView = {0, 0, 240, 135};
constexpr float kPixelsPerUnit = 320.0f / 240.0f;

class VegetationDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();
    gfx_reset_state();
    test_set_top_view(kView, {SHADER_SPRITE});
    vegetation_load_editor(
        vegetation_test_coverage({{10, 10, 1}, {11, 10, 1}, {20, 10, 2}, {30, 10, 3}, {37, 15, 1}}).c_str());
    vegetation_create_all_objects();
  }

  static void clear_to_blue() {
    gl.ClearColor(0, 0, 1, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  static Rgba pixel_at(float x, float y) {
    return test_read_pixel(static_cast<int>(x * kPixelsPerUnit), static_cast<int>(y * kPixelsPerUnit));
  }
  static bool is_blue(Rgba p) { return p.r == 0 && p.g == 0 && p.b == 255; }
  static const MicroVector<TreeSpriteVertex>* sprites_of(const char* model) {
    RenderTarget** impostor = vegetation_grid.tree_impostors.find(model);
    if (!impostor || !*impostor) return nullptr;
    const TreeSpriteCache& cache = vegetation_grid.tree_sprites;
    for (uint32_t i = 0; cache.slots && i <= cache.mask; ++i) {
      if (!cache.slots[i].empty && cache.slots[i].key == (*impostor)->texture)
        return &cache.slots[i].vertices;
    }
    return nullptr;
  }
  static size_t draws_of_a_frame(const AxisBox& view) {
    gl_recorder_start();
    vegetation_draw_editor(view, drawable());
    gl_recorder_stop();
    return gl_recorder_count(GlCall::DrawArrays);
  }
  static std::shared_ptr<GlDrawable> drawable() { return gl_context_drawable(test_gl_context()); }

  VegetationScene scene_;
};

TEST_F(VegetationDrawTest, ForestDrawsAsSpritesOfItsModels) {
  clear_to_blue();
  LogCapture log;
  vegetation_draw_editor(kView, drawable());
  // tree1 twice, tree2 and bush1: one impostor and one sprite list per model.
  EXPECT_EQ(vegetation_grid.tree_impostors.count, 4u);
  EXPECT_EQ(vegetation_grid.tree_sprites.count, 3u);
  ASSERT_NE(sprites_of("tree1"), nullptr);
  EXPECT_EQ(sprites_of("tree1")->size, 12u);
  EXPECT_EQ(sprites_of("tree2")->size, 6u);
  EXPECT_EQ(sprites_of("bush1")->size, 6u);
  // The haybale has no foliage to picture: no impostor, no sprite.
  ASSERT_NE(vegetation_grid.tree_impostors.find("haybale"), nullptr);
  EXPECT_EQ(*vegetation_grid.tree_impostors.find("haybale"), nullptr);
  EXPECT_TRUE(log.contains("haybale has no foliage mesh"));
  // Impostors do not leak into the frame: the screen is bound again.
  EXPECT_EQ(gfx_state.current_render_target, nullptr);

  for (const PatternTree* tree : {&kTree1, &kTree2, &kBush1, &kFarTree1}) {
    EXPECT_FALSE(is_blue(pixel_at(tree->x, tree->y))) << tree->name;
  }
  EXPECT_TRUE(is_blue(pixel_at(kHaybale.x, kHaybale.y)));
  EXPECT_TRUE(is_blue(pixel_at(150, 110)));
  EXPECT_TRUE(is_blue(pixel_at(kTree1.x - 8, kTree1.y + 8)));
}

TEST_F(VegetationDrawTest, CacheIsRebuiltOnlyForANewViewOrAnEdit) {
  EXPECT_EQ(draws_of_a_frame(kView), 3u);
  const uint32_t impostors = vegetation_grid.tree_impostors.count;
  // The same view again draws from the cache: a marked vertex survives.
  MicroVector<TreeSpriteVertex>& tree2 = const_cast<MicroVector<TreeSpriteVertex>&>(*sprites_of("tree2"));
  tree2[0].x = -999.0f;
  EXPECT_EQ(draws_of_a_frame(kView), 3u);
  EXPECT_EQ(tree2[0].x, -999.0f);
  EXPECT_EQ(gl_recorder_count(GlCall::GenFramebuffers), 0u);
  // A pan by any amount rebuilds it, without new impostors.
  AxisBox panned = kView;
  panned.min_x += 0.25f;
  EXPECT_EQ(draws_of_a_frame(panned), 3u);
  EXPECT_NE(sprites_of("tree2")->data[0].x, -999.0f);
  EXPECT_EQ(vegetation_grid.tree_impostors.count, impostors);
  // An edit empties the cache; erasing tree2 leaves two models in view.
  vegetation_paint_at({kTree2.x, kTree2.y}, 0);
  EXPECT_EQ(vegetation_grid.tree_sprites.count, 0u);
  EXPECT_EQ(draws_of_a_frame(panned), 2u);
}

TEST_F(VegetationDrawTest, ViewWithoutTreesDrawsNothing) {
  const AxisBox empty = {300, 300, 390, 390};
  EXPECT_EQ(draws_of_a_frame(empty), 0u);
  EXPECT_EQ(vegetation_grid.tree_sprites.count, 0u);
  EXPECT_EQ(vegetation_grid.tree_impostors.count, 0u);
  EXPECT_EQ(draws_of_a_frame(empty), 0u);
}

TEST_F(VegetationDrawTest, SpriteTurnsWithItsTreeAndKeepsItsSize) {
  EditorSceneryObject* tree = vegetation_grid.cell_trees[10 * 100 + 11];  // tree2, heading 0
  ASSERT_NE(tree, nullptr);
  const AxisBox box = tree->foliage_mesh->footprint_rect.box;
  vegetation_draw_editor(kView, drawable());
  const MicroVector<TreeSpriteVertex> straight = [] {
    MicroVector<TreeSpriteVertex> copy;
    copy.assign(*sprites_of("tree2"));
    return copy;
  }();
  ASSERT_EQ(straight.size, 6u);
  EXPECT_FLOAT_EQ(straight[0].x, kTree2.x + box.min_x);
  EXPECT_FLOAT_EQ(straight[2].y, kTree2.y + box.max_y);
  EXPECT_EQ(straight[0].t, 1.0f);
  EXPECT_EQ(straight[5].s, 0.0f);

  for (float turn : {1.5707964f, 0.7853982f}) {
    SCOPED_TRACE(turn);
    tree->heading = turn;
    vegetation_clear_sprite_cache();
    vegetation_draw_editor(kView, drawable());
    const MicroVector<TreeSpriteVertex>& turned = *sprites_of("tree2");
    const float c = std::cos(turn), s = std::sin(turn);
    for (uint32_t v = 0; v < 6; ++v) {
      const float dx = straight[v].x - kTree2.x, dy = straight[v].y - kTree2.y;
      EXPECT_NEAR(turned[v].x, kTree2.x + dx * c - dy * s, 1e-4f) << v;
      EXPECT_NEAR(turned[v].y, kTree2.y + dx * s + dy * c, 1e-4f) << v;
      EXPECT_EQ(turned[v].s, straight[v].s);
      EXPECT_EQ(turned[v].t, straight[v].t);
    }
    // The picture keeps the model's size at any heading.
    EXPECT_NEAR(std::hypot(turned[1].x - turned[0].x, turned[1].y - turned[0].y), box.max_x - box.min_x,
                1e-4f);
  }
}

}  // namespace
