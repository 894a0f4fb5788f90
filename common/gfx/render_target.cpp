/*
 * Builds off-screen framebuffers and moves drawing between them and the screen. A target is
 * constructed, made current with bind, drawn into, and left through gfx_unbind_render_target,
 * which resolves multisampled colour and returns to the drawable the target was given. bind
 * records the target in gfx_state.current_render_target, a single slot, so targets do not nest:
 * binding a second one replaces the record of the first, and leaving goes to the drawable, not to
 * the earlier target.
 */
#include "common/gfx/render_target.h"

#include <cmath>

#include "common/gfx/gfx_state.h"
#include "platform/base/log.h"
#include "platform/gl/gl_context.h"

namespace {

// Shared by colour, depth and stencil storage: a framebuffer whose attachments differ in sample
// count is incomplete.
constexpr int SAMPLES = 4;

// The vertex array goes first because the element buffer binding belongs to it: clearing that
// binding earlier would strip the index buffer from whichever array was still bound. Going through
// the caches keeps their record true.
void unbind_vertex_state() {
  gfx_bind_vertex_array(0);
  gfx_bind_array_buffer(0);
  gfx_bind_element_buffer(0);
}

GLuint create_renderbuffer(GLenum format, int width, int height, bool multisampled) {
  GLuint renderbuffer = 0;
  gl.GenRenderbuffers(1, &renderbuffer);
  gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  if (multisampled) {
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, SAMPLES, format, width, height);
  } else {
    gl.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  }
  return renderbuffer;
}

void attach_depth_and_stencil(const RenderTarget& target) {
  if (target.depth_renderbuffer) {
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                               target.depth_renderbuffer);
  }
  if (target.stencil_renderbuffer) {
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               target.stencil_renderbuffer);
  }
}

// The screen viewport is computed in whole points: it needs the content scale of a set viewport.
void require_screen_viewport() {
  if (gfx_state.content_scale <= 0) FATAL("render target made before the first viewport");
}

// The screen viewport after leaving a target: whole points of the view, in pixels (a view drawn at
// a fractional scale, its screen's pixels, has no whole points: all of them).
void set_screen_viewport() {
  float scale = gfx_state.content_scale;
  if (scale != std::trunc(scale)) {
    gl.Viewport(0, 0, gfx_state.view_width, gfx_state.view_height);
    return;
  }
  // Rounds down to a multiple of the scale: 1125 pixels at scale 2 are 562.5 points, cut to 562,
  // so the viewport is 1124 pixels wide.
  int width = static_cast<int>(scale * std::trunc(static_cast<float>(gfx_state.view_width) / scale));
  int height = static_cast<int>(scale * std::trunc(static_cast<float>(gfx_state.view_height) / scale));
  gl.Viewport(0, 0, width, height);
}

}  // namespace

