/*
 * Builds flat outlines, rectangles and circles as point lists, and draws them, coloured vertex
 * lists and textured quads straight from client memory. Point lists can instead be put into GL
 * buffers, which the immediate draws here do not use. Lines too wide for the context are turned
 * into triangles and sent through the same shape draw again. Textured rectangles and sprites
 * differ only in how they compute four corners, which one shared quad routine draws.
 */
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
  // Enough for a rectangle's 4 points; a circle has n + 2, so the list grows once n exceeds 6.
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
  // With an element buffer bound, the null pointer in the draw call is offset 0 into that buffer,
  // not a client address.
  gfx_bind_element_buffer(gfx_state.quad_index_buffer);
  gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
  gfx_disable_vertex_layout(&vertex_layouts[1]);
}

bool is_line_mode(GLint mode) { return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP; }

// The line pieces of a line shape as index pairs.
MicroVector<uint32_t> line_pieces(const Shape& shape) {
  MicroVector<uint32_t> pieces;
  const uint32_t n = shape.points.size;
  // GL_LINES takes separate pairs, so 5 points give (0,1) and (2,3) and the last is dropped; a
  // strip shares points and gives (0,1), (1,2), (2,3), (3,4).
  const uint32_t step = shape.mode == GL_LINES ? 2 : 1;
  for (uint32_t i = 0; i + 1 < n; i += step) {
    pieces.append(i);
    pieces.append(i + 1);
  }
  // The closing piece of a loop: 3 points add (2,0). With 2 points it would only repeat the single
  // piece backwards.
  if (shape.mode == GL_LINE_LOOP && n > 2) {
    pieces.append(n - 1);
    pieces.append(0);
  }
  return pieces;
}

// Lines wider than the context draws: each piece becomes a quad of the asked width in pixels, built
// in normalised device space through the current camera and drawn with an identity camera.
void draw_wide_lines(const Shape& shape, RenderState extra, const float colour[4]) {
  GLint viewport[4];
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  const float half_width = 0.5f * gfx_state.line_width;
  const float* vp = gfx_state.view_projection;
  auto device = [vp](const Point3& p, float out[4]) {
    // Column-major matrix times (x, y, z, 1); w is kept in out[3] for the divide below.
    for (int r = 0; r < 4; ++r) out[r] = vp[r] * p.x + vp[4 + r] * p.y + vp[8 + r] * p.z + vp[12 + r];
  };
  MicroVector<uint32_t> pieces = line_pieces(shape);
  Shape quads;
  quads.mode = GL_TRIANGLES;
  for (uint32_t k = 0; k + 1 < pieces.size; k += 2) {
    float a[4];
    float b[4];
    device(shape.points[pieces[k]], a);
    device(shape.points[pieces[k + 1]], b);
    if (a[3] <= 0 || b[3] <= 0) continue;  // behind the eye
    for (int c = 0; c < 3; ++c) {
      a[c] /= a[3];
      b[c] /= b[3];
    }
    // Scaled by the viewport so that the direction is measured in pixels; otherwise the offset
    // would not be perpendicular on a viewport that isn't square. The result is twice the pixel
    // distance, which cancels in the division by length.
    const float dx = (b[0] - a[0]) * static_cast<float>(viewport[2]);
    const float dy = (b[1] - a[1]) * static_cast<float>(viewport[3]);
    const float length = std::hypot(dx, dy);
    if (length == 0) continue;
    // The unit perpendicular (-dy, dx) times half the width, turned back into device units, where
    // the viewport spans 2. For a width of 4 on an 800 x 600 viewport, a horizontal piece gets ox
    // = 0 and oy = 2 * 2 / 600, so its quad is 4 pixels high.
    const float ox = -dy / length * half_width * 2.0f / static_cast<float>(viewport[2]);
    const float oy = dx / length * half_width * 2.0f / static_cast<float>(viewport[3]);
    const Point3 corners[4] = {{a[0] + ox, a[1] + oy, a[2]},
                               {a[0] - ox, a[1] - oy, a[2]},
                               {b[0] - ox, b[1] - oy, b[2]},
                               {b[0] + ox, b[1] + oy, b[2]}};
    for (int i : {0, 1, 2, 0, 2, 3}) quads.points.append(corners[i]);
  }
  gfx_use_program(SHADER_SOLID);  // builds the program on first use: read its location after
  const GLint camera = uniform(SHADER_SOLID, UNIFORM_PROJECTION_VIEW);
  gl.UniformMatrix4fv(camera, 1, GL_FALSE, gfx_identity_matrix());
  // The mode is GL_TRIANGLES, so this call takes the plain path and cannot come back here.
  gfx_draw_shape(&quads, extra, colour);
  // Later draws use whatever matrix the program holds, so the camera has to be put back.
  gl.UniformMatrix4fv(camera, 1, GL_FALSE, gfx_state.view_projection);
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
  // Walks round the border: (x0, y0), (x1, y0), (x1, y1), (x0, y1); the loop mode adds the closing
  // side.
  const int corners[4][2] = {{0, 1}, {2, 1}, {2, 3}, {0, 3}};
  return make_rect_shape(GL_LINE_LOOP, rect, corners);
}

