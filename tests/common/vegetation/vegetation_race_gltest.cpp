// One forest text, two pictures: the race's trees merged into scenery batches and the editor's
// impostor sprites cover the same places, checked by pixels on the headless context.
#include <gtest/gtest.h>

#include <map>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/model/scenery_batch.h"
#include "common/model/scenery_object.h"
#include "common/vegetation/vegetation_draw.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/gl/gl_context.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/top_view.h"
#include "tests/support/vegetation_scene.h"

namespace {

// x 30 to 62 and y 30 to 48: 10 pixels per unit.
constexpr AxisBox kRaceView = {30, 30, 62, 48};
constexpr float kRacePixelsPerUnit = 10.0f;

Rgba pixel_at(float x, float y) {
  return test_read_pixel(static_cast<int>((x - kRaceView.min_x) * kRacePixelsPerUnit),
                         static_cast<int>((y - kRaceView.min_y) * kRacePixelsPerUnit));
}
bool is_blue(Rgba p) { return p.r == 0 && p.g == 0 && p.b == 255; }

void clear_to_blue() {
  gl.ClearColor(0, 0, 1, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The race's way: the trees by texture into scenery batches on the track load's arena, drawn with
// modelnode.
void draw_race_forest(const MicroVector<SceneryObject*>& trees) {
  std::map<uint32_t, MicroVector<SceneryObject*>> by_texture;
  for (SceneryObject* tree : trees) by_texture[tree->texture].append(tree);
  ScratchArena arena;
  scratch_arena_init(&arena, 307200);
  test_set_top_view(kRaceView, {SHADER_MODELNODE});
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS | CULL_BACK);
  for (auto& [texture, objects] : by_texture) {
    SceneryBatch batch;
    model_build_scenery_batch(&batch, 120, objects, &arena);
    gfx_use_program(SHADER_MODELNODE);
    model_draw_scenery_batch(&batch, batch.tree);
    model_free_scenery_batch(&batch);
  }
  scratch_arena_destroy(&arena);
}

TEST(VegetationRaceAndEditor, SameForestInBothPictures) {
  test_gfx_prepare();
  VegetationScene scene;
  gfx_reset_state();
  const std::string coverage = vegetation_test_coverage({{10, 10, 1}, {11, 10, 1}, {12, 10, 1}});
  const PatternTree* trees[] = {&kTree1, &kTree2};
  const Vec2 bare[] = {{35, 35}, {55, 45}, {50, 33}};

  // The race reads the tree meshes first, leaving them without GL objects in the mesh cache; the
  // editor's impostors must still picture them.
  MicroVector<SceneryObject*> race = vegetation_load_race_objects(coverage.c_str());
  ASSERT_EQ(race.size, 2u);
  clear_to_blue();
  draw_race_forest(race);
  for (const PatternTree* tree : trees)
    EXPECT_FALSE(is_blue(pixel_at(tree->x, tree->y))) << "race " << tree->name;
  for (Vec2 p : bare) EXPECT_TRUE(is_blue(pixel_at(p.x, p.y))) << "race " << p.x << ", " << p.y;
  for (SceneryObject* tree : race) delete tree;

  vegetation_load_editor(coverage.c_str());
  vegetation_create_all_objects();
  clear_to_blue();
  test_set_top_view(kRaceView, {SHADER_SPRITE});
  vegetation_draw_editor(kRaceView, gl_context_drawable(test_gl_context()));
  for (const PatternTree* tree : trees)
    EXPECT_FALSE(is_blue(pixel_at(tree->x, tree->y))) << "editor " << tree->name;
  for (Vec2 p : bare) EXPECT_TRUE(is_blue(pixel_at(p.x, p.y))) << "editor " << p.x << ", " << p.y;
}

}  // namespace