RenderTarget::RenderTarget(int width, int height, int flags, std::shared_ptr<GlDrawable> view)
    : width(width),
      height(height),
      flags(flags),
      view(std::move(view)),
      multisample_framebuffer(0),
      framebuffer(0),
      texture(0),
      color_renderbuffer(0),
      depth_renderbuffer(0),
      stencil_renderbuffer(0) {
  // With a target current, the viewport restored at the end is that target's size, so the content
  // scale is not needed.
  if (!gfx_state.current_render_target) require_screen_viewport();
  bool multisampled = flags & RENDER_TARGET_MULTISAMPLE;
  const bool opaque = flags & RENDER_TARGET_OPAQUE;

  texture = gfx_create_texture(width, height, nullptr, opaque ? GL_RGB : GL_RGBA);
  // Takes the new texture off unit 0, where its creation left it bound.
  gfx_bind_texture(0);

  if (multisampled)
    color_renderbuffer = create_renderbuffer(opaque ? GL_RGB8 : GL_RGBA8, width, height, true);
  bool depth = flags & RENDER_TARGET_DEPTH;
  bool stencil = flags & RENDER_TARGET_STENCIL;
  if (depth && stencil) {
    depth_renderbuffer = create_renderbuffer(GL_DEPTH24_STENCIL8, width, height, multisampled);
    // One packed buffer under both names lets attach_depth_and_stencil fill both attachment points
    // without a special case. The destructor relies on the equality to delete it once.
    stencil_renderbuffer = depth_renderbuffer;
  } else if (depth) {
    depth_renderbuffer = create_renderbuffer(GL_DEPTH_COMPONENT24, width, height, multisampled);
  } else if (stencil) {
    stencil_renderbuffer = create_renderbuffer(GL_STENCIL_INDEX8, width, height, multisampled);
  }

  // Drawing goes to the multisampled framebuffer, so depth and stencil attach there; the second
  // framebuffer holds just the texture and serves as the resolve's destination.
  if (multisampled) {
    gl.GenFramebuffers(1, &multisample_framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, multisample_framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_renderbuffer);
    attach_depth_and_stencil(*this);
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  } else {
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    attach_depth_and_stencil(*this);
  }
  // Both branches end with `framebuffer` bound, so the texture lands there and not on the
  // multisampled one.
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

  unbind_vertex_state();
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // The parameter of the same name was moved from in the initialiser list, so the member must be
  // used here.
  gl_drawable_bind(*this->view);
  if (const RenderTarget* current = gfx_state.current_render_target) {
    gl.Viewport(0, 0, current->width, current->height);
  } else {
    set_screen_viewport();
  }
}

RenderTarget::~RenderTarget() {
  // Never leave the state pointing at freed memory.
  if (gfx_state.current_render_target == this) gfx_state.current_render_target = nullptr;
  if (flags & RENDER_TARGET_MULTISAMPLE) {
    gl.DeleteFramebuffers(1, &multisample_framebuffer);
    gl.DeleteFramebuffers(1, &framebuffer);
    gl.DeleteRenderbuffers(1, &color_renderbuffer);
  } else {
    gl.DeleteFramebuffers(1, &framebuffer);
  }
  gfx_delete_texture(texture);
  // Testing depth first covers the packed case, where both fields hold one name; the second branch
  // runs for stencil alone.
  if (depth_renderbuffer) {
    gl.DeleteRenderbuffers(1, &depth_renderbuffer);
  } else if (stencil_renderbuffer) {
    gl.DeleteRenderbuffers(1, &stencil_renderbuffer);
  }
}

void RenderTarget::bind() {
  unbind_vertex_state();
  gl.BindFramebuffer(GL_FRAMEBUFFER,
                     (flags & RENDER_TARGET_MULTISAMPLE) ? multisample_framebuffer : framebuffer);
  gfx_state.current_render_target = this;
  gl.Viewport(0, 0, width, height);
}

void gfx_unbind_render_target() {
  RenderTarget* target = gfx_state.current_render_target;
  if (!target) FATAL("no render target is current");
  unbind_vertex_state();
  if (target->flags & RENDER_TARGET_MULTISAMPLE) {
    // The resolve reads from the multisampled framebuffer and writes to the one holding the
    // texture, so the two binding points must differ here. Until this has run, the texture lacks
    // what was drawn.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target->multisample_framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target->framebuffer);
    gl_resolve_multisample_framebuffer(target->width, target->height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target->framebuffer);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_drawable_bind(*target->view);
  gfx_state.current_render_target = nullptr;
  set_screen_viewport();
}

std::shared_ptr<GlDrawable> gfx_bound_drawable() {
  auto drawable = std::make_shared<GlDrawable>();
  GLint framebuffer = 0, viewport[4] = {};
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  drawable->framebuffer = static_cast<GLuint>(framebuffer);
  // Elements 2 and 3 of the viewport are its width and height; its origin is not kept.
  drawable->width = viewport[2];
  drawable->height = viewport[3];
  return drawable;
}
