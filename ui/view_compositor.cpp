#include "ui/view_compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "platform/gl/gl_context.h"
#include "ui/gl_view.h"
#include "ui/ui_gl_program.h"
#include "ui/view_content.h"

namespace {

// Frames a texture may go unused (a hidden view) before it is dropped.
constexpr uint64_t kUnusedFramesKept = 120;

}  // namespace

struct ViewCompositor::Entry {
  std::weak_ptr<View> view;
  GLuint texture = 0;
  int width = 0, height = 0;
  Rect rect;
  uint64_t last_used = 0;
  bool empty = true;
  // What the texture shows.
  uint64_t version = 0;
  Size size;
  float scale = 0;
  Color background;
  Color tint;
  float stroke_end = 0;
  float glow = 0;
  ViewLayer layer;
  // The rounded shape for clipping subviews, and what it was made for.
  GLuint mask_texture = 0;
  Size mask_size;
  float mask_scale = 0;
  float mask_radius = 0;
  unsigned mask_corners = 0;
};

struct ViewCompositor::Frame {
  Size size;
  float scale;
  bool draw_gl_views;
  // The viewport the picture fills: clip rectangles are in its pixels, which a window that
  // stretches the picture makes wider or taller than `scale` says.
  GLint viewport[4] = {};
  bool stencil_cleared = false;
  bool stencil_enabled = false;
  int group_depth = 0;  // faded groups drawn into layers around this point
  Mat4 projection = mat4_identity();
};

namespace {

Mat4 mat_from_affine(const AffineTransform& t) {
  Mat4 m = mat4_identity();
  m.m[0] = t.a;
  m.m[1] = t.b;
  m.m[4] = t.c;
  m.m[5] = t.d;
  m.m[12] = t.tx;
  m.m[13] = t.ty;
  return m;
}

// The point's place in window points through the matrix, after the perspective divide.
Point mat_apply(const Mat4& mat, float x, float y) {
  const float* m = mat.m;
  float px = m[0] * x + m[4] * y + m[12];
  float py = m[1] * x + m[5] * y + m[13];
  float w = m[3] * x + m[7] * y + m[15];
  if (std::fabs(w) < 1e-6f) w = 1e-6f;
  return {px / w, py / w};
}

// The rectangle for a texture whose rows run bottom-up (a render target's): drawn upside down.
Rect bottom_up(const Rect& rect) {
  return rect_make(rect.minX(), rect.maxY(), rect.size.width, -rect.size.height);
}

Color premultiplied(const Color& c, float alpha) {
  float a = c.a * alpha;
  return {c.r * a, c.g * a, c.b * a, a};
}

}  // namespace

ViewCompositor::ViewCompositor() = default;

ViewCompositor::~ViewCompositor() {
  for (auto& [view, entry] : entries_) {
    if (entry->texture) gfx_delete_texture(entry->texture);
    if (entry->mask_texture) gfx_delete_texture(entry->mask_texture);
  }
}

void ViewCompositor::draw(View& root, Size size, float scale, bool drawGLViews) {
  ++frame_number_;
  Frame frame{size, scale, drawGLViews};
  gl.GetIntegerv(GL_VIEWPORT, frame.viewport);
  UiGlProgram& ui = ui_gl_program();
  ui_gl_use_program();
  // Window points to clip space, y downwards.
  Mat4 projection = mat4_identity();
  projection.m[0] = 2.0f / size.width;
  projection.m[5] = -2.0f / size.height;
  projection.m[12] = -1;
  projection.m[13] = 1;
  gl.UniformMatrix4fv(ui.projection, 1, GL_FALSE, projection.m);
  frame.projection = projection;

  ViewPresentation p = root.presentation();
  // The root's own placement does not count: its bounds are the picture.
  Mat4 place = mat_from_affine(AffineTransform::translation(-p.bounds.minX(), -p.bounds.minY()));
  drawView(root, place, 1.0f, Clip{}, frame);
  gl.Disable(GL_SCISSOR_TEST);
  if (frame.stencil_enabled) gl.Disable(GL_STENCIL_TEST);
  prune();
}

