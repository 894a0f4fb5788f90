#include "common/mesh/shape.h"

#include <cmath>

#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "common/resources/daytime.h"
#include "common/texture/texture_cache.h"

namespace {

Shape make_shape(GLint mode) {
  Shape shape;
  shape.mode = mode;
  shape.points.reserve_exact(8);
  return shape;
}

void push(Shape& shape, float x, float y) { shape.points.append({x, y, 0.0f}); }

GLint uniform(ShaderProgramId program, UniformSlot slot) {
  return shader_programs[program].uniform_locations[slot];
}

// Client-side drawing: no vertex array and no array buffer bound.
void unbind_buffers() {
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
}

struct QuadVertex {
  float position[2];
  float uv[2];
};

void draw_quad(GLuint texture, RenderState state, const QuadVertex corners[4]) {
  gfx_use_program(SHADER_SPRITE);
  gfx_bind_texture(texture);
  gfx_set_render_state(state);
  gfx_set_model_matrix(gfx_identity_matrix());
  gfx_set_translucency(SHADER_SPRITE, 1.0f);
  unbind_buffers();
  gfx_enable_vertex_layout(corners, &vertex_layouts[1]);
  gfx_bind_element_buffer(gfx_state.quad_index_buffer);
  gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  gfx_disable_vertex_layout(&vertex_layouts[1]);
}

}  // namespace

namespace {

// Corner k is (rect[corners[k][0]], rect[corners[k][1]]).
Shape make_rect_shape(GLint mode, const float rect[4], const int corners[4][2]) {
  Shape shape = make_shape(mode);
  for (int k = 0; k < 4; ++k) push(shape, rect[corners[k][0]], rect[corners[k][1]]);
  return shape;
}

}  // namespace

Shape mesh_make_rect_outline(const float rect[4]) {
  const int corners[4][2] = {{0, 1}, {2, 1}, {2, 3}, {0, 3}};
  return make_rect_shape(GL_LINE_LOOP, rect, corners);
}

Shape mesh_make_rect(const float rect[4]) {
  const int corners[4][2] = {{0, 3}, {0, 1}, {2, 3}, {2, 1}};
  return make_rect_shape(GL_TRIANGLE_STRIP, rect, corners);
}

Shape mesh_make_circle(const float centre[2], int n, float radius) {
  Shape shape = make_shape(GL_TRIANGLE_FAN);
  push(shape, centre[0], centre[1]);
  for (int i = 0; i < n; ++i) {
    float t = static_cast<float>(i) * 6.2831855f * (1.0f / static_cast<float>(n));
    push(shape, centre[0] + radius * std::cos(t), centre[1] + radius * std::sin(t));
  }
  push(shape, centre[0] + radius, centre[1]);
  return shape;
}

void mesh_push_segment(MicroVector<Point3>* points, const float a[3], const float b[3]) {
  points->append({a[0], a[1], a[2]});
  points->append({b[0], b[1], b[2]});
}

void mesh_upload_shape(Shape* shape) {
  mesh_release_shape(shape);
  shape->uploaded_count = shape->points.size;
  if (shape->uploaded_count == 0) return;
  shape->vertex_buffer =
      gfx_create_vertex_buffer(shape->points.data, static_cast<int>(shape->uploaded_count * sizeof(Point3)));
  ShaderProgramId program = current_weather != 1 ? SHADER_SOLID_FOG : SHADER_SOLID;
  shape->vertex_array = gfx_create_vertex_array(program, shape->vertex_buffer, 0, &vertex_layouts[4]);
}

void mesh_release_shape(Shape* shape) {
  gfx_delete_vertex_array(&shape->vertex_array);
  gfx_delete_buffer(&shape->vertex_buffer);
  shape->uploaded_count = 0;
}

void gfx_draw_shape(const Shape* shape, RenderState extra, const float colour[4]) {
  if (shape->points.empty()) return;
  gfx_use_program(SHADER_SOLID);
  gfx_set_render_state(extra | BLEND_ALPHA);
  gfx_set_model_matrix(gfx_identity_matrix());
  gl.Uniform4fv(uniform(SHADER_SOLID, UNIFORM_COLOR), 1, colour);
  unbind_buffers();
  gfx_enable_vertex_layout(shape->points.data, &vertex_layouts[4]);
  gl.DrawArrays(static_cast<GLenum>(shape->mode), 0, static_cast<GLsizei>(shape->points.size));
  gfx_disable_vertex_layout(&vertex_layouts[4]);
}

void gfx_draw_colored_shape(const ColorShape* list, const float colour[4]) {
  if (list->vertex_count == 0) return;
  gfx_use_program(SHADER_SOLID_VTXCOLOR);
  gfx_set_render_state(BLEND_ALPHA);
  gfx_set_model_matrix(gfx_identity_matrix());
  gl.Uniform4fv(uniform(SHADER_SOLID_VTXCOLOR, UNIFORM_COLOR), 1, colour);
  unbind_buffers();
  gfx_enable_vertex_layout(list->vertices, &vertex_layouts[10]);
  gl.DrawArrays(static_cast<GLenum>(list->mode), 0, list->vertex_count);
  gfx_disable_vertex_layout(&vertex_layouts[10]);
}

void gfx_draw_textured_rect(GLuint texture, bool blend, const float rect[4], float u0, float v0, float u1,
                            float v1, float u2, float v2, float u3, float v3) {
  const QuadVertex corners[4] = {{{rect[0], rect[1]}, {u0, v0}},
                                 {{rect[2], rect[1]}, {u1, v1}},
                                 {{rect[2], rect[3]}, {u2, v2}},
                                 {{rect[0], rect[3]}, {u3, v3}}};
  draw_quad(texture, blend ? RenderState{BLEND_ALPHA} : RenderState{0}, corners);
}

void gfx_draw_sprite(const char* spec, const float centre[2], const float size[2], float angle) {
  float hw = size[0] / 2.0f;
  float hh = size[1] / 2.0f;
  float ax = std::cos(angle), ay = std::sin(angle);
  float bx = -ay, by = ax;
  auto corner = [&](float sa, float sb, float u, float v) {
    return QuadVertex{{centre[0] + sa * hw * ax + sb * hh * bx, centre[1] + sa * hw * ay + sb * hh * by},
                      {u, v}};
  };
  const QuadVertex corners[4] = {corner(-1, -1, 0, 1), corner(1, -1, 1, 1), corner(1, 1, 1, 0),
                                 corner(-1, 1, 0, 0)};
  const TextureInfo* texture = texture_get(spec, true, false);
  draw_quad(texture->texture, texture->has_alpha ? RenderState{BLEND_ALPHA} : RenderState{0}, corners);
}
