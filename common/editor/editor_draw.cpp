#include "common/editor/editor_draw.h"

#include <algorithm>
#include <cstring>

#include "common/editor/editor_camera.h"
#include "common/editor/editor_draw_steps.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_drawing.h"
#include "common/editor/scene_lights.h"
#include "common/editor/segment_drawing.h"
#include "common/editor/visible_segments.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/ground/ground_draw.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shape.h"
#include "common/model/mat4.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/texture/texture_cache.h"
#include "common/vegetation/vegetation_draw.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/gl/gl_context.h"

namespace {

constexpr float kGroundMargin = 40.0f;
constexpr float kGroundTextureUnits = 8.0f;
constexpr float kBatchedTreesDistance = 200.0f;
constexpr float kTranslucent = 0.3f;
constexpr float kWireWidth = 2;
// Border fence pieces less deep than this many pixels get their line.
constexpr float kFenceLinePixels = 2;
constexpr const char* kBackground = "transition_bg.jpg";

// Every program the editor's frame draws with takes the camera; the full-screen stencil quad keeps
// its own.
constexpr ShaderProgramId kCameraPrograms[] = {
    SHADER_SOLID,      SHADER_SOLID_VTXCOLOR,    SHADER_SPRITE,
    SHADER_DECAL,      SHADER_DECAL_TRANSPARENT, SHADER_BLOBS,
    SHADER_MODEL,      SHADER_FOLIAGE,           SHADER_MODEL_TRANSPARENT,
    SHADER_ROAD,       SHADER_ROAD_TRANSITION,   SHADER_ROUGH,
    SHADER_ROUGH_HILL,
};

AxisBox area_rect() {
  const float w = static_cast<float>(area_width) * kAreaCell;
  const float h = static_cast<float>(area_height) * kAreaCell;
  return {std::min(0.0f, w), std::min(0.0f, h), w, h};
}

bool inside(const AxisBox& area, float x, float y) {
  return x >= area.min_x && x <= area.max_x && y >= area.min_y && y <= area.max_y;
}

bool boxes_meet(const AxisBox& a, const AxisBox& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

void set_editor_camera(const EditorCamera& camera) { editor_set_camera(camera.projection.m, camera.view.m); }

// The whole view shows the backdrop, v running from 1 at the bottom edge to 0 at the top.
void draw_background(const EditorCamera& camera) {
  const Vec2 size = camera.view_size;
  editor_set_flat_camera(2 / size.x, 2 / size.y, -1, -1, -1);
  const float rect[4] = {0, 0, size.x, size.y};
  gfx_draw_textured_rect(texture_get(kBackground, true, false)->texture, false, rect, 0, 1, 1, 1, 1, 0, 0, 0);
  set_editor_camera(camera);
}

// The area's ground with its margin; it leaves 1 in the stencil wherever it lies.
void draw_area_ground() {
  const AxisBox area = area_rect();
  const float x0 = area.min_x - kGroundMargin;
  const float y0 = area.min_y - kGroundMargin;
  const float x1 = area.max_x + kGroundMargin;
  const float y1 = area.max_y + kGroundMargin;
  auto u = [](float x) { return x / kGroundTextureUnits; };
  auto v = [&](float y) { return (y0 + y1 - y) / kGroundTextureUnits; };
  gl.Enable(GL_STENCIL_TEST);
  gl.StencilFunc(GL_ALWAYS, 1, 0xFF);
  gl.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  const float rect[4] = {x0, y0, x1, y1};
  gfx_draw_textured_rect(editor_area_surface_texture(), false, rect, u(x0), v(y0), u(x1), v(y0), u(x1), v(y1),
                         u(x0), v(y1));
  gl.Disable(GL_STENCIL_TEST);
}

// Flat side roads, the flat race road, raised side roads, the raised race road: the race road over
// its branches, and raised segments over everything flat.
void draw_roads() {
  const SegmentPairSet& visible = editor_state.visible_segments;
  for (int pass = 0; pass < 4; ++pass) {
    const bool raised = pass >= 2;
    const bool race_road = pass % 2 == 1;
    for (const SegmentPair& pair : visible) {
      if ((pair.road == 0) != race_road) continue;
      const Road& road = *editor_state.roads[pair.road];
      if (editor_segment_raised(road.segments[pair.segment]) != raised) continue;
      editor_draw_segment(road, pair.segment, false);
    }
  }
}

void draw_objects(const MicroVector<EditorSceneryObject*>& visible, const OrderedObjectSet& conflicts) {
  for (EditorSceneryObject* object : visible) {
    if (conflicts.contains(object)) continue;
    editor_draw_object(object);
    editor_draw_gate_posts(object, 1);
  }
  const OrderedObjectSet* translucent[] = {&editor_state.pending_delete_objects,
                                           &editor_state.pending_delete_checkpoints, &conflicts};
  for (const OrderedObjectSet* set : translucent) {
    for (const EditorSceneryObject* object : set->items) {
      editor_draw_object_translucent(object, kTranslucent);
      editor_draw_gate_posts(object, kTranslucent);
    }
  }
}

void draw_trees(const AxisBox& visible) {
  if (editor_state.camera_distance >= kBatchedTreesDistance) {
    // The drawable bound now: the editor draws into its view's own framebuffer, which the tree
    // pictures made on the way must give back.
    vegetation_draw_editor(visible, gfx_bound_drawable());
    return;
  }
  vegetation_clear_sprite_cache();
  MicroVector<EditorSceneryObject*> trees = vegetation_query_rect(visible);
  for (const EditorSceneryObject* tree : trees) editor_draw_object(tree);
}

// The border fence, and where its pieces are under two pixels deep (their rails, thinner than one,
// would come and go as the view moves or zooms) a line a pixel wide along each piece, halfway up.
void draw_border_fence(const EditorCamera& camera, const AxisBox& visible) {
  const float scale = gfx_content_scale();
  const float pixel = editor_camera_ground_length(camera, 1 / scale);
  Shape lines;
  lines.mode = GL_LINES;
  for (const EditorSceneryObject* piece : editor_state.area_bound_objects) {
    if (!boxes_meet(piece->footprint.box, visible)) continue;
    editor_draw_object(piece);
    const Mesh* mesh = piece->mesh;
    if (!mesh || mesh->bounds_2d[3] - mesh->bounds_2d[1] >= kFenceLinePixels * pixel) continue;
    const float y = (mesh->bounds_2d[1] + mesh->bounds_2d[3]) / 2, z = (mesh->z_min + mesh->z_max) / 2;
    for (const float x : {mesh->bounds_2d[0], mesh->bounds_2d[2]}) {
      const float* m = piece->model_matrix;
      lines.points.append({m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                           m[2] * x + m[6] * y + m[10] * z + m[14]});
    }
  }
  if (lines.points.empty()) return;
  gfx_set_line_width(1);
  gfx_draw_shape(&lines, DEPTH_LESS, res_require_current_theme("editor border fence").electric_wires_color);
}

void draw_wires() {
  if (editor_state.power_line_state.empty()) return;
  Shape wires;
  wires.mode = GL_LINES;
  wires.points.assign(editor_state.power_line_state);
  gfx_set_line_width(kWireWidth);
  gfx_draw_shape(&wires, DEPTH_LESS, res_require_current_theme("editor wires").electric_wires_color);
}

}  // namespace

void editor_set_camera(const float projection[16], const float view[16]) {
  std::memcpy(gfx_state.projection, projection, sizeof gfx_state.projection);
  gfx_set_camera(view);
  for (ShaderProgramId id : kCameraPrograms) {
    gfx_use_program(id);
    gl.UniformMatrix4fv(shader_programs[id].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                        gfx_state.view_projection);
    // The painted ground's programs draw world positions without setting a model matrix.
    gfx_set_model_matrix(gfx_identity_matrix());
  }
}

void editor_set_flat_camera(float sx, float sy, float tx, float ty, float sz) {
  Mat4 projection = mat4_identity();
  projection.m[0] = sx;
  projection.m[5] = sy;
  projection.m[10] = sz;
  projection.m[12] = tx;
  projection.m[13] = ty;
  editor_set_camera(projection.m, mat4_identity().m);
}

void editor_draw() {
  // No colour clear: the backdrop or the area's ground overwrites every pixel, and a software
  // rasteriser spends a pass over the frame on it (and the passes after it run slower).
  gfx_clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  const EditorCamera camera = editor_camera();
  set_editor_camera(camera);
  const AxisBox visible = editor_visible_rect(camera);
  const AxisBox area = area_rect();
  if (!inside(area, visible.min_x, visible.min_y) || !inside(area, visible.max_x, visible.max_y)) {
    draw_background(camera);
  }
  draw_area_ground();
  ground_draw_editor(visible);
  editor_fill_visible_segments(visible);
  draw_roads();
  editor_draw_tree_shadows(visible);
  MicroVector<EditorSceneryObject*> objects = editor_visible_objects();
  editor_draw_planar_shadows(objects);
  if (editor_state.mode == EDITOR_MODE_ROAD_SHAPE) editor_draw_road_handles();
  if (editor_state.mode == EDITOR_MODE_DRAW_ROAD) editor_draw_drawn_road();
  OrderedObjectSet conflicts;
  editor_draw_selection(&conflicts);
  if (editor_state.mode == EDITOR_MODE_DRAW_ROAD) editor_draw_road_ends();
  draw_objects(objects, conflicts);
  draw_trees(visible);
  draw_border_fence(camera, visible);
  draw_wires();
  if (editor_state.minimap_shown) editor_draw_minimap_overlay();
}
