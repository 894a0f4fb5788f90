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
#include "common/model/cell_batch.h"
#include "common/model/ground_batch.h"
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

// A road strip along y from x0 to x1, 2 wide, as (left, right) pairs facing up.
MicroVector<RoadVertex> road_strip(float x0, float x1, float y) {
  MicroVector<RoadVertex> strip;
  for (float x = x0; x <= x1; x += 2) {
    for (float side : {1.0f, -1.0f}) {
      RoadVertex v{};
      v.position[0] = x;
      v.position[1] = y + side;
      v.normal[2] = 1;
      strip.append(v);
    }
  }
  return strip;
}

// A cleared frame with grey ground under the camera, the surface shadows fall on.
void clear_and_draw_ground() {
  gl.ClearColor(0, 0, 0, 1);
  gl.ClearStencil(kShadowStencilClear);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  use_program(SHADER_SOLID);
  Shape ground;
  ground.mode = GL_TRIANGLE_STRIP;
  for (const Point3& p : {Point3{-40, -40, 0}, Point3{40, -40, 0}, Point3{-40, 40, 0}, Point3{40, 40, 0}})
    ground.points.append(p);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
  gfx_draw_shape(&ground, DEPTH_WRITE | DEPTH_LESS, grey);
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
  model_fill_tree_shadow_batch(&sprites, 100, model_lay_shadow_sprites(tree_list.data, tree_list.size, {}),
                               &arena);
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

  clear_and_draw_ground();

  gfx_use_program(SHADER_MODELNODE);  // built ahead: a build uploads the scene's light of its own
  gl_recorder_start();
  use_program(SHADER_MODELNODE);
  gl.Uniform3fv(shader_programs[SHADER_MODELNODE].uniform_locations[UNIFORM_LIGHTDIR], 1,
                gfx_state.light_direction);
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS | CULL_BACK);
  shader_programs[SHADER_MODELNODE].cached_ambient[0] = -1;  // colours not yet uploaded
  shader_programs[SHADER_MODELNODE].cached_diffuse[0] = -1;
  model_draw_scenery_batch(&house_batch, house_batch.tree);
  EXPECT_EQ(draws(), 1u);                                // the far house's cell is culled
  EXPECT_EQ(gl_recorder_count(GlCall::Uniform3fv), 3u);  // the light, then ambient and diffuse
  model_draw_scenery_batch(&tree_batch, tree_batch.tree);
  EXPECT_EQ(draws(), 2u);
  EXPECT_EQ(gl_recorder_count(GlCall::Uniform3fv), 3u);  // the same colours are not uploaded again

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
  model_draw_shadow_volume_batch(&volumes, volumes.tree);
  EXPECT_EQ(draws(), 1u);  // the visible cell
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
  // Lit by the batch's colours (the test theme's clear block: ambient 0.1, diffuse 0.2 red and 0.21
  // green): between the ambient alone and the full sun on top of it.
  Rgba house = at_world(-9, 3, 2), tree = at_world(0.5f, 4.5f, 3);
  EXPECT_GT(house.r, 0.1f * 255 + 3);
  EXPECT_LT(house.r, 0.3f * 255 - 3);
  EXPECT_EQ(house.g, 0);
  EXPECT_GT(tree.g, 0.1f * 255 + 3);
  EXPECT_LT(tree.g, 0.31f * 255 - 3);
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

TEST(StaticBatchScene, CellsInViewTogetherDrawAsOneCallAndShowEveryHouse) {
  test_gfx_prepare();
  BatchTestTheme theme;
  set_tilted_top_down_camera();
  Mesh* cube = test_make_cube_mesh(0, true);
  const GLuint red = solid_texture(255, 0, 0, 255);
  // Cells of 4 units: each house is a cell of its own, all of them in view.
  std::vector<SceneryObject> houses;
  for (float x : {-12.0f, -4.0f, 4.0f, 12.0f}) houses.push_back(placed(cube, red, x, -1, 2, 2));
  MicroVector<SceneryObject*> list;
  for (SceneryObject& h : houses) list.append(&h);
  ScratchArena arena;
  scratch_arena_init(&arena, 307200);
  SceneryBatch batch;
  model_build_scenery_batch(&batch, 4, list, &arena);
  scratch_arena_destroy(&arena);
  ASSERT_EQ(batch.cells.size, 4u);

  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  use_program(SHADER_MODELNODE);
  gl.Uniform3fv(shader_programs[SHADER_MODELNODE].uniform_locations[UNIFORM_LIGHTDIR], 1,
                gfx_state.light_direction);
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS | CULL_BACK);
  shader_programs[SHADER_MODELNODE].cached_ambient[0] = -1;  // colours not yet uploaded
  shader_programs[SHADER_MODELNODE].cached_diffuse[0] = -1;
  gl_recorder_start();
  model_draw_scenery_batch(&batch, batch.tree);
  gl_recorder_stop();
  EXPECT_EQ(draws(), 1u);
  for (const SceneryObject& house : houses)
    EXPECT_GT(at_world(house.footprint.centre.x, house.footprint.centre.y, 2).r, 10)
        << house.footprint.centre.x;
  EXPECT_EQ(at_world(0, 0, 0).r, 0) << "between the houses";

  model_free_scenery_batch(&batch);
  gfx_delete_texture(red);
  mesh_destroy(cube);
}

