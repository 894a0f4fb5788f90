/*
 * Draws a race view's scenery from the batches and lists kept in race_state.scene_batches. For a
 * player slot the movable objects in view are collected first, which fills the shared visible list
 * and sends the moving shadow volumes to that slot's ring. The solid passes and ground shadows
 * read the list, then the stencil volumes and trees follow. The next collection overwrites the
 * list, so a slot's passes must run before another slot is collected.
 */
#include "common/race_scenery/race_scenery_draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/model/scenery_batch.h"
#include "common/model/scenery_object.h"
#include "common/model/shadow_batch.h"
#include "common/model/wire_batch.h"
#include "common/race/race_state.h"
#include "common/resources/daytime.h"
#include "common/resources/daytime_config.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"

namespace {

constexpr RenderState kSolidDepthCull = 21;  // depth write, LESS, back faces culled
constexpr RenderState kBlendNoDepthWrite = 68;

bool clear_weather() { return current_weather == 1; }

// Makes the program current with the view-projection of the current camera.
void use_world_program(ShaderProgramId id) {
  gfx_use_program(id);
  // A uniform belongs to its program and the camera changes between views, so the matrix is sent
  // each time a program is taken into use.
  gl.UniformMatrix4fv(shader_programs[id].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      gfx_state.view_projection);
}

// The same for the batches, whose vertices are in world coordinates.
void use_world_batch_program(ShaderProgramId id) {
  use_world_program(id);
  gfx_set_model_matrix(gfx_identity_matrix());
}

void upload_if_changed(ShaderProgram& program, UniformSlot slot, float cache[3], const float value[3]) {
  if (std::memcmp(cache, value, 3 * sizeof(float)) == 0) return;
  gl.Uniform3f(program.uniform_locations[slot], value[0], value[1], value[2]);
  std::memcpy(cache, value, 3 * sizeof(float));
}

void draw_wires() {
  if (!race_state.scene_batches.wires) return;
  const Theme& theme = res_require_current_theme("wire drawing");
  const ShaderProgramId id = clear_weather() ? SHADER_SOLID : SHADER_SOLID_FOG;
  use_world_batch_program(id);
  const float* c = theme.electric_wires_color;
  gl.Uniform4f(shader_programs[id].uniform_locations[UNIFORM_COLOR], c[0], c[1], c[2], c[3]);
  gfx_set_render_state(kSolidDepthCull);
  model_draw_wire_batch(race_state.scene_batches.wires);
}

void with_polygon_offset(void (*draw)()) {
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  // The negative factor pulls the shadows towards the eye in proportion to their depth slope, so
  // they win the depth test against the ground they lie on. With units at 0, a polygon without
  // depth slope is not shifted.
  gl.PolygonOffset(-0.5f, 0.0f);
  draw();
  gl.Disable(GL_POLYGON_OFFSET_FILL);
}

void draw_shadow_sprites() {
  ShadowBatch* batch = race_state.scene_batches.shadow_sprites;
  use_world_batch_program(clear_weather() ? SHADER_BLOBS : SHADER_BLOBS_FOG);
  veg_shadows_draw(batch);
}

void draw_blob_shadows() {
  ShadowBatch* batch = race_state.scene_batches.blob_shadows;
  use_world_batch_program(clear_weather() ? SHADER_BLOBS : SHADER_BLOBS_FOG);
  gfx_bind_texture(blob_texture);
  gfx_set_render_state(kBlendNoDepthWrite);
  model_draw_blob_shadow_batch(batch, batch->tree);
}

}  // namespace

void race_collect_visible_movables(uint32_t slot) {
  MicroVector<DynamicSceneryObject*>& visible = race_state.scene_batches.visible_movables;
  visible.clear();
  if (race_state.movable_tree) {
    MicroVector<void*>& found = race_state.scene_batches.found;
    found.clear();
    // The leaves cover footprints while a drawn box may reach beyond its leaf, so the query box
    // takes the reach into account and the frustum test on the drawn box then decides.
    aabb2d_query_box(race_state.movable_tree, view_reach_query_box(race_state.scene_batches.movable_reach),
                     &found);
    for (void* payload : found) {
      auto* object = static_cast<DynamicSceneryObject*>(payload);
      if (gfx_box_in_frustum(object->bounds_min, object->bounds_max)) visible.append(object);
    }
  }
  StreamRing* ring = race_state.scene_batches.shadow_rings[slot];
  if (!race_state.scene_batches.shadow_volumes || !ring) return;
  for (const DynamicSceneryObject* object : visible) {
    for (const Point3& p : object->shadow_volume) ring->vertices.append(p);
  }
  // Sent even when no movable object is in view, since the ring may already hold the car's volume.
  stream_ring_upload(ring);
}

void race_draw_static_scenery(const std::vector<SceneryBatch*>& batches) {
  use_world_batch_program(clear_weather() ? SHADER_MODELNODE : SHADER_MODELNODE_FOG);
  gfx_set_render_state(kSolidDepthCull);
  for (SceneryBatch* batch : batches) model_draw_scenery_batch(batch, batch->tree);
}

void race_draw_dynamic_objects(MicroVector<DynamicSceneryObject*>* objects) {
  if (objects->empty()) return;
  // Brings objects with the same texture together, so that the binds in the loop below mostly
  // repeat the current one.
  std::sort(
      objects->begin(), objects->end(),
      [](const DynamicSceneryObject* a, const DynamicSceneryObject* b) { return a->texture < b->texture; });
  const ShaderProgramId id = clear_weather() ? SHADER_MODEL : SHADER_MODEL_FOG;
  use_world_program(id);
  gfx_set_render_state(kSolidDepthCull);
  ShaderProgram& program = shader_programs[id];
  for (const DynamicSceneryObject* object : *objects) {
    gfx_bind_texture(object->texture);
    gfx_set_model_matrix(object->model_matrix);
    upload_if_changed(program, UNIFORM_DIFFUSE, program.cached_diffuse, object->diffuse);
    upload_if_changed(program, UNIFORM_AMBIENT, program.cached_ambient, object->ambient);
    gfx_bind_vertex_array(object->mesh->vertex_array);
    gl.DrawElements(GL_TRIANGLES, object->mesh->index_count, GL_UNSIGNED_SHORT, nullptr);
  }
}

void race_draw_scenery_passes() {
  RaceSceneBatches& b = race_state.scene_batches;
  race_draw_static_scenery(b.scenery);
  draw_wires();
  race_draw_dynamic_objects(&b.visible_movables);
  if (b.shadow_sprites) with_polygon_offset(draw_shadow_sprites);
  if (b.blob_shadows) with_polygon_offset(draw_blob_shadows);
}

void race_draw_shadows_and_trees(uint32_t slot, const float eye[3]) {
  RaceSceneBatches& b = race_state.scene_batches;
  if (ShadowVolumeBatch* volumes = b.shadow_volumes) {
    StreamRing* ring = b.shadow_rings[slot];
    // Static and moving volumes go between one begin and end, so that the darkening at the end is
    // applied once for both.
    gfx_begin_shadow_volumes();
    model_draw_shadow_volume_batch(volumes, volumes->tree);
    if (ring) {
      stream_ring_draw(ring);
      // The fence must come after the draw that reads the ring's data, or it would not cover that
      // draw.
      stream_ring_fence(ring);
    }
    gfx_end_shadow_volumes(res_current_daytime_config().dry.translucency);
  }
  if (race_state.vegetation_tree) visible_items_draw(&b.visible_items, race_state.vegetation_tree, eye);
}
