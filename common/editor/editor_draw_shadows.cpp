/*
 * Draws the editor's two kinds of shadow: a textured blob under each tree in view, all in one
 * batch, and the flattened black shapes of bridges and objects. The flattened shapes rely on the
 * stencil value 1 that the area's ground left earlier in the frame, and use it up as they draw.
 * They also read visible_segments, which must already be refilled.
 */
#include <cmath>
#include <cstring>

#include "common/editor/editor_draw_steps.h"
#include "common/editor/editor_state.h"
#include "common/editor/segment_drawing.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/mesh.h"
#include "common/model/mat4.h"
#include "common/resources/daytime_config.h"
#include "common/resources/game_resources.h"
#include "common/road/road.h"
#include "common/vegetation/vegetation_grid.h"

namespace {

// The blob of a tree's shadow: eight corners in units of its radius, six triangles.
constexpr float kShadowCorners[8][2] = {
    {0.527841f, 0.794019f},  {0.938820f, -0.288849f}, {0.975291f, 0.148804f},  {-0.724793f, -0.575714f},
    {0.097336f, -1.052549f}, {-0.726914f, 0.657722f}, {-0.866832f, 0.249887f}, {-0.064932f, 1.012409f},
};
// Indices into kShadowCorners, A being 0 and H being 7, to keep the triangle list readable.
enum { A, B, C, D, E, F, G, H };
constexpr int kShadowTriangles[18] = {A, B, C, B, D, E, D, F, G, F, A, H, A, F, D, A, D, B};
constexpr float kShadowRadiusScale = 0.9f;

// Nine tenths of half the model's diagonal: bounds of 6 by 8 give 5, then 4.5. Without a mesh the
// radius is 0, and the tree's triangles shrink to a point while keeping their place in the batch.
float shadow_radius(const EditorSceneryObject& tree) {
  const Mesh* shape = tree.foliage_mesh ? tree.foliage_mesh : tree.mesh;
  if (!shape) return 0;
  const float hx = (shape->bounds_2d[2] - shape->bounds_2d[0]) / 2;
  const float hy = (shape->bounds_2d[3] - shape->bounds_2d[1]) / 2;
  return kShadowRadiusScale * std::hypot(hx, hy);
}

void append_blob(EditorBatchVertex* out, const EditorSceneryObject& tree) {
  const float r = shadow_radius(tree);
  for (int k = 0; k < 18; ++k) {
    const float* o = kShadowCorners[kShadowTriangles[k]];
    // Offsets from -1 to 1 map to texture coordinates 0 to 1. Some corners lie slightly outside:
    // -1.052549 becomes about -0.026.
    out[k] = {{tree.position[0] + r * o[0], tree.position[1] + r * o[1], tree.z},
              {0.5f + 0.5f * o[0], 0.5f + 0.5f * o[1]}};
  }
}

Mat4 as_mat4(const float m[16]) {
  Mat4 matrix;
  std::memcpy(matrix.m, m, sizeof matrix.m);
  return matrix;
}

// Mesh kinds whose models cast a planar shadow: ordinary models and kind 2.
bool casts_shadow(const Mesh* mesh) { return mesh && (mesh->kind == 0 || mesh->kind == 2); }

void draw_mesh_positions(const Mesh& mesh) {
  // With no buffers bound, GL reads the vertex and index pointers as memory addresses; a bound
  // buffer would turn them into offsets.
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  gfx_bind_element_buffer(0);
  gfx_enable_vertex_layout(mesh.vertices, &vertex_layouts[7]);
  gl.DrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, mesh.indices);
  gfx_disable_vertex_layout(&vertex_layouts[7]);
}

}  // namespace

void editor_draw_tree_shadows(const AxisBox& visible) {
  MicroVector<EditorSceneryObject*> trees = vegetation_query_rect(visible);
  MicroVector<EditorBatchVertex>& batch = editor_state.draw_batch;
  // Every tree takes exactly 18 vertices, so tree i writes from i * 18 on: 3 trees make 54.
  batch.resize_exact(trees.size * 18);
  for (uint32_t i = 0; i < trees.size; ++i) append_blob(&batch[i * 18], *trees[i]);
  if (batch.empty()) return;
  gfx_set_render_state(BLEND_ALPHA);
  gfx_use_program(SHADER_BLOBS);
  gfx_set_translucency(SHADER_BLOBS, res_current_daytime_config().fog.translucency);
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_bind_texture(blob_texture);
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  gfx_enable_vertex_layout(batch.data, &vertex_layouts[2]);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size));
  gfx_disable_vertex_layout(&vertex_layouts[2]);
}

void editor_draw_planar_shadows(const MicroVector<EditorSceneryObject*>& objects) {
  gl.Enable(GL_STENCIL_TEST);
  gl.StencilFunc(GL_EQUAL, 1, 0xFF);
  // A drawn shadow pixel sets the stencil to 0 and fails the test from then on, so overlapping
  // shadows darken the ground once, and nothing falls outside the area's ground.
  gl.StencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
  gfx_set_render_state(BLEND_ALPHA | CULL_BACK | DEPTH_LESS);
  gfx_use_program(SHADER_SOLID);
  const float colour[4] = {0, 0, 0, res_current_daytime_config().dry.translucency};
  gl.Uniform4fv(shader_programs[SHADER_SOLID].uniform_locations[UNIFORM_COLOR], 1, colour);
  // Bridge meshes are drawn with the shadow projection alone, whereas each object below needs its
  // own model matrix applied first.
  gfx_set_model_matrix(gfx_state.shadow_projection);
  for (const SegmentPair& pair : editor_state.visible_segments) {
    const Road& road = *editor_state.roads[pair.road];
    if (pair.segment >= road.segments.size) continue;
    const RoadSegment& segment = road.segments[pair.segment];
    if (editor_segment_bridge(segment)) editor_draw_road_positions(segment.road_mesh, GL_TRIANGLE_STRIP);
  }
  for (const EditorSceneryObject* object : objects) {
    if (!casts_shadow(object->mesh)) continue;
    const Mat4 model = mat4_multiply(as_mat4(gfx_state.shadow_projection), as_mat4(object->model_matrix));
    gfx_set_model_matrix(model.m);
    draw_mesh_positions(*object->mesh);
  }
  // Left enabled, the test would also mask the aids, objects and trees drawn next.
  gl.Disable(GL_STENCIL_TEST);
}