void ViewCompositor::drawView(View& view, const Mat4& to_window, float parent_alpha, const Clip& parent_clip,
                              Frame& frame) {
  if (view.isHidden()) return;
  ViewPresentation p = view.presentation();
  float alpha = parent_alpha * p.alpha;
  if (alpha <= 0.002f) return;
  bool group =
      p.alpha < 1 && std::ranges::any_of(view.subviews(), [](const auto& v) { return !v->isHidden(); });
  if (group) {
    drawGroup(view, p, to_window, alpha, parent_clip, frame);
  } else {
    drawTree(view, p, to_window, alpha, parent_clip, frame);
  }
}

void ViewCompositor::drawGroup(View& view, const ViewPresentation& p, const Mat4& to_window, float alpha,
                               const Clip& parent_clip, Frame& frame) {
  GLint outer = 0, viewport[4] = {};
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &outer);
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  RenderTarget& layer = groupLayer(frame.group_depth, viewport[2], viewport[3]);
  gl.BindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
  gl.Viewport(0, 0, viewport[2], viewport[3]);
  gl.Disable(GL_SCISSOR_TEST);
  gl.StencilMask(0xFF);
  gl.ClearColor(0, 0, 0, 0);
  gl.ClearStencil(0);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The subtree at full strength on its own picture, which then fades as one.
  Frame inner = frame;
  inner.stencil_cleared = true;
  ++inner.group_depth;
  Clip clip = parent_clip;
  clip.stencil = 0;
  drawTree(view, p, to_window, 1.0f, clip, inner);
  frame.stencil_enabled = inner.stencil_enabled;
  gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outer));
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  applyClip(parent_clip, frame);
  drawQuad(mat4_identity(), bottom_up(rect_make(0, 0, frame.size.width, frame.size.height)), layer.texture,
           Color::white(alpha, alpha));
}

RenderTarget& ViewCompositor::groupLayer(int depth, int width, int height) {
  if (group_layers_.size() <= static_cast<size_t>(depth)) group_layers_.resize(depth + 1);
  std::unique_ptr<RenderTarget>& layer = group_layers_[depth];
  if (!layer || layer->width != width || layer->height != height) {
    GLint framebuffer = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    RenderTarget* current = gfx_state.current_render_target;
    layer.reset();
    layer = std::make_unique<RenderTarget>(width, height, RENDER_TARGET_COLOR | RENDER_TARGET_STENCIL,
                                           gl_context_drawable(gfx_state.context));
    gfx_state.current_render_target = current;
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  }
  return *layer;
}

