/*
 * Turns a track document into batches of meshes and draws them as one frame. The constructor loads
 * road, ground, trees and scenery, then merges them by texture, so every load has to come before
 * the batches are built. The current theme, daytime and weather are globals set by the caller
 * beforehand; the weather has to stay the same until drawing, because programs and the kind of
 * tree shadow are picked from it at both times. Drawing goes from opaque to blended: ground, road
 * and scenery fill the depth buffer, then tree shadows and crowns are tested against it.
 */
#include "tests/e2e/scene_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "common/gfx/gfx_scene.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/ground/ground_draw.h"
#include "common/mesh/mesh.h"
#include "common/model/ground_batch.h"
#include "common/model/hill_surface.h"
#include "common/model/scenery_object.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/resources/game_resources.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/resources/theme_object.h"
#include "common/resources/track_area.h"
#include "common/road/road_build.h"
#include "common/road/road_json.h"
#include "common/texture/texture_cache.h"
#include "common/track_document/track_document.h"
#include "common/utils/codecs.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/camera_matrices.h"

namespace {

// A name the current theme lacks fails the test but does not stop it: index 0 is returned, so
// loading goes on with the theme's first object in its place.
uint32_t object_index(const char* name) {
  std::optional<uint32_t> index = res_find_theme_object(*current_theme, name);
  EXPECT_TRUE(index) << name;
  return index.value_or(0);
}

// Hands the camera to every program, as the race camera does before a frame.
void apply_camera(int width, int height) {
  // The projection is stored in gfx_state before gfx_set_camera, and the combined view_projection
  // is read only after that call.
  test_perspective(50.0f, static_cast<float>(width) / static_cast<float>(height), 0.5f, 1200.0f,
                   gfx_state.projection);
  float view[16];
  test_look_at(kSceneLandmarks.camera, kSceneLandmarks.target, view);
  gfx_set_camera(view);
  for (int id = 0; id < SHADER_PROGRAM_COUNT; ++id) {
    const ShaderProgram& program = shader_programs[id];
    // GL sets uniforms on the program in use, so each program is made current before it gets its
    // matrix, eye position and identity model matrix.
    gfx_use_program(static_cast<ShaderProgramId>(id));
    gl.UniformMatrix4fv(program.uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                        gfx_state.view_projection);
    gl.Uniform3fv(program.uniform_locations[UNIFORM_EYEPOS], 1, kSceneLandmarks.camera);
    gfx_set_model_matrix(gfx_identity_matrix());
  }
}

// Weather 1 keeps the clear program; weathers 2 and 3 both take the id right after it. Each
// program passed in therefore needs its counterpart as the next value of ShaderProgramId.
ShaderProgramId weather_program(ShaderProgramId clear) {
  return current_weather == 1 ? clear : static_cast<ShaderProgramId>(clear + 1);
}

}  // namespace

SceneTrack::SceneTrack(const Json& document) {
  scratch_arena_init(&arena_, 307200);
  const Json& area = document["area"];
  EXPECT_TRUE(res_set_track_area(area[0].get<uint32_t>(), area[1].get<uint32_t>(),
                                 area[2].get<std::string>().c_str()));
  gfx_reset_state();
  gfx_set_sun_direction(res_current_daytime_config().light_vertical_angle,
                        document["horiz_light_angle"].get<float>());

  // A global that is set before the road is rebuilt and put back to 0 by the destructor, so one
  // track should be gone before the next is made.
  hill_slope_rings = 5;
  EXPECT_TRUE(road_load_json(document["road"][0], &road_));
  EXPECT_TRUE(road_check_surface_names(road_, current_theme));
  // Marking every segment dirty makes the rebuild cover the whole road; the batches below take
  // their vertex lists from these segments.
  for (RoadSegment& segment : road_.segments) segment.dirty = 1;
  road_rebuild_dirty(&road_);

  ground_ = ground_build_race_mesh(200, document["decals"].get<std::string>().c_str(), &arena_);
  trees_ = vegetation_load_race_objects(document["vegetation_coverage"].get<std::string>().c_str());
  load_scenery(document);

  Road* roads[] = {&road_};
  const MicroVector<HillSurface> hills = model_collect_hill_surfaces(roads, 1);
  const DaytimeConfig& config = res_current_daytime_config();
  // Sprites need both clear weather and a texture name that is not empty. The choice is kept in a
  // member because drawing and freeing must use the functions that match the way the batch was
  // filled here.
  tree_sprites_ = current_weather == 1 && config.veg_shadows_texture[0];
  if (tree_sprites_) {
    tree_shadow_texture_ = texture_get(config.veg_shadows_texture, true, false)->texture;
    model_fill_tree_shadow_batch(&tree_shadows_, 100,
                                 model_lay_shadow_sprites(trees_.data, trees_.size, hills), &arena_);
  } else {
    tree_shadow_texture_ = blob_texture;
    model_fill_tree_shadow_batch(&tree_shadows_, 180, model_lay_blob_shadows(trees_.data, trees_.size, hills),
                                 &arena_);
  }
  build_road_batches();
  build_scenery_batches();
}

