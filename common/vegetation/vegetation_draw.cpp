#include "common/vegetation/vegetation_draw.h"

#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/mesh.h"
#include "common/model/mat4.h"
#include "common/model/scenery_object.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/base/log.h"

namespace {

constexpr int kImpostorSize = 128;
constexpr RenderState kTrunkState = DEPTH_WRITE | DEPTH_LESS | CULL_BACK;
constexpr RenderState kFoliageState = DEPTH_LESS | CULL_BACK | BLEND_ALPHA;
// The camera stands 1.3 tree heights up; the far plane lies 0.3 heights above the ground, so the
// ground and the trunk's foot stay out of the picture.
constexpr float kEyeHeight = 1.3f;

// The ground box of the tree model at heading 0 about its origin: the impostor pictures exactly
// this box, and a sprite turns it about the tree's position.
const AxisBox& picture_box(const EditorSceneryObject& object) {
  return object.foliage_mesh->footprint_rect.box;
}

void draw_part(ShaderProgramId program, Mesh& mesh, RenderState state, const Mat4& projection_view,
               const EditorSceneryObject& object) {
  // The mesh cache keeps a mesh without GL objects when its first user only read it (the theme
  // loader measures tree shadows, the race merges trees into batches): put it on the GPU now.
  mesh_upload(&mesh);
  gfx_use_program(program);  // builds the program on first use: read its location after
  const GLint location = shader_programs[program].uniform_locations[UNIFORM_PROJECTION_VIEW];
  gl.UniformMatrix4fv(location, 1, GL_FALSE, projection_view.m);
  gfx_set_model_matrix(object.model_matrix);
  gfx_set_render_state(state);
  gfx_bind_vertex_array(mesh.vertex_array);
  gl.DrawElements(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, nullptr);
  gl.UniformMatrix4fv(location, 1, GL_FALSE, gfx_state.view_projection);
}

void render_impostor(const EditorSceneryObject& object) {
  const AxisBox& box = picture_box(object);
  const float hz = object.foliage_mesh->z_max;
  const float w = box.max_x - box.min_x;
  const float h = box.max_y - box.min_y;
  Mat4 projection = mat4_identity();
  projection.m[0] = 2.0f / w;
  projection.m[5] = 2.0f / h;
  projection.m[10] = -2.0f / hz;
  projection.m[12] = -(box.max_x + box.min_x) / w;
  projection.m[13] = -(box.max_y + box.min_y) / h;
  projection.m[14] = -1.0f;
  Mat4 view = mat4_identity();
  view.m[14] = -kEyeHeight * hz;
  const Mat4 projection_view = mat4_multiply(projection, view);

  // Clear to transparent so only the tree shows on the sprite; the caller's clear colour stays.
  GLfloat clear_color[4];
  gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear_color);
  gl.ClearColor(0, 0, 0, 0);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.ClearColor(clear_color[0], clear_color[1], clear_color[2], clear_color[3]);

  gfx_bind_texture(object.texture);
  if (object.mesh) draw_part(SHADER_MODEL, *object.mesh, kTrunkState, projection_view, object);
  draw_part(SHADER_FOLIAGE, *object.foliage_mesh, kFoliageState, projection_view, object);
}

// The impostor of the tree model, or null when the model cannot be pictured (logged).
RenderTarget* make_impostor(const char* name, const std::shared_ptr<GlDrawable>& view) {
  EditorSceneryObject* object = vegetation_take_object();
  const float origin[2] = {0.0f, 0.0f};
  RenderTarget* target = nullptr;
  if (!model_init_object_by_name(object, name, origin, 0.0f)) {
    LOG("tree model %s cannot be pictured, its trees are not drawn", name);
  } else if (!object->foliage_mesh) {
    LOG("tree model %s has no foliage mesh to picture, its trees are not drawn", name);
  } else {
    target = new RenderTarget(kImpostorSize, kImpostorSize, RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH, view);
    target->bind();
    render_impostor(*object);
    gfx_unbind_render_target();
  }
  vegetation_return_object(object);
  return target;
}

RenderTarget* impostor_of(const char* name, const std::shared_ptr<GlDrawable>& view) {
  VegetationGrid& grid = vegetation_grid;
  if (RenderTarget** found = grid.tree_impostors.find(name)) return *found;
  RenderTarget* target = make_impostor(name, view);
  grid.tree_impostors.insert_or_assign(name, target);
  return target;
}

void append_sprite(MicroVector<TreeSpriteVertex>& list, const EditorSceneryObject& object) {
  const AxisBox& box = picture_box(object);
  const float c = std::cos(object.heading);
  const float s = std::sin(object.heading);
  auto corner = [&](float a, float b, float u, float v) {
    return TreeSpriteVertex{object.position[0] + a * c - b * s, object.position[1] + a * s + b * c, u, v};
  };
  const TreeSpriteVertex low_left = corner(box.min_x, box.min_y, 0, 1);
  const TreeSpriteVertex up_right = corner(box.max_x, box.max_y, 1, 0);
  list.append(low_left);
  list.append(corner(box.max_x, box.min_y, 1, 1));
  list.append(up_right);
  list.append(low_left);
  list.append(up_right);
  list.append(corner(box.min_x, box.max_y, 0, 0));
}

void rebuild_sprites(const AxisBox& rect, const std::shared_ptr<GlDrawable>& view) {
  VegetationGrid& grid = vegetation_grid;
  vegetation_clear_sprite_cache();
  grid.tree_sprites_rect[0] = rect.min_x;
  grid.tree_sprites_rect[1] = rect.min_y;
  grid.tree_sprites_rect[2] = rect.max_x;
  grid.tree_sprites_rect[3] = rect.max_y;
  MicroVector<EditorSceneryObject*> trees = vegetation_query_rect(rect);
  for (const EditorSceneryObject* tree : trees) {
    const RenderTarget* impostor = impostor_of(tree->name, view);
    if (impostor) append_sprite(tree_sprites_list(&grid.tree_sprites, impostor->texture), *tree);
  }
}

void draw_sprites() {
  const TreeSpriteCache& sprites = vegetation_grid.tree_sprites;
  gfx_use_program(SHADER_SPRITE);
  gfx_set_render_state(BLEND_ALPHA);
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_set_translucency(SHADER_SPRITE, 1.0f);
  const VertexLayout* layout = &vertex_layouts[1];
  for (uint32_t i = 0; i <= sprites.mask; ++i) {
    const TreeSpriteSlot& slot = sprites.slots[i];
    if (slot.empty) continue;
    gfx_bind_texture(slot.key);
    gfx_bind_vertex_array(0);
    gfx_bind_array_buffer(0);
    gfx_enable_vertex_layout(slot.vertices.data, layout);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(slot.vertices.size));
    gfx_disable_vertex_layout(layout);
  }
}

}  // namespace

void vegetation_draw_editor(const AxisBox& rect, const std::shared_ptr<GlDrawable>& view) {
  const float* cached = vegetation_grid.tree_sprites_rect;
  if (vegetation_grid.tree_sprites.count == 0 || rect.min_x != cached[0] || rect.min_y != cached[1] ||
      rect.max_x != cached[2] || rect.max_y != cached[3]) {
    rebuild_sprites(rect, view);
    if (vegetation_grid.tree_sprites.count == 0) return;
  }
  draw_sprites();
}