void ViewCompositor::drawTree(View& view, const ViewPresentation& p, const Mat4& to_window, float alpha,
                              const Clip& parent_clip, Frame& frame) {
  auto* gl_view = dynamic_cast<GLView*>(&view);
  if (gl_view) {
    const bool fresh = frame.draw_gl_views || gl_view->needsDisplay();
    // An off-screen picture of the tree wants the view's own frame.
    const bool covers =
        !frame.draw_gl_views && coversFramebuffer(*gl_view, p, to_window, alpha, parent_clip, frame);
    const bool into_screen = gl_view->prepareForPicture(covers, frame.draw_gl_views);
    if (into_screen) gl_view->displayIntoScreen();
    if (fresh || into_screen) {
      frame.stencil_enabled = false;
      // Drawn into the screen, the stencil holds what the delegate left in it.
      if (into_screen) frame.stencil_cleared = false;
      // The delegate may have changed anything the cache records, even the UI program's uniforms.
      UiGlProgram& ui = ui_gl_program();
      ui_gl_use_program();
      gl.UniformMatrix4fv(ui.projection, 1, GL_FALSE, frame.projection.m);
      gl.Uniform1f(ui.alpha_cut, 0);
    }
  }

  Entry* content = contentFor(view, p, frame);
  if (content && !content->empty) {
    applyClip(parent_clip, frame);
    Rect rect = content->rect;
    rect.origin = rect.origin + p.bounds.origin;
    drawQuad(to_window, rect, content->texture, Color::white(alpha, alpha));
  } else if (p.backgroundColor.a > 0) {
    applyClip(parent_clip, frame);
    drawQuad(to_window, p.bounds, ui_gl_program().white_texture, premultiplied(p.backgroundColor, alpha));
  }
  if (gl_view && gl_view->texture()) {
    applyClip(parent_clip, frame);
    drawQuad(to_window, bottom_up(p.bounds), gl_view->texture(), Color::white(alpha, alpha));
  }

  if (view.subviews().empty()) return;
  Clip clip = parent_clip;
  if (view.clipsToBounds()) {
    const Rect& b = p.bounds;
    Point corners[4] = {mat_apply(to_window, b.minX(), b.minY()), mat_apply(to_window, b.maxX(), b.minY()),
                        mat_apply(to_window, b.minX(), b.maxY()), mat_apply(to_window, b.maxX(), b.maxY())};
    Clip own{true, corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& c : corners) {
      own.x0 = std::min(own.x0, c.x);
      own.y0 = std::min(own.y0, c.y);
      own.x1 = std::max(own.x1, c.x);
      own.y1 = std::max(own.y1, c.y);
    }
    if (clip.active) {
      own.x0 = std::max(own.x0, clip.x0);
      own.y0 = std::max(own.y0, clip.y0);
      own.x1 = std::min(own.x1, clip.x1);
      own.y1 = std::min(own.y1, clip.y1);
    }
    if (own.x1 <= own.x0 || own.y1 <= own.y0) return;
    own.stencil = clip.stencil;
    clip = own;
  }
  bool rounded = view.clipsToBounds() && view.layer().cornerRadius > 0;
  if (rounded) {
    stencilRoundedClip(view, p, to_window, clip, GL_INCR, frame);
    ++clip.stencil;
  }
  // Copy: a subview's drawing may change the list.
  std::vector<std::shared_ptr<View>> subviews = view.subviews();
  for (const std::shared_ptr<View>& subview : subviews) {
    ViewPresentation sp = subview->presentation();
    // Into the superview: about the bounds' centre, turned, placed at the centre.
    Mat4 local =
        mat4_multiply(mat_from_affine(sp.transform),
                      mat_from_affine(AffineTransform::translation(-sp.bounds.midX(), -sp.bounds.midY())));
    if (sp.rotationX != 0 || sp.rotationY != 0 || sp.perspective != 0) {
      Mat4 depth = mat4_identity();
      depth.m[0] = std::cos(sp.rotationY);
      depth.m[2] = -std::sin(sp.rotationY);
      depth.m[8] = std::sin(sp.rotationY);
      depth.m[10] = std::cos(sp.rotationY);
      Mat4 pitch = mat4_identity();
      pitch.m[5] = std::cos(sp.rotationX);
      pitch.m[6] = std::sin(sp.rotationX);
      pitch.m[9] = -std::sin(sp.rotationX);
      pitch.m[10] = std::cos(sp.rotationX);
      depth = mat4_multiply(depth, pitch);
      Mat4 perspective = mat4_identity();
      perspective.m[11] = sp.perspective;
      depth = mat4_multiply(perspective, depth);
      // Flatten: depth only changes w, so the picture never meets the near and far planes.
      depth.m[2] = depth.m[6] = depth.m[10] = depth.m[14] = 0;
      local = mat4_multiply(depth, local);
    }
    local = mat4_multiply(mat_from_affine(AffineTransform::translation(sp.center.x, sp.center.y)), local);
    drawView(*subview, mat4_multiply(to_window, local), alpha, clip, frame);
  }
  if (rounded) stencilRoundedClip(view, p, to_window, clip, GL_DECR, frame);
}