// Batches are freed before the objects and the road they were built from, and the arena used for
// building goes last. The vectors of pointers do not delete what they point to, so each element is
// deleted before its vector is destroyed.
SceneTrack::~SceneTrack() {
  for (GroundBatch* batch : ground_) {
    model_free_ground_batch(batch);
    delete batch;
  }
  ground_.destroy();
  for (CellBatch& batch : road_batches_) model_free_cell_batch(&batch);
  for (SceneryBatch& batch : scenery_batches_) model_free_scenery_batch(&batch);
  if (tree_sprites_) {
    model_free_shadow_sprite_batch(&tree_shadows_);
  } else {
    model_free_blob_shadow_batch(&tree_shadows_);
  }
  for (SceneryObject* object : trees_) delete object;
  for (SceneryObject* object : objects_) delete object;
  trees_.destroy();
  objects_.destroy();
  road_destroy(&road_);
  res_release_all_meshes();
  hill_slope_rings = 0;
  scratch_arena_destroy(&arena_);
}

// The object is appended even when its set-up fails the check, so the destructor deletes it in
// either case.
void SceneTrack::place(const char* name, float x, float y, float heading, const char* mesh) {
  const float position[3] = {x, y, 0};
  SceneryObject* object = new SceneryObject;
  EXPECT_NE(model_init_object(object, object_index(name), position, mesh, heading), nullptr) << name;
  objects_.append(object);
}

// The scenery blob, the start gate with its posts at the gate's ends, and the area's border.
void SceneTrack::load_scenery(const Json& document) {
  std::optional<SceneryBlob> blob = track_document_scenery(document);
  // A fatal check returns from this method only: without a blob there is no gate and no border,
  // yet the constructor carries on with the batches. Such checks need a function returning void,
  // which a constructor is not.
  ASSERT_TRUE(blob);
  for (const SceneryRecord& record : blob->records) place(record.name, record.x, record.y, record.angle);

  // The gate a fifth along the first segment, across the road.
  const Vec2 a = road_.points[0].position, b = road_.points[1].position;
  // With a at (200, 50) and b at (200, 150), the gate stands at (200, 70) and the heading is
  // atan2(100, 0), a quarter turn.
  const float start[2] = {a.x + 0.2f * (b.x - a.x), a.y + 0.2f * (b.y - a.y)};
  const float heading = std::atan2(b.y - a.y, b.x - a.x);
  place("start", start[0], start[1], heading, "start10.mlz");
  float end_a[2], end_b[2];
  ASSERT_TRUE(res_get_start_gate_ends("start10.mlz", start, heading, end_a, end_b));
  place("podsloupek", end_a[0], end_a[1], heading);
  place("podsloupek", end_b[0], end_b[1], heading);
  MicroVector<SceneryObject*> bounds = res_build_area_bounds();
  // The objects now belong to objects_, which deletes them later; only the temporary list is
  // destroyed here.
  for (SceneryObject* object : bounds) objects_.append(object);
  bounds.destroy();
}

