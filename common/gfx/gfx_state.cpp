/*
 * Holds the renderer's copy of GL's state and the functions that change GL through it. Each setter
 * compares the wanted value with the copy and calls GL only on a difference, so a direct GL call
 * that skips the copy makes later setters leave out calls they need. Texture unit 0 is the active
 * unit between calls. The file also sets up the viewport and its projection, which resets the
 * camera, and creates and deletes textures.
 */
#include "common/gfx/gfx_state.h"

#include <cstring>

#include "common/gfx/render_target.h"
#include "platform/base/log.h"

GfxState gfx_state;

const float* gfx_identity_matrix() {
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return identity;
}

namespace {

// Expects exactly one depth bit; the caller handles zero, which means no depth test.
GLenum depth_function_of(RenderState depth_bits) {
  switch (depth_bits) {
    case DEPTH_ALWAYS:
      return GL_ALWAYS;
    case DEPTH_LESS:
      return GL_LESS;
    case DEPTH_LEQUAL:
      return GL_LEQUAL;
    default:
      FATAL("render state %u: more than one depth bit", depth_bits);
  }
}

struct BlendSetting {
  RenderState mode;
  GLenum source;
  GLenum destination;
  GLenum equation;
};

// GL ignores the blend factors for GL_MIN and GL_MAX. Giving those modes the factors of BLEND_ADD
// lets a switch among the three keep the blend function.
const BlendSetting blend_settings[] = {
    {BLEND_ADD, GL_ONE, GL_ONE, GL_FUNC_ADD},
    {BLEND_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
    {BLEND_MIN, GL_ONE, GL_ONE, GL_MIN},
    {BLEND_MAX, GL_ONE, GL_ONE, GL_MAX},
    {BLEND_PREMULTIPLIED, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
    {BLEND_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_FUNC_ADD},
    {BLEND_MULTIPLY, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
    {BLEND_DARKEN, GL_ZERO, GL_SRC_ALPHA, GL_FUNC_ADD},
};

// The bits have to equal one table entry exactly, so two modes combined match nothing and stop the
// program.
const BlendSetting& blend_setting_of(RenderState blend_bits) {
  for (const BlendSetting& setting : blend_settings) {
    if (setting.mode == blend_bits) return setting;
  }
  FATAL("v pozadovanem stavu je kombinace vice BLEND_* konstant!");
}

bool shares_one_one_function(RenderState mode) {
  return mode == BLEND_ADD || mode == BLEND_MIN || mode == BLEND_MAX;
}

// Issues only the blend function and equation that differ from what the cached mode left in GL.
void apply_blend_mode(RenderState mode) {
  const BlendSetting& setting = blend_setting_of(mode);
  RenderState cached = gfx_state.blend_mode;
  // From BLEND_MIN to BLEND_ADD the function stays and only the equation is changed.
  if (!(shares_one_one_function(mode) && shares_one_one_function(cached))) {
    gl.BlendFunc(setting.source, setting.destination);
  }
  if (setting.equation != GL_FUNC_ADD) {
    // BLEND_MIN and BLEND_MAX leave their own equation in GL, so every switch from them to an
    // additive mode has to restore GL_FUNC_ADD.
    gl.BlendEquation(setting.equation);
  } else if (cached == BLEND_MIN || cached == BLEND_MAX || cached == BLEND_MULTIPLY ||
             (mode == BLEND_MULTIPLY && cached == BLEND_ALPHA)) {
    gl.BlendEquation(GL_FUNC_ADD);
  }
  gfx_state.blend_mode = mode;
}

void set_capability(GLenum capability, bool on) {
  if (on) {
    gl.Enable(capability);
  } else {
    gl.Disable(capability);
  }
}

}  // namespace

void gfx_set_render_state(RenderState state) {
  RenderState cached = gfx_state.render_state;
  if (state == cached) return;

  // The exclusive or leaves the bits that change, so the depth mask is touched only when the write
  // bit flips.
  if ((state ^ cached) & DEPTH_WRITE) gl.DepthMask((state & DEPTH_WRITE) ? GL_TRUE : GL_FALSE);

  RenderState depth = state & RENDER_STATE_DEPTH_MASK;
  RenderState cached_depth = cached & RENDER_STATE_DEPTH_MASK;
  if (depth != cached_depth) {
    if (depth == 0) {
      gl.Disable(GL_DEPTH_TEST);
    } else {
      // Looked up before GL is touched, so a bad combination stops the program first.
      GLenum function = depth_function_of(depth);
      if (cached_depth == 0) gl.Enable(GL_DEPTH_TEST);
      // depth_function keeps the last function even while the test is off. Going from DEPTH_LESS
      // to no test and back therefore only disables and enables the test.
      if (depth != gfx_state.depth_function) {
        gl.DepthFunc(function);
        gfx_state.depth_function = depth;
      }
    }
  }

  if ((state ^ cached) & CULL_BACK) set_capability(GL_CULL_FACE, state & CULL_BACK);

  RenderState blend = state & RENDER_STATE_BLEND_MASK;
  RenderState cached_blend = cached & RENDER_STATE_BLEND_MASK;
  if (blend != cached_blend) {
    if (blend == 0) {
      gl.Disable(GL_BLEND);
    } else {
      blend_setting_of(blend);  // refuses a combination before GL is touched
      if (cached_blend == 0) gl.Enable(GL_BLEND);
      // blend_mode likewise outlives disabled blending, so returning to the same mode only needs
      // the enable above.
      if (blend != gfx_state.blend_mode) apply_blend_mode(blend);
    }
  }

  gfx_state.render_state = state;
}

void gfx_clear(GLbitfield mask) {
  RenderState cached = gfx_state.render_state;
  if (cached != DEPTH_WRITE) {
    // glClear obeys the depth mask: with writing off, the depth buffer would keep its old
    // contents.
    if (!(cached & DEPTH_WRITE)) gl.DepthMask(GL_TRUE);
    if (cached & RENDER_STATE_DEPTH_MASK) gl.Disable(GL_DEPTH_TEST);
    if (cached & CULL_BACK) gl.Disable(GL_CULL_FACE);
    if (cached & RENDER_STATE_BLEND_MASK) gl.Disable(GL_BLEND);
    // The state is left at plain depth writing, not put back, so a draw after a clear has to set
    // its render state again. The cached depth function and blend mode remain true, as neither was
    // touched.
    gfx_state.render_state = DEPTH_WRITE;
  }
  gl.Clear(mask);
}

void gfx_make_opaque() {
  GLfloat clear[4] = {};
  gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  // glClear is limited by the scissor rectangle, so the test is switched off for the whole
  // framebuffer to be covered.
  const GLboolean scissor = gl.IsEnabled(GL_SCISSOR_TEST);
  if (scissor) gl.Disable(GL_SCISSOR_TEST);
  // With only alpha writable, the clear sets alpha to 1 and leaves the colours as they are.
  // Afterwards all four channels are made writable, whatever the mask was before.
  gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.ClearColor(clear[0], clear[1], clear[2], clear[3]);
  if (scissor) gl.Enable(GL_SCISSOR_TEST);
}

// Falls back to 1 while no positive scale has been set.
float gfx_content_scale() { return gfx_state.content_scale > 0 ? gfx_state.content_scale : 1.0f; }

void gfx_set_viewport(int width, int height, float scale) {
  gfx_state.view_width = width;
  gfx_state.view_height = height;
  gfx_state.content_scale = scale;
  float extent_x;
  float extent_y;
  if (const RenderTarget* target = gfx_state.current_render_target) {
    gl.Viewport(0, 0, width, height);
    // Inside a render target one unit of the projection is one pixel of the target; the scale
    // applies only on screen.
    extent_x = static_cast<float>(target->width);
    extent_y = static_cast<float>(target->height);
  } else {
    // The drawable's full size: what leaving a render target restores too.
    gl.Viewport(0, 0, width, height);
    // Drawing on screen is measured in points: 2048 pixels at scale 2 span 1024 units.
    extent_x = static_cast<float>(width) / scale;
    extent_y = static_cast<float>(height) / scale;
  }
  gfx_screen_projection(extent_x, extent_y, gfx_state.projection);
  // The view-projection and the frustum are derived from the projection, so they are computed
  // again here. A caller with its own camera has to set it after this call.
  gfx_set_camera(gfx_identity_matrix());
}

// Maps (0, 0) to the top left and (width, height) to the bottom right of clip space, with y
// pointing down. At width 800, x = 400 gives 2 / 800 * 400 - 1 = 0.
void gfx_screen_projection(float width, float height, float out[16]) {
  std::memset(out, 0, 16 * sizeof(float));
  out[0] = 2.0f / width;
  out[5] = -2.0f / height;
  out[10] = -1.0f;
  out[12] = -1.0f;
  out[13] = 1.0f;
  out[15] = 1.0f;
}

GLuint gfx_create_texture(int width, int height, const void* rgba, GLenum format) {
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  // The new texture stays bound to unit 0 on return, in place of the one bound before.
  gfx_bind_texture(texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A null rgba reserves the storage and leaves its contents undefined, as a texture to be drawn
  // into needs.
  gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                rgba);
  return texture;
}

void gfx_delete_texture(GLuint texture) {
  // GL may hand out a deleted name again. If the cache still held it, binding the new texture
  // would be skipped as already done.
  if (gfx_state.bound_textures[0] == texture) {
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gfx_state.bound_textures[0] = 0;
  }
  for (int unit = 1; unit <= 2; ++unit) {
    if (gfx_state.bound_textures[unit] != texture) continue;
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gfx_state.bound_textures[unit] = 0;
  }
  gl.DeleteTextures(1, &texture);
}

void gfx_bind_texture(GLuint texture) {
  if (gfx_state.bound_textures[0] == texture) return;
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gfx_state.bound_textures[0] = texture;
}

void gfx_bind_texture_unit(int unit, GLuint texture) {
  if (unit == 0) {
    gfx_bind_texture(texture);
    return;
  }
  // The cache covers units 0 to 2; any other number stops the program.
  if (unit < 1 || unit > 2) FATAL("texture unit %d has no binding cache", unit);
  if (gfx_state.bound_textures[unit] == texture) return;
  gl.ActiveTexture(GL_TEXTURE0 + unit);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  // Unit 0 becomes active again, as gfx_bind_texture expects.
  gl.ActiveTexture(GL_TEXTURE0);
  gfx_state.bound_textures[unit] = texture;
}

void gfx_bind_vertex_array(GLuint vertex_array) {
  if (gfx_state.bound_vertex_array == vertex_array) return;
  gl.BindVertexArray(vertex_array);
  gfx_state.bound_vertex_array = vertex_array;
  // The element binding is part of the vertex array: the new one's is not what the cache holds.
  gfx_state.bound_element_buffer = GFX_UNKNOWN_BINDING;
}

void gfx_bind_array_buffer(GLuint buffer) {
  // This binding is not part of the vertex array, so it remains valid when gfx_bind_vertex_array
  // switches.
  if (gfx_state.bound_array_buffer == buffer) return;
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  gfx_state.bound_array_buffer = buffer;
}

void gfx_bind_element_buffer(GLuint buffer) {
  // The binding is stored in the bound vertex array, so that has to be bound first. After a switch
  // the cache holds GFX_UNKNOWN_BINDING, so the next real buffer reaches GL.
  if (gfx_state.bound_element_buffer == buffer) return;
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
  gfx_state.bound_element_buffer = buffer;
}
