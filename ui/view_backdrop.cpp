/*
 * Keeps a rendered copy of a list of pictures and decides on each request whether to reuse it.
 * use() compares the new list with the stored one and answers whether to copy, update part, make
 * anew or draw straight. After Make or Update the caller draws between begin() and finish();
 * copyInto() then transfers the result. begin() and copyInto() need the target that make()
 * creates.
 */
#include "ui/view_backdrop.h"

#include <algorithm>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "platform/gl/gl_context.h"

bool operator==(const BackdropPicture& a, const BackdropPicture& b) {
  // `reach` takes no part: a picture differing in that alone counts as unchanged.
  return a.view == b.view && a.raster == b.raster && a.background == b.background && a.alpha == b.alpha &&
         a.bounds == b.bounds && std::ranges::equal(a.placement.m, b.placement.m) &&
         a.clip_radius == b.clip_radius && a.clip_corners == b.clip_corners;
}

ViewBackdrop::ViewBackdrop() = default;
ViewBackdrop::~ViewBackdrop() = default;

namespace {

Rect rect_union_of(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  return rect_make(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}

}  // namespace

ViewBackdrop::Use ViewBackdrop::use(std::vector<BackdropPicture> pictures, int width, int height,
                                    bool on_layer, bool whole_frame, float update_limit) {
  const bool fits = target_ && target_->width == width && target_->height == height;
  if (update_limit > 0 && on_layer == on_layer_ && pictures != pictures_ &&
      pictures.size() == pictures_.size() &&
      std::ranges::equal(pictures, pictures_,
                         [](const auto& a, const auto& b) { return a.view == b.view; })) {
    std::optional<Rect> changed;
    for (size_t i = 0; i < pictures.size(); ++i) {
      if (pictures[i] == pictures_[i]) continue;
      // Both the old and the new place need redrawing. A 10 by 10 reach moved 5 to the right gives
      // 15 by 10, so 150 is held against update_limit.
      const Rect both = rect_union_of(pictures[i].reach, pictures_[i].reach);
      changed = changed ? rect_union_of(*changed, both) : both;
    }
    if (changed->size.width * changed->size.height <= update_limit) {
      pictures_ = std::move(pictures);
      changed_ = *changed;
      if (made_ && fits) return Use::Update;
      return make(width, height);
    }
  }
  if (pictures != pictures_ || on_layer != on_layer_) {
    pictures_ = std::move(pictures);
    on_layer_ = on_layer;
    made_ = false;
    // A changed list is drawn straight once; if the next call brings the same list, made_ is still
    // false and the target is made, and later calls copy it.
    if (!whole_frame) return Use::DrawStraight;
  }
  if (made_ && fits) return Use::Copy;
  return make(width, height);
}

ViewBackdrop::Use ViewBackdrop::make(int width, int height) {
  if (!target_ || target_->width != width || target_->height != height) {
    // Frees the old target before the new one is allocated, so the two never exist together.
    target_.reset();
    target_ = std::make_unique<RenderTarget>(width, height, RENDER_TARGET_COLOR | RENDER_TARGET_STENCIL,
                                             gl_context_drawable(gfx_state.context));
  }
  made_ = true;
  return Use::Make;
}

void ViewBackdrop::begin(const std::optional<std::array<int, 4>>& pixels) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, target_->framebuffer);
  gl.Viewport(0, 0, target_->width, target_->height);
  if (pixels) {
    const auto [x0, y0, x1, y1] = *pixels;
    gl.Enable(GL_SCISSOR_TEST);
    // The clear below obeys the scissor, so an update wipes only this rectangle. Crossed edges
    // give an empty one, as GL rejects negative sizes.
    gl.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  } else {
    gl.Disable(GL_SCISSOR_TEST);
  }
  // On a layer the empty parts stay transparent; otherwise they are opaque black.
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
  // Only the read side is bound here, so `framebuffer` must already be bound for drawing, as
  // finish() leaves it.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target_->framebuffer);
  gl.BlitFramebuffer(x0, y0, x1, y1, left + x0, bottom + y0, left + x1, bottom + y1, GL_COLOR_BUFFER_BIT,
                     GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