// The road's lists by texture, as the race's road drawing merges them: road and border strips with
// the road program, the verges with the rough program over the area's ground, the bridge and hill
// walls with the bridge border texture.
void SceneTrack::build_road_batches() {
  struct Group {
    std::vector<const MicroVector<RoadVertex>*> lists;
    bool strip;
    ShaderProgramId program;
    int layout;
    GLuint texture, second;
  };
  // Lists with the same program, texture and second texture become one batch. Strip and layout are
  // not part of the key and the last list added sets them, so lists sharing a key must agree on
  // both.
  std::map<std::tuple<int, GLuint, GLuint>, Group> groups;
  auto add = [&](const MicroVector<RoadVertex>& list, GLuint texture, GLuint second, bool strip,
                 ShaderProgramId program, int layout) {
    if (list.size == 0 || texture == 0) return;
    Group& group = groups[{program, texture, second}];
    // Only a pointer to the segment's list is kept, so the road must not change until the batches
    // are built below.
    group.lists.push_back(&list);
    group.strip = strip;
    group.program = program;
    group.layout = layout;
    group.texture = texture;
    group.second = second;
  };
  const GLuint ground =
      texture_get(current_theme->surfaces[area_surface_index].texture, true, false)->texture;
  const GLuint bridge = texture_get(current_theme->bridge_border, true, false)->texture;
  for (const RoadSegment& s : road_.segments) {
    add(s.road_mesh, s.road_texture, 0, true, SHADER_ROAD, 13);
    add(s.left_border_mesh, s.left_border_texture, 0, true, SHADER_ROAD, 13);
    add(s.right_border_mesh, s.right_border_texture, 0, true, SHADER_ROAD, 13);
    // The verges put the area's ground in the first texture and their own surface in the second,
    // which is bound to unit 1 when drawing.
    add(s.left_side_mesh, ground, s.left_side_texture, false, SHADER_ROUGH, 15);
    add(s.right_side_mesh, ground, s.right_side_texture, false, SHADER_ROUGH, 15);
    for (const MicroVector<RoadVertex>* wall :
         {&s.left_parapet_mesh, &s.right_parapet_mesh, &s.entry_ramp_wall_mesh, &s.exit_ramp_wall_mesh}) {
      add(*wall, bridge, 0, false, SHADER_ROAD, 13);
    }
    add(s.hill_slope_mesh, ground, 0, false, SHADER_ROAD, 13);
  }
  road_batches_.resize(groups.size());
  size_t i = 0;
  for (auto& [key, group] : groups) {
    model_build_cell_batch(&road_batches_[i], 200, group.lists.data(),
                           static_cast<uint32_t>(group.lists.size()), group.strip, false, group.texture,
                           DEPTH_WRITE | DEPTH_LESS, weather_program(group.program),
                           &vertex_layouts[group.layout], &arena_);
    // Pushed in the same order as the batches are built, so side_textures_[i] always belongs to
    // road_batches_[i].
    side_textures_.push_back(group.second);
    ++i;
  }
}

void SceneTrack::build_scenery_batches() {
  // Trees and other objects with the same texture share a batch, whichever list they come from.
  // The lists are needed only during the build and are destroyed right after it.
  std::map<uint32_t, MicroVector<SceneryObject*>> by_texture;
  for (SceneryObject* object : trees_) by_texture[object->texture].append(object);
  for (SceneryObject* object : objects_) by_texture[object->texture].append(object);
  scenery_batches_.resize(by_texture.size());
  size_t i = 0;
  for (auto& [texture, list] : by_texture) {
    model_build_scenery_batch(&scenery_batches_[i++], 120, list, &arena_);
    list.destroy();
  }
}