bool ViewCompositor::coversFramebuffer(const GLView& view, const ViewPresentation& p, const Mat4& to_window,
                                       float alpha, const Clip& clip, const Frame& frame) const {
  if (alpha < 1 || frame.group_depth > 0 || clip.stencil > 0) return false;
  const GLint* v = frame.viewport;
  if (v[0] != 0 || v[1] != 0 || view.pixelWidth() != v[2] || view.pixelHeight() != v[3]) return false;
  // Its bounds must land on the picture's corners, upright and unclipped.
  constexpr float kSlack = 0.01f;
  const Rect& b = p.bounds;
  const Point corners[4] = {
      mat_apply(to_window, b.minX(), b.minY()), mat_apply(to_window, b.maxX(), b.minY()),
      mat_apply(to_window, b.minX(), b.maxY()), mat_apply(to_window, b.maxX(), b.maxY())};
  const Point wanted[4] = {
      {0, 0}, {frame.size.width, 0}, {0, frame.size.height}, {frame.size.width, frame.size.height}};
  for (int i = 0; i < 4; ++i) {
    if (std::fabs(corners[i].x - wanted[i].x) > kSlack || std::fabs(corners[i].y - wanted[i].y) > kSlack)
      return false;
  }
  return !clip.active || (clip.x0 <= kSlack && clip.y0 <= kSlack && clip.x1 >= frame.size.width - kSlack &&
                          clip.y1 >= frame.size.height - kSlack);
}

void ViewCompositor::stencilRoundedClip(View& view, const ViewPresentation& p, const Mat4& to_window,
                                        const Clip& clip, GLenum op, Frame& frame) {
  Entry* e = contentFor(view, p, frame);
  if (!e) return;
  const ViewLayer& layer = view.layer();
  if (!e->mask_texture || !(e->mask_size == p.bounds.size) || e->mask_scale != frame.scale ||
      e->mask_radius != layer.cornerRadius || e->mask_corners != layer.maskedCorners) {
    ViewContentRaster mask = view_clip_mask_rasterise(layer, p.bounds.size, frame.scale);
    if (!mask.surface) return;
    int w = cairo_image_surface_get_width(mask.surface), h = cairo_image_surface_get_height(mask.surface);
    if (e->mask_texture) gfx_delete_texture(e->mask_texture);
    e->mask_texture = ui_gl_upload_argb(0, cairo_image_surface_get_data(mask.surface), w, h,
                                        cairo_image_surface_get_stride(mask.surface), false);
    cairo_surface_destroy(mask.surface);
    e->mask_size = p.bounds.size;
    e->mask_scale = frame.scale;
    e->mask_radius = layer.cornerRadius;
    e->mask_corners = layer.maskedCorners;
  }
  if (!frame.stencil_cleared) {
    gl.Disable(GL_SCISSOR_TEST);
    gl.StencilMask(0xFF);
    gl.ClearStencil(0);
    gl.Clear(GL_STENCIL_BUFFER_BIT);
    frame.stencil_cleared = true;
  }
  // Going in (`clip` the outer clip), the shape is added where the outer clips allow; coming out
  // (`clip` the inner one), it is taken away again.
  applyClip(clip, frame, op);
  UiGlProgram& ui = ui_gl_program();
  gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  ui_gl_use_program();
  gl.Uniform1f(ui.alpha_cut, 0.5f);
  drawQuad(to_window, p.bounds, e->mask_texture, Color::white(1, 1));
  gl.Uniform1f(ui.alpha_cut, 0);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  --stats_.quads;
}