Shape mesh_make_rect(const float rect[4]) {
  // Zigzag order for a strip: (x0, y1), (x0, y0), (x1, y1), (x1, y0). The two triangles share the
  // diagonal between the middle points; border order would make them overlap and leave a gap.
  const int corners[4][2] = {{0, 3}, {0, 1}, {2, 3}, {2, 1}};
  return make_rect_shape(GL_TRIANGLE_STRIP, rect, corners);
}

Shape mesh_make_circle(const float centre[2], int n, float radius) {
  Shape shape = make_shape(GL_TRIANGLE_FAN);
  push(shape, centre[0], centre[1]);
  for (int i = 0; i < n; ++i) {
    // For n = 4 the rim points lie at 0, 90, 180 and 270 degrees. With n at 0 or below the loop
    // never runs, so there is no division by zero.
    float t = static_cast<float>(i) * 6.2831855f * (1.0f / static_cast<float>(n));
    push(shape, centre[0] + radius * std::cos(t), centre[1] + radius * std::sin(t));
  }
  // Closes the fan on the exact position of angle 0, with no rounding from a cosine or sine of a
  // full turn.
  push(shape, centre[0] + radius, centre[1]);
  return shape;
}

void mesh_push_segment(MicroVector<Point3>* points, const float a[3], const float b[3]) {
  points->append({a[0], a[1], a[2]});
  points->append({b[0], b[1], b[2]});
}

void mesh_upload_shape(Shape* shape) {
  mesh_release_shape(shape);
  // A snapshot of the size: points appended later are not in the buffer until the next upload. An
  // empty shape ends here with a count of 0 and no new GL objects.
  shape->uploaded_count = shape->points.size;
  if (shape->uploaded_count == 0) return;
  shape->vertex_buffer =
      gfx_create_vertex_buffer(shape->points.data, static_cast<int>(shape->uploaded_count * sizeof(Point3)));
  // Chosen once per upload, so a change of weather reaches the vertex array only when the shape is
  // uploaded again.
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
  if (is_line_mode(shape->mode) && gfx_state.line_width > gfx_max_line_width()) {
    draw_wide_lines(*shape, extra, colour);
    return;
  }
  gfx_use_program(SHADER_SOLID);
  gfx_set_render_state(extra | BLEND_ALPHA);
  gfx_set_model_matrix(gfx_identity_matrix());
  // glUniform writes to the program in use, so this has to come after gfx_use_program.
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

void gfx_draw_sprite(const char* desc, const float centre[2], const float size[2], float angle) {
  gfx_draw_sprite_texture(*texture_get(desc, true, false), centre, size, angle);
}

void gfx_draw_sprite_texture(const TextureInfo& texture, const float centre[2], const float size[2],
                             float angle) {
  float hw = size[0] / 2.0f;
  float hh = size[1] / 2.0f;
  float ax = std::cos(angle), ay = std::sin(angle);
  // The sprite's own axes: a = (cos, sin) along its width and b, a quarter turn counter-clockwise
  // from a, along its height. At angle pi/2 with size {4, 2}, corner (1, 1) lands at centre + 2 *
  // (0, 1) + 1 * (-1, 0) = centre + (-1, 2).
  float bx = -ay, by = ax;
  auto corner = [&](float sa, float sb, float u, float v) {
    return QuadVertex{{centre[0] + sa * hw * ax + sb * hh * bx, centre[1] + sa * hw * ay + sb * hh * by},
                      {u, v}};
  };
  // v runs against b: 1 on the sprite's lower edge and 0 on its upper one when the angle is 0 and
  // y points up.
  const QuadVertex corners[4] = {corner(-1, -1, 0, 1), corner(1, -1, 1, 1), corner(1, 1, 1, 0),
                                 corner(-1, 1, 0, 0)};
  draw_quad(texture.texture, texture.has_alpha ? RenderState{BLEND_ALPHA} : RenderState{0}, corners);
}
