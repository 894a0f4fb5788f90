#include "ui/view_backdrop.h"

#include <algorithm>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "platform/gl/gl_context.h"

bool operator==(const BackdropPicture& a, const BackdropPicture& b) {
  return a.view == b.view && a.raster == b.raster && a.background == b.background && a.alpha == b.alpha &&
         a.bounds == b.bounds && std::ranges::equal(a.placement.m, b.placement.m) &&
         a.clip_radius == b.clip_radius && a.clip_corners == b.clip_corners;
}

ViewBackdrop::ViewBackdrop() = default;
ViewBackdrop::~ViewBackdrop() = default;

ViewBackdrop::Use ViewBackdrop::use(std::vector<BackdropPicture> pictures, int width, int height,
                                    bool on_layer, bool whole_frame) {
  if (pictures != pictures_ || on_layer != on_layer_) {
    pictures_ = std::move(pictures);
    on_layer_ = on_layer;
    made_ = false;
    if (!whole_frame) return Use::DrawStraight;
  }
  if (made_ && target_ && target_->width == width && target_->height == height) return Use::Copy;
  if (!target_ || target_->width != width || target_->height != height) {
    target_.reset();
    target_ = std::make_unique<RenderTarget>(width, height, RENDER_TARGET_COLOR | RENDER_TARGET_STENCIL,
                                             gl_context_drawable(gfx_state.context));
  }
  made_ = true;
  return Use::Make;
}

void ViewBackdrop::begin() {
  gl.BindFramebuffer(GL_FRAMEBUFFER, target_->framebuffer);
  gl.Viewport(0, 0, target_->width, target_->height);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ClearColor(0, 0, 0, on_layer_ ? 0 : 1);
  gl.Clear(GL_COLOR_BUFFER_BIT);
}

void ViewBackdrop::finish(GLuint framebuffer, const GLint viewport[4]) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ViewBackdrop::copyInto(GLuint framebuffer, int x0, int y0, int x1, int y1, int left, int bottom) const {
  // The scissor would also cut a copy, and keep the rasteriser from copying rows as they lie.
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target_->framebuffer);
  gl.BlitFramebuffer(x0, y0, x1, y1, left + x0, bottom + y0, left + x1, bottom + y1, GL_COLOR_BUFFER_BIT,
                     GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
