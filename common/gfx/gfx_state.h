#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"
#include "platform/gl/gl_api.h"

// The engine's one record of GL state and the functions that change GL state only when the request
// differs from what the record says is set. Every GL state change of the engine goes through here;
// GL thread only.

struct AxisBox;
struct GlContext;
struct RenderTarget;
struct ShaderProgram;

// Depth, culling and blend settings applied before a draw. At most one depth bit and one blend bit.
using RenderState = uint32_t;
enum : RenderState {
  DEPTH_WRITE = 1,
  DEPTH_ALWAYS = 2,
  DEPTH_LESS = 4,
  DEPTH_LEQUAL = 8,
  CULL_BACK = 16,
  BLEND_ADD = 32,
  BLEND_ALPHA = 64,
  BLEND_MIN = 128,
  BLEND_MAX = 256,
  BLEND_PREMULTIPLIED = 1024,
  BLEND_SCREEN = 2048,
  BLEND_MULTIPLY = 4096,
  BLEND_DARKEN = 8192,
};
constexpr RenderState RENDER_STATE_DEPTH_MASK = 14;
constexpr RenderState RENDER_STATE_BLEND_MASK = 16352;

// Matrices are 16 floats, column-major: element (row r, column c) at index 4c + r.
struct GfxState {
  ShaderProgram* current_program;
  int view_width;  // as last given to gfx_set_viewport (pixels)
  int view_height;
  float content_scale;
  GLuint quad_index_buffer;
  GLuint fullscreen_quad;      // vertex array, 0 until gfx_fullscreen_quad makes it
  float frustum_planes[6][4];  // right, left, top, bottom, far, near; inside: n.p + w > 0
  float frustum_corners[8][3];
  float eye_position[3];
  float light_direction[3];
  float sun_azimuth;
  GlContext* context;  // not owned: the application creates and destroys it
  RenderTarget* current_render_target;
  float shadow_projection[16];
  GLuint bound_textures[3];  // units 0, 1 and 2
  uint8_t texture_unit3_flag;
  GLuint bound_vertex_array;
  GLuint bound_array_buffer;
  GLuint bound_element_buffer;
  RenderState render_state;
  float projection[16];
  float view[16];
  float view_projection[16];
  RenderState depth_function;  // the depth bit last given to glDepthFunc
  RenderState blend_mode;      // the blend bit last applied; 0 after a reset
  float line_width;            // as last asked of gfx_set_line_width; 1 after a reset
};

extern GfxState gfx_state;

// The shared identity matrix.
const float* gfx_identity_matrix();

// Applies the bit set, issuing only the GL switches whose bits changed. Two depth bits, two blend
// bits or the value 512 stop the program.
void gfx_set_render_state(RenderState state);

// The width of the lines drawn from now on, in pixels. GL is asked only for a width that differs from
// the cached one and lies within the context's range (queried once); a line drawn while a wider width
// is asked for is drawn as quads by gfx_draw_shape.
void gfx_set_line_width(float width);
// The widest line the context draws itself.
float gfx_max_line_width();

// Sets the render state to DEPTH_WRITE alone and clears with the mask as given.
void gfx_clear(GLbitfield mask);

// Sets the alpha of every pixel of the bound framebuffer to 1, leaving its colours, depth and stencil:
// a 3-D frame is opaque (as the platform's GL layers are), whatever its blended passes left in alpha.
void gfx_make_opaque();

// Stores the drawable's size (pixels) and the content scale, sets the GL viewport to that size,
// builds the screen projection (y down, extent w / s by h / s points, or the bound target's size)
// and resets the camera to identity.
void gfx_set_viewport(int width, int height, float scale);
// The scale last given to gfx_set_viewport; 1 before the first viewport (a run without a GL context).
float gfx_content_scale();

// The screen projection of a width x height extent: origin top-left, y down, z negated.
void gfx_screen_projection(float width, float height, float out[16]);

// Stores the view matrix and derives view-projection, frustum planes and corners and the eye
// position from the current projection matrix of gfx_state.
void gfx_set_camera(const float view[16]);

// A new 2D texture of width x height RGBA bytes (null: contents undefined), filtered linearly with
// its edges clamped, left bound on unit 0 through the cache. With `format` GL_RGB (and no bytes) it
// holds no alpha: sampled, its alpha is 1.
GLuint gfx_create_texture(int width, int height, const void* rgba, GLenum format = GL_RGBA);
// Unbinds the texture from units 0 to 2 where the cache has it, then deletes it.
void gfx_delete_texture(GLuint texture);

// A cached binding that matches no name, so the next bind is always issued.
constexpr GLuint GFX_UNKNOWN_BINDING = 0xFFFFFFFFu;

// The binding caches: GL is called only when the name differs from the cached one; bind 0 to unbind.
void gfx_bind_texture(GLuint texture);  // unit 0
// Any of units 0 to 2; for units 1 and 2 the unit is activated only when the name differs, and unit
// 0 is made active again.
void gfx_bind_texture_unit(int unit, GLuint texture);
// Binding another vertex array also makes the element buffer cache unknown: that binding belongs
// to the vertex array.
void gfx_bind_vertex_array(GLuint vertex_array);
void gfx_bind_array_buffer(GLuint buffer);
void gfx_bind_element_buffer(GLuint buffer);

// Visibility against the frustum of the last gfx_set_camera.
bool gfx_box_in_frustum(const float min[3], const float max[3]);
bool gfx_is_box_visible(const float min[3], const float max[3]);
bool gfx_rect_in_frustum(const float rect[4]);  // {minX, minY, maxX, maxY} at height 0
bool gfx_is_rect_visible(const float rect[4]);
// The ground box under the part of the frustum between the two heights (inverted, min above max,
// when the frustum does not reach between them).
AxisBox gfx_frustum_box_between(float z_low, float z_high);
// A polygon of ground points lifted to height z; an empty one is not visible.
bool gfx_is_polygon_visible(const MicroVector<Vec2>& points, float z);
// The upright prism over a polygon of ground points from height bottom to height top: hidden only
// when one plane has every corner outside; an empty polygon is not visible.
bool gfx_is_prism_visible(const MicroVector<Vec2>& points, float bottom, float top);
