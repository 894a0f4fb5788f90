// A small track scene drawn from its static batches on the headless context: houses and trees as
// scenery batches, the trees' shadow sprites, the houses' shadow volumes and a wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/mesh/shadow_volume.h"
#include "common/mesh/shape.h"
#include "common/model/scenery_batch.h"
#include "common/model/shadow_batch.h"
#include "common/model/wire_batch.h"
#include "common/resources/track_area.h"
#include "platform/gl/gl_recorder.h"
#include "tests/common/model/batch_test_scene.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/mesh_models.h"

namespace {

// World x in [-16, 16] fills the drawable's width, ten pixels a unit; the view looks down tilted by
// 20 degrees about x, so coplanar ground decals get a depth slope for their polygon offset.
void set_tilted_top_down_camera() {
  const float projection[16] = {1.0f / 16, 0, 0, 0, 0, 1.0f / 9, 0, 0, 0, 0, -0.1f, 0, 0, 0, 0, 1};
  std::copy(projection, projection + 16, gfx_state.projection);
  const float a = 20.0f * 0.017453292f;
  const float view[16] = {1, 0, 0, 0, 0, std::cos(a), std::sin(a), 0, 0, -std::sin(a), std::cos(a),
                          0, 0, 0, 0, 1};
  gfx_set_camera(view);
}

// The pixel showing the world point.
Rgba at_world(float x, float y, float z) {
  const float* m = gfx_state.view_projection;
  float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  return test_read_pixel(static_cast<int>(std::lround((cx + 1) * 0.5f * kTestDrawableWidth - 0.5f)),
                         static_cast<int>(std::lround((cy + 1) * 0.5f * kTestDrawableHeight - 0.5f)));
}

void use_program(ShaderProgramId id) {
  gfx_use_program(id);
  gl.UniformMatrix4fv(shader_programs[id].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      gfx_state.view_projection);
  gfx_set_model_matrix(gfx_identity_matrix());
}

GLuint solid_texture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gfx_bind_texture(texture);
  const uint8_t pixel[4] = {r, g, b, a};
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

SceneryObject placed(Mesh* mesh, GLuint texture, float x, float y, float size, float height) {
  SceneryObject object = batch_test_object(mesh, x, y, 0, texture);
  object.model_matrix[0] = size;
  object.model_matrix[5] = size;
  object.model_matrix[10] = height;
  object.footprint = {{x + size / 2, y + size / 2}, size / 2, size / 2, {1, 0}, {0, 1},
                      {x, y, x + size, y + size}};
  return object;
}

size_t draws() { return gl_recorder_count(GlCall::DrawArrays) + gl_recorder_count(GlCall::DrawElements); }

// A wire from x0 to x1 along y, 0.6 wide, at height 5, facing up.
MicroVector<Point4> wire(float x0, float x1, float y) {
  MicroVector<Point4> w;
  for (const Point4& p : {Point4{x0, y - 0.3f, 5, 0}, Point4{x1, y - 0.3f, 5, 0}, Point4{x1, y + 0.3f, 5, 0},
                          Point4{x0, y - 0.3f, 5, 0}, Point4{x1, y + 0.3f, 5, 0}, Point4{x0, y + 0.3f, 5, 0}})
    w.append(p);
  return w;
}

}  // namespace

