#pragma once

#include <cstdint>

#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"

struct TextureInfo;

// Small drawing tools: point lists with a GL draw mode, uploaded or drawn from memory, coloured
// vertex lists and immediate textured quads. Every draw uses the u_projection_view the program holds
// (the caller sets it) and the identity model matrix. GL thread only.

struct Shape {
  GLint mode = 0;               // GL_LINE_LOOP, GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN
  uint32_t uploaded_count = 0;  // points in the GL buffer
  GLuint vertex_array = 0;      // 0 while not uploaded
  GLuint vertex_buffer = 0;
  MicroVector<Point3> points;
};

// The 28-byte vertex of a coloured list (vertex layout 10).
struct ColorVertex {
  float position[3];
  float color[4];
};

struct ColorShape {
  GLint mode;
  ColorVertex* vertices;
  int32_t vertex_count;
};

// rect is {x0, y0, x1, y1}; every shape lies at z = 0.
Shape mesh_make_rect_outline(const float rect[4]);
Shape mesh_make_rect(const float rect[4]);
// The centre, n rim points and the first rim point again; with n below 1 only the centre and that point.
Shape mesh_make_circle(const float centre[2], int n, float radius);
void mesh_push_segment(MicroVector<Point3>* points, const float a[3], const float b[3]);

// (Re)creates the shape's vertex buffer and vertex array (program solid, or solid_fog in bad
// weather) from its points; the owner draws the vertex array itself.
void mesh_upload_shape(Shape* shape);
// Deletes the shape's GL objects; the points stay.
void mesh_release_shape(Shape* shape);

// Draws the points from memory in one colour with program solid (in every weather).
void gfx_draw_shape(const Shape* shape, RenderState extra, const float colour[4]);
void gfx_draw_colored_shape(const ColorShape* list, const float colour[4]);

// A quad with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) and the texture coordinates uv0 to uv3
// of those corners, drawn with program sprite from client memory.
void gfx_draw_textured_rect(GLuint texture, bool blend, const float rect[4], float u0, float v0, float u1,
                            float v1, float u2, float v2, float u3, float v3);
// The texture named by the description string (cached, from the bundle) on a quad of size centred at centre,
// turned by angle radians counter-clockwise.
void gfx_draw_sprite(const char* desc, const float centre[2], const float size[2], float angle);
// The same with a texture the caller holds (alpha-blended when it has alpha).
void gfx_draw_sprite_texture(const TextureInfo& texture, const float centre[2], const float size[2],
                             float angle);