ViewCompositor::Entry* ViewCompositor::contentFor(View& view, const ViewPresentation& p, Frame& frame) {
  if (!view.drawsContent() && !view.layer().decorates()) return nullptr;
  std::unique_ptr<Entry>& slot = entries_[&view];
  if (slot && slot->view.lock().get() != &view) {
    // Another view lived at this address before.
    if (slot->texture) gfx_delete_texture(slot->texture);
    if (slot->mask_texture) gfx_delete_texture(slot->mask_texture);
    slot.reset();
  }
  if (!slot) {
    slot = std::make_unique<Entry>();
    slot->view = view.weak_from_this();
    slot->version = view.contentVersion() + 1;  // differs: draw the first time
  }
  Entry& e = *slot;
  e.last_used = frame_number_;
  float stroke_end = view.presentationValue("strokeEnd", -1);
  float glow = view.presentationValue("glowIntensity", -1);
  bool same = e.version == view.contentVersion() && e.size == p.bounds.size && e.scale == frame.scale &&
              e.background == p.backgroundColor && e.tint == p.tintColor && e.stroke_end == stroke_end &&
              e.glow == glow && e.layer == view.layer();
  if (same) return &e;

  e.version = view.contentVersion();
  e.size = p.bounds.size;
  e.scale = frame.scale;
  e.background = p.backgroundColor;
  e.tint = p.tintColor;
  e.stroke_end = stroke_end;
  e.glow = glow;
  e.layer = view.layer();
  ViewContentRaster raster = view_content_rasterise(view, p, frame.scale);
  ++stats_.rasterisations;
  e.empty = raster.surface == nullptr;
  if (e.empty) return &e;
  int w = cairo_image_surface_get_width(raster.surface), h = cairo_image_surface_get_height(raster.surface);
  e.texture =
      ui_gl_upload_argb(e.texture, cairo_image_surface_get_data(raster.surface), w, h,
                        cairo_image_surface_get_stride(raster.surface), w == e.width && h == e.height);
  e.width = w;
  e.height = h;
  e.rect = raster.rect;
  cairo_surface_destroy(raster.surface);
  return &e;
}

void ViewCompositor::applyClip(const Clip& clip, Frame& frame, GLenum stencil_op) {
  bool stencil = clip.stencil > 0 || stencil_op != GL_KEEP;
  if (stencil != frame.stencil_enabled) {
    if (stencil) {
      gl.Enable(GL_STENCIL_TEST);
    } else {
      gl.Disable(GL_STENCIL_TEST);
    }
    frame.stencil_enabled = stencil;
  }
  if (stencil) {
    gl.StencilFunc(GL_EQUAL, clip.stencil, 0xFF);
    gl.StencilOp(GL_KEEP, GL_KEEP, stencil_op);
  }
  if (!clip.active) {
    gl.Disable(GL_SCISSOR_TEST);
    return;
  }
  gl.Enable(GL_SCISSOR_TEST);
  // Group layers share the viewport's size at their own origin, so its offset does not count.
  const GLint* v = frame.viewport;
  const float sx = static_cast<float>(v[2]) / frame.size.width,
              sy = static_cast<float>(v[3]) / frame.size.height;
  int x0 = static_cast<int>(std::floor(clip.x0 * sx)), x1 = static_cast<int>(std::ceil(clip.x1 * sx));
  // GL counts rows from the bottom.
  int y0 = v[3] - static_cast<int>(std::ceil(clip.y1 * sy));
  int y1 = v[3] - static_cast<int>(std::floor(clip.y0 * sy));
  gl.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void ViewCompositor::drawQuad(const Mat4& to_window, const Rect& rect, GLuint texture, const Color& color) {
  UiGlProgram& ui = ui_gl_program();
  ui_gl_use_program();
  gfx_set_render_state(BLEND_PREMULTIPLIED);
  gfx_bind_vertex_array(ui.vertex_array);
  gfx_bind_texture(texture);
  Mat4 place = mat4_identity();
  place.m[0] = rect.size.width;
  place.m[5] = rect.size.height;
  place.m[12] = rect.origin.x;
  place.m[13] = rect.origin.y;
  Mat4 model = mat4_multiply(to_window, place);
  gl.UniformMatrix4fv(ui.model, 1, GL_FALSE, model.m);
  gl.Uniform4f(ui.color, color.r, color.g, color.b, color.a);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++stats_.quads;
}

void ViewCompositor::prune() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = *it->second;
    if (e.view.expired() || frame_number_ - e.last_used > kUnusedFramesKept) {
      if (e.texture) gfx_delete_texture(e.texture);
      if (e.mask_texture) gfx_delete_texture(e.mask_texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}