// The trees' crowns one by one with the foliage program, farthest first: the race's visible items
// blend them without writing depth.
void SceneTrack::draw_foliage() {
  std::vector<std::pair<float, const SceneryObject*>> order;
  const float* eye = kSceneLandmarks.camera;
  for (const SceneryObject* tree : trees_) {
    if (!tree->foliage_mesh) continue;
    // The vertex array bound in the drawing loop belongs to this mesh, so the upload comes first.
    mesh_upload(tree->foliage_mesh);
    const float dx = tree->position[0] - eye[0], dy = tree->position[1] - eye[1];
    // The squared distance is negated so that an ascending sort puts the farthest first: a tree 30
    // and 40 units away gets -2500 and comes before one 6 and 8 away with -100. Height is left
    // out.
    order.emplace_back(-(dx * dx + dy * dy), tree);
  }
  std::sort(order.begin(), order.end());
  const ShaderProgramId foliage = weather_program(SHADER_FOLIAGE);
  gfx_use_program(foliage);
  gl.Uniform3fv(shader_programs[foliage].uniform_locations[UNIFORM_LIGHTDIR], 1, gfx_state.light_direction);
  gfx_set_render_state(BLEND_ALPHA | CULL_BACK | DEPTH_LESS);
  for (const auto& [distance, tree] : order) {
    gfx_bind_texture(tree->texture);
    gfx_set_model_matrix(tree->model_matrix);
    gfx_bind_vertex_array(tree->foliage_mesh->vertex_array);
    gl.DrawElements(GL_TRIANGLES, tree->foliage_mesh->index_count, GL_UNSIGNED_SHORT, nullptr);
  }
  // The vertex array is unbound and the model matrix put back to identity, so the last tree's
  // placement does not carry over to later drawing.
  gfx_bind_vertex_array(0);
  gfx_set_model_matrix(gfx_identity_matrix());
}

void SceneTrack::draw(int width, int height) {
  // The sky: a blue lit by the daytime's light in clear weather, the fog's colour otherwise.
  const LightBlock& light = res_current_light_block();
  if (current_weather == 1) {
    const float sky[3] = {0.42f, 0.62f, 0.92f};
    float c[3];
    // Where ambient and diffuse add up to 1, red becomes 0.42 * 1.1 = 0.462, while blue would
    // reach 1.012 and is held at 1.
    for (int k = 0; k < 3; ++k) c[k] = std::fmin(1.0f, sky[k] * (light.ambient[k] + light.diffuse[k]) * 1.1f);
    gl.ClearColor(c[0], c[1], c[2], 1);
  } else {
    const FogBlock& fog =
        current_weather == 2 ? res_current_daytime_config().rain : res_current_daytime_config().fog;
    gl.ClearColor(fog.fog_color[0], fog.fog_color[1], fog.fog_color[2], 1);
  }
  gl.ClearStencil(0);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  apply_camera(width, height);

  ground_draw_race(ground_);
  for (size_t i = 0; i < road_batches_.size(); ++i) {
    gfx_bind_texture_unit(1, side_textures_[i]);
    model_draw_cell_batch(&road_batches_[i], road_batches_[i].tree);
  }
  // Empties unit 1, so the last road batch's second texture does not stay bound for the scenery.
  gfx_bind_texture_unit(1, 0);

  const ShaderProgramId scenery = weather_program(SHADER_MODELNODE);
  gfx_use_program(scenery);
  gl.Uniform3fv(shader_programs[scenery].uniform_locations[UNIFORM_LIGHTDIR], 1, gfx_state.light_direction);
  gfx_set_render_state(DEPTH_WRITE | DEPTH_LESS | CULL_BACK);
  for (SceneryBatch& batch : scenery_batches_) model_draw_scenery_batch(&batch, batch.tree);

  if (tree_shadows_.tree) {
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    // The negative offset pulls the shadows slightly towards the eye, so they pass the DEPTH_LESS
    // test against the ground they lie on. It is switched off afterwards to leave the crowns
    // unshifted.
    gl.PolygonOffset(-0.5f, 0);
    // The reset loaded the blobs' translucency, as a race draws them.
    gfx_use_program(weather_program(SHADER_BLOBS));
    gfx_set_render_state(DEPTH_LESS | BLEND_ALPHA);
    gfx_bind_texture(tree_shadow_texture_);
    if (tree_sprites_) {
      model_draw_shadow_sprite_batch(&tree_shadows_, tree_shadows_.tree);
    } else {
      model_draw_blob_shadow_batch(&tree_shadows_, tree_shadows_.tree);
    }
    gl.Disable(GL_POLYGON_OFFSET_FILL);
  }
  // The crowns come last because they blend with whatever is already in the picture, shadows
  // included.
  draw_foliage();
}