namespace {

// The ground under the camera, then the volumes through the stencil pass; the frame's pixels.
template <typename DrawVolumes>
std::vector<uint8_t> frame_with_volumes(DrawVolumes draw_volumes) {
  clear_and_draw_ground();
  gfx_begin_shadow_volumes();
  draw_volumes();
  gfx_end_shadow_volumes(0.5f);
  std::vector<uint8_t> pixels(4 * kTestDrawableWidth * kTestDrawableHeight);
  gl.ReadPixels(0, 0, kTestDrawableWidth, kTestDrawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace

// A forest of small casters whose volumes lie in one run of more points than 16-bit indices reach:
// the batch's strips darken exactly the pixels the casters' own triangles do.
TEST(StaticBatchScene, ShadowVolumesOfAForestDrawAsTheirTriangles) {
  test_gfx_prepare();
  set_tilted_top_down_camera();
  const float length = std::sqrt(5.0f);
  gfx_state.light_direction[0] = 1 / length;
  gfx_state.light_direction[1] = 0;
  gfx_state.light_direction[2] = 2 / length;
  Mesh* cube = test_make_cube_mesh(0, true);
  std::vector<float> matrices;
  for (int row = 0; row < 72; ++row) {
    for (int column = 0; column < 64; ++column) {
      const float x = -15.5f + 0.5f * static_cast<float>(column), y = -8.5f + 0.35f * static_cast<float>(row);
      const float m[16] = {0.2f, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, 0.6f, 0, x, y, 0, 1};
      matrices.insert(matrices.end(), m, m + 16);
    }
  }
  const auto count = static_cast<uint32_t>(matrices.size() / 16);
  std::vector<ShadowCaster*> casters(count, cube->shadow_caster);
  ScratchArena arena;
  scratch_arena_init(&arena, 307200);
  ShadowVolumeBatch volumes;
  model_build_shadow_volume_batch(&volumes, 120, casters.data(), matrices.data(), count, &arena);
  scratch_arena_destroy(&arena);
  uint32_t corners = 0;
  for (const VolumeCell& cell : volumes.cells) corners += cell.range.count;
  ASSERT_GT(corners, 65536u);

  MicroVector<Point3> triangles;
  // Room for every edge of every caster at once: each call would otherwise copy the list so far.
  triangles.reserve_exact(count * kShadowVolumePointsPerEdge *
                          static_cast<uint32_t>(cube->shadow_caster->edge_count));
  for (uint32_t i = 0; i < count; ++i)
    mesh_build_shadow_volume(cube->shadow_caster, &matrices[16 * i], &triangles);
  ASSERT_LT(corners, triangles.size / 2);  // two points an edge where its triangles have six

  const std::vector<uint8_t> batch =
      frame_with_volumes([&] { model_draw_shadow_volume_batch(&volumes, volumes.tree); });
  const std::vector<uint8_t> own = frame_with_volumes([&] {
    gfx_bind_vertex_array(0);
    gfx_bind_array_buffer(0);
    gfx_enable_vertex_layout(triangles.data, &vertex_layouts[4]);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size));
    gfx_disable_vertex_layout(&vertex_layouts[4]);
  });
  EXPECT_TRUE(batch == own);
  // The picture holds both shadow (ground darkened by half) and open ground.
  size_t shadowed = 0, open = 0;
  for (size_t i = 0; i < batch.size(); i += 4) {
    shadowed += batch[i] == 64;
    open += batch[i] == 128;
  }
  EXPECT_GT(shadowed, batch.size() / 4 / 5);
  EXPECT_GT(open, batch.size() / 4 / 5);

  model_free_shadow_volume_batch(&volumes);
  mesh_destroy(cube);
}

TEST(StaticBatchScene, GroundAndRoadCellsDrawOneCallPerVisibleCell) {
  test_gfx_prepare();
  BatchTestTheme theme;
  set_tilted_top_down_camera();
  const GLuint yellow = solid_texture(255, 255, 0, 255), cyan = solid_texture(0, 255, 255, 255);
  const GLuint magenta = solid_texture(255, 0, 255, 255);

  // Ground: 8 by 4 grid cells of 4 units over the view, the west half surface 0 and the east half
  // surface 1, and four more grid cells of surface 0 far out of view.
  std::vector<uint8_t> cells;
  std::vector<GroundQuadVertex> quads;
  auto add_cell = [&](float x0, float y0, uint8_t surface) {
    const float x1 = x0 + 4, y1 = y0 + 4;
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) quads.push_back({c[0], c[1], 0.5f, 0.5f});
    cells.push_back(surface);
  };
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 8; ++column)
      add_cell(-16.0f + 4.0f * static_cast<float>(column), -8.0f + 4.0f * static_cast<float>(row),
               column < 4 ? 0 : 1);
  for (int k = 0; k < 4; ++k) add_cell(300.0f + 4.0f * static_cast<float>(k), 0, 0);
  std::vector<GroundBlendVertex> blends(cells.size() * kGroundBlendSlots);
  std::vector<int32_t> blend_counts(cells.size(), 0);
  const GroundGridCells grid = {static_cast<uint32_t>(cells.size()), cells.data(), quads.data(),
                                blends.data(), blend_counts.data()};

  // Roads: two strips of one cell, joined, and one far away.
  MicroVector<RoadVertex> west = road_strip(-14, -2, 6), east = road_strip(2, 14, 6),
                          far = road_strip(500, 520, 0);
  const MicroVector<RoadVertex>* lists[] = {&west, &east, &far};

  ScratchArena arena;
  scratch_arena_init(&arena, 307200);
  GroundBatch ground[2];
  for (uint8_t surface : {0, 1}) model_build_ground_batch(&ground[surface], 200, grid, surface, &arena);
  CellBatch roads;
  model_build_cell_batch(&roads, 200, lists, 3, true, true, magenta, DEPTH_WRITE | DEPTH_ALWAYS | CULL_BACK,
                         SHADER_ROAD, &vertex_layouts[13], &arena);
  scratch_arena_destroy(&arena);
  ASSERT_EQ(ground[0].quad_cells.size, 2u);
  ASSERT_EQ(ground[1].quad_cells.size, 1u);
  ASSERT_EQ(roads.cells.size, 2u);

  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_recorder_start();
  use_program(SHADER_DECAL);
  gl.Uniform3f(shader_programs[SHADER_DECAL].uniform_locations[UNIFORM_AMBIENT_DIFFUSE], 1, 1, 1);
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS);
  model_draw_ground_cells(&ground[0], yellow, ground[0].quad_tree);
  model_draw_ground_cells(&ground[1], cyan, ground[1].quad_tree);
  EXPECT_EQ(draws(), 2u);  // the far patch of surface 0 is culled

  gl_recorder_clear();
  use_program(SHADER_ROAD);
  gl.Uniform3f(shader_programs[SHADER_ROAD].uniform_locations[UNIFORM_AMBIENT], 1, 1, 1);
  gl.Uniform3f(shader_programs[SHADER_ROAD].uniform_locations[UNIFORM_DIFFUSE], 0, 0, 0);
  gfx_use_program(SHADER_SOLID);  // the batch makes its own program current
  model_draw_cell_batch(&roads, roads.tree);
  EXPECT_EQ(draws(), 1u);
  EXPECT_EQ(gl_recorder_count(GlCall::DrawArrays), 1u);
  EXPECT_EQ(gfx_state.current_program, &shader_programs[SHADER_ROAD]);
  EXPECT_EQ(gfx_state.render_state, static_cast<RenderState>(DEPTH_WRITE | DEPTH_ALWAYS | CULL_BACK));
  gl_recorder_stop();

  struct Probe {
    const char* what;
    float x, y;
    int r, g, b;
  };
  const Probe probes[] = {
      {"west ground", -8, -4, 255, 255, 0},     {"east ground", 8, -4, 0, 255, 255},
      {"west road", -8, 6, 255, 0, 255},        {"east road", 8, 6, 255, 0, 255},
      {"between the roads", 1, 6, 0, 255, 255},  // the degenerate join draws nothing
  };
  for (const Probe& probe : probes) {
    Rgba pixel = at_world(probe.x, probe.y, 0);
    EXPECT_NEAR(pixel.r, probe.r, 3) << probe.what;
    EXPECT_NEAR(pixel.g, probe.g, 3) << probe.what;
    EXPECT_NEAR(pixel.b, probe.b, 3) << probe.what;
  }

  for (GroundBatch& batch : ground) model_free_ground_batch(&batch);
  model_free_cell_batch(&roads);
  for (GLuint t : {yellow, cyan, magenta}) gfx_delete_texture(t);
}
