/*
 * Picks the objects in view and draws an object as up to three meshes that share its texture and
 * lights: the body, the foliage and a handle with a matrix of its own. The opaque path goes
 * through vertex arrays and sets the program for each mesh; the translucent path sets one program
 * up front and then feeds vertices from memory. Gate posts are temporary objects sent down the
 * same two paths.
 */
#include "common/editor/object_drawing.h"

#include <cmath>

#include "common/editor/editor_camera.h"
#include "common/editor/editor_state.h"
#include "common/editor/scene_lights.h"
#include "common/editor/segment_drawing.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/mesh.h"
#include "common/model/mat4.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/texture/texture_cache.h"
#include "platform/base/log.h"

namespace {

constexpr RenderState kOpaque = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;                     // 21
// Foliage tests depth but does not write it, so its blended parts hide nothing drawn later; the
// body is drawn first, so foliage behind it fails the depth test.
constexpr RenderState kFoliage = BLEND_ALPHA | CULL_BACK | DEPTH_LESS;                    // 84
constexpr RenderState kTranslucent = BLEND_ALPHA | CULL_BACK | DEPTH_LESS | DEPTH_WRITE;  // 85

bool boxes_meet(const AxisBox& a, const AxisBox& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

// Translation to the object's place times the turn of its handle.
Mat4 handle_matrix(const EditorSceneryObject* object) {
  // The matrix is stored by columns, with the translation in elements 12 to 14. At a handle
  // heading of 90 degrees the first column is (0, 1), so the handle's x axis points along the
  // ground's y.
  Mat4 m = mat4_identity();
  const float c = std::cos(object->handle_heading);
  const float s = std::sin(object->handle_heading);
  m.m[0] = c;
  m.m[1] = s;
  m.m[4] = -s;
  m.m[5] = c;
  m.m[12] = object->position[0];
  m.m[13] = object->position[1];
  m.m[14] = object->z;
  return m;
}

void draw_uploaded(const Mesh* mesh, ShaderProgramId program, RenderState state, const float* model,
                   const EditorSceneryObject* object) {
  editor_use_lit_program(program, object->ambient, object->diffuse);
  gfx_set_model_matrix(model);
  gfx_set_render_state(state);
  gfx_bind_vertex_array(mesh->vertex_array);
  gl.DrawElements(GL_TRIANGLES, mesh->index_count, GL_UNSIGNED_SHORT, nullptr);
}

void draw_from_memory(const Mesh* mesh, RenderState state, const float* model) {
  gfx_set_model_matrix(model);
  gfx_set_render_state(state);
  // With vertex array 0 bound, the attribute setup below leaves the meshes' own vertex arrays
  // unchanged. With array buffer 0, mesh->vertices is read as a memory address and not as an
  // offset into a buffer.
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  // The indices still come from a buffer. It is bound after the vertex array, because the element
  // binding belongs to whichever array is current.
  gfx_bind_element_buffer(mesh->index_buffer);
  gfx_enable_vertex_layout(mesh->vertices, &vertex_layouts[6]);
  gl.DrawElements(GL_TRIANGLES, mesh->index_count, GL_UNSIGNED_SHORT, nullptr);
  gfx_disable_vertex_layout(&vertex_layouts[6]);
}

bool is_gate(const EditorSceneryObject* object) {
  return object == editor_state.start_gate || object == editor_state.finish_gate ||
         editor_state.checkpoints.contains(const_cast<EditorSceneryObject*>(object));
}

}  // namespace

MicroVector<EditorSceneryObject*> editor_visible_objects() {
  const AxisBox visible = editor_visible_rect(editor_camera());
  MicroVector<EditorSceneryObject*> list = editor_object_tree_query(editor_state.object_tree, visible);
  auto offer = [&](EditorSceneryObject* gate) {
    if (gate && boxes_meet(gate->footprint.box, visible)) list.append(gate);
  };
  offer(editor_state.start_gate);
  offer(editor_state.finish_gate);
  for (EditorSceneryObject* checkpoint : editor_state.checkpoints.items) offer(checkpoint);
  return list;
}

void editor_draw_object(const EditorSceneryObject* object) {
  gfx_bind_texture(object->texture);
  if (object->mesh) draw_uploaded(object->mesh, SHADER_MODEL, kOpaque, object->model_matrix, object);
  if (object->foliage_mesh) {
    draw_uploaded(object->foliage_mesh, SHADER_FOLIAGE, kFoliage, object->model_matrix, object);
  }
  if (object->handle_mesh) {
    const Mat4 handle = handle_matrix(object);
    draw_uploaded(object->handle_mesh, SHADER_MODEL, kOpaque, handle.m, object);
  }
}

void editor_draw_object_translucent(const EditorSceneryObject* object, float translucency) {
  // draw_from_memory sets neither program nor lights, so both must be in place before the first
  // mesh; the foliage uses this program too.
  editor_use_lit_program(SHADER_MODEL_TRANSPARENT, object->ambient, object->diffuse);
  gfx_set_translucency(SHADER_MODEL_TRANSPARENT, translucency);
  gfx_bind_texture(object->texture);
  if (object->mesh) draw_from_memory(object->mesh, kTranslucent, object->model_matrix);
  if (object->foliage_mesh) draw_from_memory(object->foliage_mesh, kFoliage, object->model_matrix);
  if (object->handle_mesh) {
    const Mat4 handle = handle_matrix(object);
    draw_from_memory(object->handle_mesh, kOpaque, handle.m);
  }
}

void editor_draw_gate_posts(const EditorSceneryObject* gate, float translucency) {
  if (!(gate->z > 0) || !is_gate(gate)) return;
  const Road* road = editor_race_road();
  if (!road || road->segments.empty() || !gate->mesh) return;
  const int32_t last = static_cast<int32_t>(road->segments.size) - 1;
  // The whole part of road_param names the segment, held to the road: 3.6 gives 3, -1 gives 0, and
  // a value past the end gives the last segment.
  const int32_t k = std::min(static_cast<int32_t>(std::max(gate->road_param, 0.0f)), last);
  if (k < 0 || !editor_segment_bridge(road->segments[static_cast<uint32_t>(k)])) return;
  float ends[2][2];
  if (!res_get_start_gate_ends(gate->mesh->name, gate->position, gate->heading, ends[0], ends[1])) return;
  for (int e = 0; e < 2; ++e) {
    EditorSceneryObject post;
    // The second post is turned by half a turn, so the two face opposite ways.
    const float heading = gate->heading + (e == 0 ? 0.0f : static_cast<float>(M_PI));
    if (!model_init_object_by_name(&post, "podsloupek", ends[e], heading)) FATAL("theme without gate posts");
    // The height is set after the object was initialised, so its placement has to be set again
    // before it is drawn.
    post.z = gate->z;
    model_set_object_placement(&post);
    if (translucency >= 1) {
      editor_draw_object(&post);
    } else {
      editor_draw_object_translucent(&post, translucency);
    }
  }
}

Vec2 editor_minimap_image_size(const char* desc) {
  const TextureInfo* image = texture_get(desc, true, false);
  return {static_cast<float>(image->width), static_cast<float>(image->height)};
}