TEST(StaticBatchScene, HousesTreesAndWiresDrawOneCallPerVisibleCellWithTheirShadows) {
  test_gfx_prepare();
  BatchTestTheme theme;
  DaytimeConfig& day = theme.theme.daytime_configs[0];
  for (int bin = 0; bin < 10; ++bin) {
    day.veg_shadow_uvs.append({0, 0, 1, 1});
    day.veg_shadow_rects.append({-2.5f, 0.1f, -0.3f, 0.9f});  // towards -x, away from the sun
  }
  const uint32_t saved_width = area_width, saved_height = area_height;
  area_width = 1;
  area_height = 1;
  set_tilted_top_down_camera();
  gfx_state.sun_azimuth = 0;
  const float length = std::sqrt(5.0f);  // the sun up and towards +x: shadows fall towards -x
  gfx_state.light_direction[0] = 1 / length;
  gfx_state.light_direction[1] = 0;
  gfx_state.light_direction[2] = 2 / length;

  Mesh* cube = test_make_cube_mesh(0, true);
  const GLuint red = solid_texture(255, 0, 0, 255), green = solid_texture(0, 255, 0, 255);
  const GLuint shadow = solid_texture(0, 0, 0, 255);
  std::vector<SceneryObject> houses = {placed(cube, red, -10, 2, 2, 2), placed(cube, red, 6, -5, 2, 2),
                                       placed(cube, red, 300, 0, 2, 2)};  // the last one out of view
  std::vector<SceneryObject> trees = {placed(cube, green, 0, 4, 1, 3), placed(cube, green, 3, 4, 1, 3)};
  for (SceneryObject& tree : trees) {
    tree.foliage_mesh = cube;
    tree.tree_index = 0;
  }

  ScratchArena arena;
  scratch_arena_init(&arena, 307200);
  SceneryBatch house_batch, tree_batch;
  MicroVector<SceneryObject*> house_list, tree_list;
  for (SceneryObject& h : houses) house_list.append(&h);
  for (SceneryObject& t : trees) tree_list.append(&t);
  model_build_scenery_batch(&house_batch, 120, house_list, &arena);
  model_build_scenery_batch(&tree_batch, 120, tree_list, &arena);
  ShadowBatch sprites;
  model_build_shadow_sprite_batch(&sprites, 100, tree_list.data, tree_list.size, nullptr, 0, &arena);
  std::vector<float> matrices;
  std::vector<ShadowCaster*> casters;
  for (const SceneryObject& h : houses) {
    matrices.insert(matrices.end(), h.model_matrix, h.model_matrix + 16);
    casters.push_back(cube->shadow_caster);
  }
  ShadowVolumeBatch volumes;
  model_build_shadow_volume_batch(&volumes, 120, casters.data(), matrices.data(), 3, &arena);
  std::vector<MicroVector<Point4>> wires;
  wires.push_back(wire(-14, 14, -7));
  wires.push_back(wire(380, 390, 390));  // another grid cell, out of view
  WireNode* wire_root = model_build_wire_batch(100, wires.data(), 2);
  EXPECT_EQ(arena.depth, 0u);
  scratch_arena_destroy(&arena);
  ASSERT_EQ(house_batch.cells.size, 2u);
  ASSERT_EQ(tree_batch.cells.size, 1u);
  ASSERT_EQ(volumes.cells.size, 2u);
  ASSERT_EQ(sprites.cells.size, 1u);
  ASSERT_NE(wire_root, nullptr);
  ASSERT_NE(wire_root->first, nullptr);  // two leaves

  gl.ClearColor(0, 0, 0, 1);
  gl.ClearStencil(0);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  use_program(SHADER_SOLID);
  Shape ground;
  ground.mode = GL_TRIANGLE_STRIP;
  for (const Point3& p : {Point3{-40, -40, 0}, Point3{40, -40, 0}, Point3{-40, 40, 0}, Point3{40, 40, 0}})
    ground.points.append(p);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  gfx_draw_shape(&ground, DEPTH_WRITE | DEPTH_LESS, grey);

  gl_recorder_start();
  use_program(SHADER_MODELNODE);
  gl.Uniform3fv(shader_programs[SHADER_MODELNODE].uniform_locations[UNIFORM_LIGHTDIR], 1,
                gfx_state.light_direction);
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS | CULL_BACK);
  model_draw_scenery_batch(&house_batch, house_batch.tree);
  EXPECT_EQ(draws(), 1u);  // the far house's cell is culled
  model_draw_scenery_batch(&tree_batch, tree_batch.tree);
  EXPECT_EQ(draws(), 2u);

  gl_recorder_clear();
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  gl.PolygonOffset(-0.5f, 0);
  use_program(SHADER_BLOBS);
  gl.Uniform1f(shader_programs[SHADER_BLOBS].uniform_locations[UNIFORM_TRANSLUCENCY], 0.5f);
  gfx_set_render_state(DEPTH_LESS | BLEND_ALPHA);
  gfx_bind_texture(shadow);
  model_draw_shadow_sprite_batch(&sprites, sprites.tree);
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  EXPECT_EQ(draws(), 1u);

  gl_recorder_clear();
  gfx_begin_shadow_volumes();
  gl.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  model_draw_shadow_volume_batch(&volumes, volumes.tree);
  gl.CullFace(GL_FRONT);
  gl.StencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  model_draw_shadow_volume_batch(&volumes, volumes.tree);
  gl.CullFace(GL_BACK);
  EXPECT_EQ(draws(), 2u);  // the visible cell, once per pass
  gfx_end_shadow_volumes(0.5f);

  gl_recorder_clear();
  use_program(SHADER_SOLID);
  gl.Uniform4f(shader_programs[SHADER_SOLID].uniform_locations[UNIFORM_COLOR], 0, 0, 1, 1);
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS | CULL_BACK);
  model_draw_wire_batch(wire_root);
  EXPECT_EQ(draws(), 1u);
  gl_recorder_stop();

  struct Probe {
    const char* what;
    float x, y, z;
    int r, g, b;  // -1: only dominant channel checked
  };
  const Probe probes[] = {
      {"open ground", 0, -2, 0, 128, 128, 128},
      {"house shadow", -10.5f, 3, 0, 64, 64, 64},
      {"second house shadow", 5.5f, -4, 0, 64, 64, 64},
      {"tree shadow", -1.5f, 4.5f, 0, 64, 64, 64},
      {"second tree shadow", 1.6f, 4.5f, 0, 64, 64, 64},
      {"ground beside the tree shadow", -1.5f, 6.5f, 0, 128, 128, 128},
      {"wire", 0, -7, 5, 0, 0, 255},
  };
  for (const Probe& probe : probes) {
    Rgba pixel = at_world(probe.x, probe.y, probe.z);
    EXPECT_NEAR(pixel.r, probe.r, 3) << probe.what;
    EXPECT_NEAR(pixel.g, probe.g, 3) << probe.what;
    EXPECT_NEAR(pixel.b, probe.b, 3) << probe.what;
  }
  Rgba house = at_world(-9, 3, 2), tree = at_world(0.5f, 4.5f, 3);
  EXPECT_GT(house.r, 100);
  EXPECT_EQ(house.g, 0);
  EXPECT_GT(tree.g, 100);
  EXPECT_EQ(tree.r, 0);

  model_free_scenery_batch(&house_batch);
  model_free_scenery_batch(&tree_batch);
  model_free_shadow_sprite_batch(&sprites);
  model_free_shadow_volume_batch(&volumes);
  model_free_wire_batch(wire_root);
  delete wire_root;
  for (GLuint t : {red, green, shadow}) gfx_delete_texture(t);
  mesh_destroy(cube);
  area_width = saved_width;
  area_height = saved_height;
}
