#pragma once

#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/model/mat4.h"
#include "ui/geometry.h"

// The program the view tree is composited with: a unit quad placed by u_model and
// u_projection_view, showing u_texture0 (premultiplied) times u_color. It is not one of the engine's
// table, but it goes through the same current-program record, so neither side's cache lies.
struct UiGlProgram {
  ShaderProgram program;  // its record in the engine's current-program cache
  GLint projection;
  GLint model;
  GLint color;
  // The same quad for rounded clips into the stencil: fragments whose texture alpha is below one
  // half are dropped, the rest written white. The pictures' program drops none, since a program
  // that may drop fragments costs a software rasteriser more at every pixel.
  ShaderProgram mask;
  // The same quad in plain u_color, sampling nothing: a software rasteriser fills it at well under
  // half the cost of a textured pixel. Built on its first use.
  ShaderProgram colour;
  GLuint quad_buffer;   // the unit quad (0,0) (1,0) (0,1) (1,1) as a triangle strip
  GLuint vertex_array;  // the quad for this program
  // Parts of the unit quad as triangles, filled before each drawing of them.
  GLuint parts_buffer;
  GLuint parts_array;
};

// Built on the first call in the current context.
UiGlProgram& ui_gl_program();
void ui_gl_use_program();
void ui_gl_use_mask_program();
void ui_gl_use_colour_program();

// Points of a frame of this size to clip space, y downwards, as views are placed.
Mat4 ui_gl_points_projection(Size size);

// The vertex layout of the unit quad: two floats of position.
const VertexLayout* ui_quad_layout();

// A texture of premultiplied ARGB32 pixels (Cairo's), made or refilled in place, left bound to
// unit 0 through the engine's binding cache.
GLuint ui_gl_upload_argb(GLuint texture, const unsigned char* data, int width, int height, int stride,
                         bool same_size);
