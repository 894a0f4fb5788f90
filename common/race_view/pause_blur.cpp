#include "common/race_view/pause_blur.h"

#include <algorithm>
#include <memory>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/gfx/vertex_layout.h"
#include "common/mesh/gl_objects.h"
#include "common/mesh/shadow_volume.h"
#include "common/race/race_state.h"
#include "common/race_view/texture_quad.h"
#include "common/utils/device.h"
#include "platform/gl/gl_context.h"

namespace {

constexpr float kFadePerClock = 2.0f;  // the blend takes half a second of the effect clock

struct PauseBlur {
  float capture_time = -1;
  std::unique_ptr<RenderTarget> capture;
  std::unique_ptr<RenderTarget> blurred;
  // The unit square: 2-D positions for the device's blur and the blend; the sharp picture's quad.
  GLuint quad_buffer = 0, quad_array_blur = 0, quad_array_lerp = 0;
  TextureQuad sharp;
  float lerp = 0;
};

PauseBlur blur;

bool oldest_device() { return isIPadEarly || isPhoneEarly; }

// The blur this device draws with; the other one is never built, as every program built holds the
// driver's memory for good.
ShaderProgramId blur_program() { return oldest_device() ? SHADER_BLUR_35 : SHADER_BLUR_63; }

void make_quads() {
  if (blur.quad_buffer) return;
  const float square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  blur.quad_buffer = gfx_create_vertex_buffer(square, sizeof square);
  const GLuint quads = gfx_state.quad_index_buffer;
  blur.quad_array_blur = gfx_create_vertex_array(blur_program(), blur.quad_buffer, quads, &vertex_layouts[5]);
  blur.quad_array_lerp =
      gfx_create_vertex_array(SHADER_BLUR_LERP, blur.quad_buffer, quads, &vertex_layouts[5]);
}

void free_quads() {
  for (GLuint* array : {&blur.quad_array_blur, &blur.quad_array_lerp}) gfx_delete_vertex_array(array);
  gfx_delete_buffer(&blur.quad_buffer);
  texture_quad_free(blur.sharp);
}

void draw_quad(GLuint vertex_array) {
  gfx_bind_vertex_array(vertex_array);
  gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}

// The unit square onto the whole target: x' = 2x - 1, y' = 2y - 1, z negated.
constexpr float kSquareProjection[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};

void use_with_projection(ShaderProgramId id, const float projection[16]) {
  gfx_use_program(id);
  gl.UniformMatrix4fv(shader_programs[id].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                      projection);
  gfx_set_model_matrix(gfx_identity_matrix());
}

void clear_colour() {
  gl.ClearColor(0, 0, 0, 1);
  gfx_clear(GL_COLOR_BUFFER_BIT);
}

// One pass of the separable blur from the texture into the bound target.
void blur_pass(ShaderProgramId program, GLuint array, GLuint texture, float dx, float dy) {
  clear_colour();
  use_with_projection(program, kSquareProjection);
  gfx_bind_texture(texture);
  gl.Uniform2f(shader_programs[program].uniform_locations[UNIFORM_INV_PIXELOFFSET], dx, dy);
  gfx_set_render_state(0);
  draw_quad(array);
}

}  // namespace

void pause_blur_request() {
  if (!blur.capture) blur.capture_time = race_state.frame_clock;
}

void pause_blur_cancel() {
  blur.capture_time = -1;
  blur.lerp = 0;
  blur.capture.reset();
  blur.blurred.reset();
  free_quads();
}

bool pause_blur_begin(int view_width, int view_height) {
  if (blur.capture_time < 0 || blur.capture) return false;
  // The scene is drawn into the race's own drawable, as its frames are (the driver's shader variants
  // the capture builds are then the ones those frames use, and no second set of buffers is held),
  // and copied into the capture's texture at the end.
  GLint viewport[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  blur.capture =
      std::make_unique<RenderTarget>(view_width, view_height, RENDER_TARGET_COLOR, gfx_bound_drawable());
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  blur.capture_time = race_state.frame_clock;
  gl.ClearStencil(kShadowStencilClear);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return true;
}

void pause_blur_end(int view_width, int view_height) {
  if (blur.capture_time < 0 || !blur.capture || blur.blurred) return;
  GLint drawn = 0;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &drawn);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blur.capture->framebuffer);
  gl_resolve_multisample_framebuffer(view_width, view_height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawn));
  make_quads();
  const int half_width = std::max(view_width / 2, 1), half_height = std::max(view_height / 2, 1);
  auto drawable = gfx_bound_drawable();
  RenderTarget temporary(half_width, half_height, RENDER_TARGET_COLOR, drawable);
  blur.blurred = std::make_unique<RenderTarget>(half_width, half_height, RENDER_TARGET_COLOR, drawable);
  const ShaderProgramId program = blur_program();
  const GLuint array = blur.quad_array_blur;
  gfx_set_camera(gfx_identity_matrix());

  temporary.bind();
  blur_pass(program, array, blur.capture->texture, 1.0f / static_cast<float>(blur.blurred->width), 0);
  gfx_unbind_render_target();
  blur.blurred->bind();
  blur_pass(program, array, temporary.texture, 0, 1.0f / static_cast<float>(temporary.height));
  gfx_unbind_render_target();

  gl.ClearColor(0, 0, 0, 1);
  gl.ClearStencil(0);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  texture_quad_draw(blur.sharp, blur.capture->texture);
}

void pause_blur_draw() {
  if (!blur.capture || !blur.blurred) return;
  make_quads();
  use_with_projection(SHADER_BLUR_LERP, kSquareProjection);
  gfx_bind_texture_unit(0, blur.capture->texture);
  gfx_bind_texture_unit(1, blur.blurred->texture);
  blur.lerp = std::clamp((race_state.frame_clock - blur.capture_time) * kFadePerClock, 0.0f, 1.0f);
  gl.Uniform1f(shader_programs[SHADER_BLUR_LERP].uniform_locations[UNIFORM_LERP], blur.lerp);
  gfx_set_render_state(0);
  draw_quad(blur.quad_array_lerp);
}

bool pause_blur_fading() {
  if (blur.capture_time < 0) return false;
  return !blur.capture || !blur.blurred || blur.lerp < 1.0f;
}

bool pause_blur_active() { return blur.capture_time >= 0; }
bool pause_blur_has_targets() { return blur.capture || blur.blurred; }
float pause_blur_lerp() { return blur.lerp; }
const RenderTarget* pause_blur_blurred_target() { return blur.blurred.get(); }
