#include "ui/view_compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "platform/gl/gl_context.h"
#include "ui/gl_view.h"
#include "ui/picture_parts.h"
#include "ui/ui_gl_program.h"
#include "ui/view_backdrop.h"
#include "ui/view_content.h"
#include "ui/view_placement.h"

namespace {

// Frames a texture may go unused (a hidden view) before it is dropped.
constexpr uint64_t kUnusedFramesKept = 120;
// Pictures at least this many texels across and down are drawn without their clear cells of
// kPartsCell texels: a software rasteriser pays for every pixel a quad covers, clear or not.
constexpr int kPartsFrom = 128;
constexpr int kPartsCell = 32;
// How deep under a view its opaque subviews are looked for, and how many texels in from their edges
// (where a blended texel may mix in one beyond them) a picture under them is left out.
constexpr int kHidingDepth = 3;
constexpr float kHiddenMargin = 2;
// Faded groups' layers kept between frames beyond those a frame draws: each holds a frame's pixels.
constexpr size_t kGroupLayersKept = 4;
// The share of the frame a kept picture is drawn again over where views in it changed; beyond it, the
// picture is drawn straight (a screen moving in).
constexpr float kUpdateShare = 0.25f;
// Points beyond any picture: the reach of a view that does not clip.
constexpr float kFar = 1e9f;

}  // namespace

struct ViewCompositor::Entry {
  std::weak_ptr<View> view;
  GLuint texture = 0;
  int width = 0, height = 0;
  Rect rect;
  uint64_t last_used = 0;
  bool empty = true;
  bool opaque = false;   // every pixel of the texture
  bool nearest = false;  // the texture's filter: its texels land on pixels one for one
  // The parts of the texture that can show anything (see picture_parts.h); none: all of it.
  std::optional<std::vector<Rect>> parts;
  // What the texture shows.
  uint64_t version = 0;
  uint64_t raster = 0;  // the compositor's count of rasterisations when it was drawn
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

struct ViewCompositor::GroupLayer {
  std::weak_ptr<View> view;
  uint64_t last_used = 0;
  std::unique_ptr<RenderTarget> target;
  // What it holds at full strength within `reach`, for a group whose alpha alone changed since; none
  // when that cannot be told.
  std::optional<std::vector<BackdropPicture>> holds;
  Clip reach;
  Size size;
  float scale = 0;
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

// The rectangle for a texture whose rows run bottom-up (a render target's): drawn upside down.
Rect bottom_up(const Rect& rect) {
  return rect_make(rect.minX(), rect.maxY(), rect.size.width, -rect.size.height);
}

Color premultiplied(const Color& c, float alpha) {
  float a = c.a * alpha;
  return {c.r * a, c.g * a, c.b * a, a};
}

// Samples the bound texture's nearest texel, else a blend of the four around the point.
void set_nearest_filter(bool nearest) {
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// The root's own placement does not count: its bounds are the picture.
Mat4 root_placement(const View& root) {
  const Rect bounds = root.presentation().bounds;
  return mat4_from_affine(AffineTransform::translation(-bounds.minX(), -bounds.minY()));
}

bool upright(const Mat4& placement) {
  const float* m = placement.m;
  return m[1] == 0 && m[4] == 0 && m[3] == 0 && m[7] == 0 && m[15] == 1;
}

Rect rect_intersection(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  const float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return rect_make(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// What a clipping view lets its subviews show, in its own points: its rounded corners taken in.
Rect clipped_to(const View& view, const Rect& bounds) {
  const float r = std::min(view.layer().cornerRadius, std::min(bounds.size.width, bounds.size.height) / 2);
  return rect_make(bounds.minX() + r, bounds.minY() + r, bounds.size.width - 2 * r,
                   bounds.size.height - 2 * r);
}

bool holds_gl_view(const View& view) {
  if (dynamic_cast<const GLView*>(&view)) return true;
  return std::ranges::any_of(view.subviews(), [](const auto& subview) { return holds_gl_view(*subview); });
}

// Whether the surface's pixels are all opaque, but for its last column and row where `width` x
// `height` pixels end part way into them (the content's size times the scale rounded up): those
// show a part of the pixel, mixed with what lies under it.
bool every_pixel_opaque(cairo_surface_t* surface, float width, float height) {
  const int w = std::min(cairo_image_surface_get_width(surface), static_cast<int>(width));
  const int h = std::min(cairo_image_surface_get_height(surface), static_cast<int>(height));
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) != 0xFF) return false;
    }
  }
  return true;
}

}  // namespace

ViewCompositor::ViewCompositor() = default;

ViewCompositor::~ViewCompositor() {
  for (auto& [view, entry] : entries_) {
    if (entry->texture) gfx_delete_texture(entry->texture);
    if (entry->mask_texture) gfx_delete_texture(entry->mask_texture);
  }
}

void ViewCompositor::draw(View& root, Size size, float scale, bool drawGLViews,
                          const std::optional<Rect>& region) {
  ++frame_number_;
  copied_.clear();
  Frame frame{size, scale, drawGLViews};
  gl.GetIntegerv(GL_VIEWPORT, frame.viewport);
  UiGlProgram& ui = ui_gl_program();
  ui_gl_use_program();
  const Mat4 projection = ui_gl_points_projection(size);
  gl.UniformMatrix4fv(ui.projection, 1, GL_FALSE, projection.m);
  frame.projection = projection;
  current_projection_ = projection;

  const Mat4 place = root_placement(root);
  Clip clip;
  if (region) clip = regionClip(*region, size);
  if (!region || (clip.x1 > clip.x0 && clip.y1 > clip.y0)) drawView(root, place, 1.0f, clip, frame);
  gl.Disable(GL_SCISSOR_TEST);
  if (frame.stencil_enabled) gl.Disable(GL_STENCIL_TEST);
  prune();
}

void ViewCompositor::clear(View& root, Size size, float scale, const std::optional<Rect>& region) {
  gl.ClearColor(0, 0, 0, 1);
  if (!region) {
    gl.Disable(GL_SCISSOR_TEST);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return;
  }
  Frame frame{size, scale, false};
  gl.GetIntegerv(GL_VIEWPORT, frame.viewport);
  const Clip clip = regionClip(*region, size);
  // A software rasteriser fills a part-screen clear pixel by pixel, as dear as a quad.
  if (hides(root, root_placement(root), clip, frame)) return;
  scissorTo(clip, frame);
  gfx_clear(GL_COLOR_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
}

ViewCompositor::Clip ViewCompositor::regionClip(const Rect& region, Size size) {
  return Clip{true, std::max(region.minX(), 0.0f), std::max(region.minY(), 0.0f),
              std::min(region.maxX(), size.width), std::min(region.maxY(), size.height)};
}

void ViewCompositor::drawView(View& view, const Mat4& to_window, float parent_alpha, const Clip& parent_clip,
                              Frame& frame) {
  if (view.isHidden() || std::ranges::find(copied_, &view) != copied_.end()) return;
  ViewPresentation p = view.presentation();
  float alpha = parent_alpha * p.alpha;
  if (alpha <= 0.002f) return;
  // A fade of one picture alone is that picture drawn fainter: no layer needed.
  const bool group = p.alpha < 1 && pictures(view, p, frame, 2) > 1;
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
  // Only the part of the layer the subtree can reach is cleared and composited.
  Clip reach = parent_clip;
  Clip box{true, INFINITY, INFINITY, -INFINITY, -INFINITY, parent_clip.stencil};
  growBySubtree(view, p, to_window, frame, box);
  reach.active = true;
  reach.x0 = parent_clip.active ? std::max(parent_clip.x0, box.x0) : box.x0;
  reach.y0 = parent_clip.active ? std::max(parent_clip.y0, box.y0) : box.y0;
  reach.x1 = parent_clip.active ? std::min(parent_clip.x1, box.x1) : box.x1;
  reach.y1 = parent_clip.active ? std::min(parent_clip.y1, box.y1) : box.y1;
  if (reach.x1 <= reach.x0 || reach.y1 <= reach.y0) return;
  GroupLayer& group = groupLayer(view, viewport[2], viewport[3]);
  const RenderTarget& layer = *group.target;
  // A fade changes the group's alpha alone: the layer may hold its subtree already.
  std::vector<BackdropPicture> pictures;
  const bool known = subtreePictures(view, p, to_window, 1.0f, frame, pictures, true);
  const bool held = known && group.holds == pictures && group.reach.x0 == reach.x0 &&
                    group.reach.y0 == reach.y0 && group.reach.x1 == reach.x1 && group.reach.y1 == reach.y1 &&
                    group.size == frame.size && group.scale == frame.scale;
  if (!held) {
    group.holds = known ? std::optional(std::move(pictures)) : std::nullopt;
    group.reach = reach;
    group.size = frame.size;
    group.scale = frame.scale;
    gl.BindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
    gl.Viewport(0, 0, viewport[2], viewport[3]);
    gl.StencilMask(0xFF);
    gl.ClearColor(0, 0, 0, 0);
    gl.ClearStencil(0);
    Clip cleared = reach;
    cleared.stencil = 0;
    applyClip(cleared, frame);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The subtree at full strength on its own picture, which then fades as one.
    Frame inner = frame;
    inner.stencil_cleared = true;
    ++inner.group_depth;
    Clip clip = parent_clip;
    clip.stencil = 0;
    drawTree(view, p, to_window, 1.0f, clip, inner);
    frame.stencil_enabled = inner.stencil_enabled;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outer));
  gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  applyClip(reach, frame);
  drawQuad(mat4_identity(), bottom_up(rect_make(0, 0, frame.size.width, frame.size.height)), layer.texture,
           Color::white(alpha, alpha));
}

void ViewCompositor::growBySubtree(View& view, const ViewPresentation& p, const Mat4& to_window, Frame& frame,
                                   Clip& box) {
  if (view.isHidden() || p.alpha <= 0.002f) return;
  Rect drawn = p.bounds;
  const float outset = view.layer().outset();
  drawn = rect_make(drawn.minX() - outset, drawn.minY() - outset, drawn.size.width + 2 * outset,
                    drawn.size.height + 2 * outset);
  if (Entry* content = contentFor(view, p, frame); content && !content->empty) {
    const Rect& r = content->rect;
    const float x0 = std::min(drawn.minX(), p.bounds.minX() + r.minX());
    const float y0 = std::min(drawn.minY(), p.bounds.minY() + r.minY());
    const float x1 = std::max(drawn.maxX(), p.bounds.minX() + r.maxX());
    const float y1 = std::max(drawn.maxY(), p.bounds.minY() + r.maxY());
    drawn = rect_make(x0, y0, x1 - x0, y1 - y0);
  }
  const Rect reached = window_box_of(to_window, drawn);
  box.x0 = std::min(box.x0, reached.minX());
  box.y0 = std::min(box.y0, reached.minY());
  box.x1 = std::max(box.x1, reached.maxX());
  box.y1 = std::max(box.y1, reached.maxY());
  // A clipping view's subviews stay within its bounds, which the box already holds.
  if (view.clipsToBounds()) return;
  for (const std::shared_ptr<View>& subview : view.subviews()) {
    growBySubtree(*subview, subview->presentation(), subview_to_window(*subview, to_window), frame, box);
  }
}

int ViewCompositor::pictures(View& view, const ViewPresentation& p, Frame& frame, int enough) {
  if (view.isHidden() || p.alpha <= 0.002f) return 0;
  if (dynamic_cast<GLView*>(&view)) return enough;
  const Entry* content = contentFor(view, p, frame);
  int count = (content && !content->empty) || p.backgroundColor.a > 0 ? 1 : 0;
  for (const std::shared_ptr<View>& subview : view.subviews()) {
    if (count >= enough) break;
    count += pictures(*subview, subview->presentation(), frame, enough - count);
  }
  return count;
}

ViewCompositor::GroupLayer& ViewCompositor::groupLayer(View& view, int width, int height) {
  std::unique_ptr<GroupLayer>& slot = group_layers_[&view];
  // Another view lived at this address before.
  if (slot && slot->view.lock().get() != &view) slot.reset();
  if (!slot) {
    slot = std::make_unique<GroupLayer>();
    slot->view = view.weak_from_this();
    slot->last_used = frame_number_;
    // Each holds a frame's pixels: past a few, a new group takes the target of the one unused longest.
    if (group_layers_.size() > kGroupLayersKept) {
      auto oldest = group_layers_.end();
      for (auto it = group_layers_.begin(); it != group_layers_.end(); ++it) {
        const uint64_t used = it->second->last_used;
        if (used < frame_number_ && (oldest == group_layers_.end() || used < oldest->second->last_used))
          oldest = it;
      }
      if (oldest != group_layers_.end()) {
        slot->target = std::move(oldest->second->target);
        group_layers_.erase(oldest);
      }
    }
  }
  GroupLayer& group = *slot;
  group.last_used = frame_number_;
  std::unique_ptr<RenderTarget>& layer = group.target;
  if (!layer || layer->width != width || layer->height != height) {
    group.holds.reset();
    GLint framebuffer = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    RenderTarget* current = gfx_state.current_render_target;
    layer.reset();
    layer = std::make_unique<RenderTarget>(width, height, RENDER_TARGET_COLOR | RENDER_TARGET_STENCIL,
                                           gl_context_drawable(gfx_state.context));
    // Composited over the viewport it has the size of: texel for pixel (see drawContent).
    gfx_bind_texture(layer->texture);
    set_nearest_filter(true);
    gfx_state.current_render_target = current;
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  }
  return group;
}

bool ViewCompositor::subtreePictures(View& view, const ViewPresentation& p, const Mat4& to_window,
                                     float alpha, Frame& frame, std::vector<BackdropPicture>& pictures,
                                     bool rasterise) {
  if (view.isHidden() || alpha <= 0.002f) return true;
  if (dynamic_cast<GLView*>(&view)) return false;
  if (!rasterise && !contentCurrent(view, p, frame)) return false;
  const Entry* content = contentFor(view, p, frame);
  const bool clips = view.clipsToBounds();
  const size_t own = pictures.size();
  pictures.push_back({&view, content && !content->empty ? content->raster : 0, p.backgroundColor, alpha,
                      p.bounds, to_window, clips ? view.layer().cornerRadius : -1,
                      clips ? view.layer().maskedCorners : 0});
  for (const std::shared_ptr<View>& subview : view.subviews()) {
    const ViewPresentation sp = subview->presentation();
    if (!subtreePictures(*subview, sp, subview_to_window(*subview, to_window), sp.alpha, frame, pictures,
                         rasterise))
      return false;
  }
  // Measured once the subviews' contents are known current: nothing is rasterised ahead of its turn.
  Clip reach{true, INFINITY, INFINITY, -INFINITY, -INFINITY};
  growBySubtree(view, p, to_window, frame, reach);
  pictures[own].reach = rect_make(reach.x0, reach.y0, reach.x1 - reach.x0, reach.y1 - reach.y0);
  return true;
}

void ViewCompositor::drawTree(View& view, const ViewPresentation& p, const Mat4& to_window, float alpha,
                              const Clip& parent_clip, Frame& frame) {
  auto* gl_view = dynamic_cast<GLView*>(&view);
  bool still_scene = false;
  if (gl_view) {
    const bool fresh = frame.draw_gl_views || gl_view->needsDisplay();
    // An off-screen picture of the tree wants the view's own frame.
    const bool covers =
        !frame.draw_gl_views && coversFramebuffer(*gl_view, p, to_window, alpha, parent_clip, frame);
    const bool into_screen = gl_view->prepareForPicture(covers, frame.draw_gl_views);
    if (into_screen) gl_view->displayIntoScreen();
    still_scene = !fresh && !into_screen && gl_view->texture();
    // A scene drawing new frames has no use for the picture kept of it.
    if (!still_scene) scene_backdrops_.erase(gl_view);
    if (fresh || into_screen) {
      frame.stencil_enabled = false;
      // Drawn into the screen, the stencil holds what the delegate left in it.
      if (into_screen) frame.stencil_cleared = false;
      // The delegate may have changed anything the cache records, even the UI program's uniforms.
      UiGlProgram& ui = ui_gl_program();
      ui_gl_use_program();
      gl.UniformMatrix4fv(ui.projection, 1, GL_FALSE, frame.projection.m);
    }
  }

  // Copy: a subview's drawing may change the list.
  std::vector<std::shared_ptr<View>> subviews = view.subviews();
  std::vector<Mat4> placed;
  placed.reserve(subviews.size());
  for (const std::shared_ptr<View>& subview : subviews)
    placed.push_back(subview_to_window(*subview, to_window));
  // What lies under the last subview that hides all the view shows is not drawn. (Subviews of a
  // clipping view show less than the view itself may: its shadow, its rounded corners.)
  const std::optional<size_t> cover =
      view.clipsToBounds() ? std::nullopt : hidingSubview(subviews, placed, alpha, parent_clip, frame);
  // A still scene's frame, and the veils over all of it, may be copied from a picture kept of them.
  const bool scene_copied =
      still_scene && !cover && showStillScene(*gl_view, p, to_window, alpha, parent_clip, frame);
  if (!cover && !scene_copied) drawContent(view, p, to_window, alpha, parent_clip, frame);
  if (gl_view && gl_view->texture() && !scene_copied)
    drawGLFrame(*gl_view, p, to_window, alpha, parent_clip, frame);

  if (subviews.empty()) return;
  Clip clip = parent_clip;
  if (view.clipsToBounds()) {
    const Rect& b = p.bounds;
    Point corners[4] = {
        mat4_apply_point(to_window, b.minX(), b.minY()), mat4_apply_point(to_window, b.maxX(), b.minY()),
        mat4_apply_point(to_window, b.minX(), b.maxY()), mat4_apply_point(to_window, b.maxX(), b.maxY())};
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
  size_t first = 0;
  if (cover) {
    const std::optional<size_t> veil = fadingVeil(subviews, placed, *cover, frame);
    first = veil && drawUnderVeil(view, subviews, placed, *cover, *veil, clip, frame)
                ? *veil
                : drawBackdrop(view, subviews, placed, *cover, subviews.size(), clip, frame);
  }
  for (size_t i = first; i < subviews.size(); ++i) drawView(*subviews[i], placed[i], alpha, clip, frame);
  if (rounded) stencilRoundedClip(view, p, to_window, clip, GL_DECR, frame);
}

void ViewCompositor::drawContent(View& view, const ViewPresentation& p, const Mat4& to_window, float alpha,
                                 const Clip& clip, Frame& frame) {
  Entry* content = contentFor(view, p, frame);
  if (content && !content->empty) {
    applyClip(clip, frame);
    Rect rect = content->rect;
    rect.origin = rect.origin + p.bounds.origin;
    // Texel for texel the nearest texel is the blend's result, and a software rasteriser fetches it
    // for about two thirds of the cost.
    const bool nearest = texelForPixel(to_window, rect, content->width, content->height, frame);
    if (nearest != content->nearest) {
      gfx_bind_texture(content->texture);
      set_nearest_filter(nearest);
      content->nearest = nearest;
    }
    // Cut into parts only where their edges stay upright: parts meeting at a corner of another part
    // leave no gap between them then.
    const bool straight = upright(to_window);
    const std::vector<Rect>* parts = straight && content->parts ? &*content->parts : nullptr;
    if (parts && parts->empty()) return;
    // What opaque subviews cover at full strength is not filled twice: a large picture under a
    // picture (a card's shadow under its photo) leaves that part out.
    if (straight && alpha >= 1 && content->width >= kPartsFrom && content->height >= kPartsFrom) {
      if (const std::optional<Rect> hidden = hiddenBySubviews(view, p, frame)) {
        const float mx = kHiddenMargin / static_cast<float>(content->width),
                    my = kHiddenMargin / static_cast<float>(content->height);
        const Rect unit = rect_make((hidden->minX() - rect.minX()) / rect.size.width + mx,
                                    (hidden->minY() - rect.minY()) / rect.size.height + my,
                                    hidden->size.width / rect.size.width - 2 * mx,
                                    hidden->size.height / rect.size.height - 2 * my);
        if (unit.size.width > 0 && unit.size.height > 0) {
          const std::vector<Rect> whole{rect_make(0, 0, 1, 1)};
          picture_parts_without(parts ? *parts : whole, unit, shown_parts_);
          parts = &shown_parts_;
          if (parts->empty()) return;
        }
      }
    }
    drawQuad(to_window, rect, content->texture, Color::white(alpha, alpha), parts);
  } else if (p.backgroundColor.a > 0) {
    applyClip(clip, frame);
    drawColourQuad(to_window, p.bounds, premultiplied(p.backgroundColor, alpha));
  }
}

std::optional<Rect> ViewCompositor::hiddenBySubviews(View& view, const ViewPresentation& p, Frame& frame) {
  std::optional<Rect> hidden;
  const Rect everywhere = rect_make(-kFar, -kFar, 2 * kFar, 2 * kFar);
  findHidden(view, mat4_identity(), view.clipsToBounds() ? clipped_to(view, p.bounds) : everywhere, 1, frame,
             hidden);
  return hidden;
}

void ViewCompositor::findHidden(View& view, const Mat4& to_owner, const Rect& clip, int depth, Frame& frame,
                                std::optional<Rect>& hidden) {
  for (const std::shared_ptr<View>& subview : view.subviews()) {
    if (subview->isHidden() || dynamic_cast<GLView*>(subview.get())) continue;
    const ViewPresentation sp = subview->presentation();
    if (sp.alpha < 1) continue;
    const Mat4 placed = subview_to_window(*subview, to_owner);
    if (!upright(placed)) continue;
    if (contentCurrent(*subview, sp, frame) && opaqueOverBounds(*subview, sp, frame)) {
      const Rect box = rect_intersection(window_box_of(placed, sp.bounds), clip);
      const auto area = [](const Rect& r) { return r.size.width * r.size.height; };
      if (!hidden || area(box) > area(*hidden)) hidden = box;
      continue;
    }
    if (depth >= kHidingDepth) continue;
    const Rect inner = subview->clipsToBounds()
                           ? rect_intersection(clip, window_box_of(placed, clipped_to(*subview, sp.bounds)))
                           : clip;
    findHidden(*subview, placed, inner, depth + 1, frame, hidden);
  }
}

std::optional<size_t> ViewCompositor::hidingSubview(const std::vector<std::shared_ptr<View>>& subviews,
                                                    const std::vector<Mat4>& placed, float alpha,
                                                    const Clip& clip, Frame& frame) {
  if (alpha < 1) return std::nullopt;
  // The region the subviews can show in, window points.
  const Clip region = clip.active ? clip : Clip{true, 0, 0, frame.size.width, frame.size.height};
  for (size_t i = subviews.size(); i-- > 0;) {
    if (!hides(*subviews[i], placed[i], region, frame)) continue;
    const bool gl_below = std::any_of(subviews.begin(), subviews.begin() + static_cast<std::ptrdiff_t>(i),
                                      [](const auto& below) { return holds_gl_view(*below); });
    if (gl_below) return std::nullopt;
    return i;
  }
  return std::nullopt;
}

bool ViewCompositor::hides(View& view, const Mat4& to_window, const Clip& region, Frame& frame) {
  if (view.isHidden()) return false;
  const ViewPresentation p = view.presentation();
  if (p.alpha < 1) return false;
  if (!coversUpright(to_window, p.bounds, region)) return false;
  // A GL view's frames are opaque over all its bounds; before its first there is nothing to show.
  if (const auto* gl_view = dynamic_cast<const GLView*>(&view))
    return gl_view->texture() != 0 || gl_view->drawsIntoScreen();
  if (opaqueOverBounds(view, p, frame)) return true;
  // Rounded corners of a clipping view let what lies under them show.
  if (view.clipsToBounds() && view.layer().cornerRadius > 0) return false;
  const std::vector<std::shared_ptr<View>>& subviews = view.subviews();
  return std::any_of(subviews.rbegin(), subviews.rend(), [&](const std::shared_ptr<View>& subview) {
    return hides(*subview, subview_to_window(*subview, to_window), region, frame);
  });
}

bool ViewCompositor::coversUpright(const Mat4& to_window, const Rect& bounds, const Clip& region) {
  if (!upright(to_window)) return false;
  const Point a = mat4_apply_point(to_window, bounds.minX(), bounds.minY());
  const Point b = mat4_apply_point(to_window, bounds.maxX(), bounds.maxY());
  return std::min(a.x, b.x) <= region.x0 && std::min(a.y, b.y) <= region.y0 &&
         std::max(a.x, b.x) >= region.x1 && std::max(a.y, b.y) >= region.y1;
}

size_t ViewCompositor::drawBackdrop(View& owner, const std::vector<std::shared_ptr<View>>& subviews,
                                    const std::vector<Mat4>& placed, size_t from, size_t end,
                                    const Clip& clip, Frame& frame) {
  // Rounded clips of the views it lies in would need the stencil, which a copy passes by.
  if (clip.stencil > 0) return from;
  std::vector<BackdropPicture> pictures;
  for (size_t i = from; i < end; ++i) {
    std::optional<BackdropPicture> picture = backdropPicture(*subviews[i], placed[i], i == from, frame);
    if (!picture) break;
    pictures.push_back(*picture);
  }
  if (pictures.empty()) return from;
  const size_t last = from + pictures.size();
  std::unique_ptr<ViewBackdrop>& backdrop = backdrops_[&owner];
  if (!backdrop) backdrop = std::make_unique<ViewBackdrop>();
  const bool shown = showBackdrop(*backdrop, std::move(pictures), true, false, clip, frame,
                                  [&](Frame& whole, const Clip& within) {
                                    for (size_t i = from; i < last; ++i)
                                      drawView(*subviews[i], placed[i], 1.0f, within, whole);
                                  });
  return shown ? last : from;
}

void ViewCompositor::drawGLFrame(GLView& view, const ViewPresentation& p, const Mat4& to_window, float alpha,
                                 const Clip& clip, Frame& frame) {
  applyClip(clip, frame);
  drawQuad(to_window, bottom_up(p.bounds), view.texture(), Color::white(alpha, alpha));
}

bool ViewCompositor::showStillScene(GLView& view, const ViewPresentation& p, const Mat4& to_window,
                                    float alpha, const Clip& clip, Frame& frame) {
  const Clip whole{true, 0, 0, frame.size.width, frame.size.height};
  if (alpha < 1 || clip.stencil > 0 || !coversUpright(to_window, p.bounds, whole)) return false;
  std::vector<BackdropPicture> pictures{
      {&view, view.frameShownNext(), p.backgroundColor, alpha, p.bounds, quadModel(to_window, p.bounds)}};
  std::vector<PlacedView> over;
  picturesOver(view, to_window, frame, pictures, over);
  // The frame alone is shown about as cheaply as copied.
  if (over.empty()) return false;
  std::unique_ptr<ViewBackdrop>& backdrop = scene_backdrops_[&view];
  if (!backdrop) backdrop = std::make_unique<ViewBackdrop>();
  // Made once the frame before showed the same: a scene whose frames the screen draws itself (a race
  // on its display link) may change with every one.
  const bool shown = showBackdrop(*backdrop, std::move(pictures), false, false, clip, frame,
                                  [&](Frame& all, const Clip& within) {
                                    drawGLFrame(view, p, to_window, 1.0f, within, all);
                                    for (const PlacedView& picture : over)
                                      drawView(*picture.view, picture.to_window, 1.0f, within, all);
                                  });
  if (shown) {
    for (const PlacedView& picture : over) copied_.push_back(picture.view);
  }
  return shown;
}

bool ViewCompositor::picturesOver(View& view, const Mat4& to_window, Frame& frame,
                                  std::vector<BackdropPicture>& pictures, std::vector<PlacedView>& over) {
  for (const std::shared_ptr<View>& subview : view.subviews()) {
    if (subview->isHidden()) continue;
    const Mat4 placed = subview_to_window(*subview, to_window);
    if (std::optional<BackdropPicture> picture = backdropPicture(*subview, placed, false, frame)) {
      pictures.push_back(*picture);
      over.push_back({subview.get(), placed});
      continue;
    }
    // A view that draws nothing of its own, unfaded and unclipped, shows its subviews' pictures as they are.
    const ViewPresentation sp = subview->presentation();
    const Entry* content = contentFor(*subview, sp, frame);
    const bool passes = sp.alpha >= 1 && !subview->clipsToBounds() && !dynamic_cast<GLView*>(subview.get()) &&
                        (!content || content->empty) && sp.backgroundColor.a <= 0;
    if (!passes || !picturesOver(*subview, placed, frame, pictures, over)) return false;
  }
  return true;
}

std::optional<size_t> ViewCompositor::fadingVeil(const std::vector<std::shared_ptr<View>>& subviews,
                                                 const std::vector<Mat4>& placed, size_t from, Frame& frame) {
  // Full-frame pictures right over the lowest join its backdrop, faded or not.
  size_t above = from;
  while (above < subviews.size() && backdropPicture(*subviews[above], placed[above], above == from, frame))
    ++above;
  const Clip whole{true, 0, 0, frame.size.width, frame.size.height};
  for (size_t i = std::max(above, from + 1); i < subviews.size(); ++i) {
    if (subviews[i]->isHidden()) continue;
    const ViewPresentation p = subviews[i]->presentation();
    if (p.alpha > 0.002f && p.alpha < 1 && coversUpright(placed[i], p.bounds, whole)) return i;
  }
  return std::nullopt;
}

bool ViewCompositor::drawUnderVeil(View& owner, const std::vector<std::shared_ptr<View>>& subviews,
                                   const std::vector<Mat4>& placed, size_t from, size_t veil,
                                   const Clip& clip, Frame& frame) {
  if (clip.stencil > 0) return false;
  std::vector<BackdropPicture> pictures;
  for (size_t i = from; i < veil; ++i) {
    const ViewPresentation p = subviews[i]->presentation();
    if (!subtreePictures(*subviews[i], p, placed[i], p.alpha, frame, pictures, false)) return false;
  }
  std::unique_ptr<ViewBackdrop>& backdrop = veil_backdrops_[subviews[veil].get()];
  if (!backdrop) backdrop = std::make_unique<ViewBackdrop>();
  // Made only when the frame before showed the same: under a cover fading out, a screen may be
  // moving in.
  // A few views changing under it (a pressed button springing back) are drawn again where they
  // changed.
  return showBackdrop(*backdrop, std::move(pictures), false, true, clip, frame,
                      [&](Frame& whole, const Clip& within) {
                        const size_t first = drawBackdrop(owner, subviews, placed, from, veil, within, whole);
                        for (size_t i = first; i < veil; ++i)
                          drawView(*subviews[i], placed[i], 1.0f, within, whole);
                      });
}

template <typename Draw>
bool ViewCompositor::showBackdrop(ViewBackdrop& backdrop, std::vector<BackdropPicture> pictures,
                                  bool make_at_once, bool updates, const Clip& clip, Frame& frame,
                                  const Draw& draw) {
  backdrop.last_used = frame_number_;
  // Before `use`, which may make the picture's framebuffer and bind another.
  GLint framebuffer = 0, viewport[4] = {};
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  // Within the picture: a copy from beyond it is undefined.
  const auto [x0, y0, x1, y1] = clipPixels(clip, frame);
  const int w = frame.viewport[2], h = frame.viewport[3];
  const int left = std::clamp(x0, 0, w), bottom = std::clamp(y0, 0, h), right = std::clamp(x1, 0, w),
            top = std::clamp(y1, 0, h);
  const bool whole_frame = make_at_once && left == 0 && bottom == 0 && right == w && top == h;
  const ViewBackdrop::Use use =
      backdrop.use(std::move(pictures), w, h, frame.group_depth > 0, whole_frame,
                   updates ? frame.size.width * frame.size.height * kUpdateShare : 0);
  if (use == ViewBackdrop::Use::DrawStraight) return false;
  if (use != ViewBackdrop::Use::Copy) {
    // All the frame, whatever the region: later frames copy other parts of it. The picture's stencil
    // is its own, cleared when a rounded clip first needs it.
    Frame whole = frame;
    std::ranges::copy(std::array<GLint, 4>{0, 0, frame.viewport[2], frame.viewport[3]}, whole.viewport);
    whole.stencil_cleared = false;
    // An update only where the pictures changed, and a point around it for the pixels they part cover.
    Clip within;
    std::optional<std::array<int, 4>> pixels;
    if (use == ViewBackdrop::Use::Update) {
      const Rect& changed = backdrop.changed();
      within = regionClip(
          rect_make(changed.minX() - 1, changed.minY() - 1, changed.size.width + 2, changed.size.height + 2),
          frame.size);
      pixels = clipPixels(within, whole);
    }
    backdrop.begin(pixels);
    draw(whole, within);
    frame.stencil_enabled = whole.stencil_enabled;
    backdrop.finish(static_cast<GLuint>(framebuffer), viewport);
  }
  if (right > left && top > bottom)
    backdrop.copyInto(static_cast<GLuint>(framebuffer), left, bottom, right, top, viewport[0], viewport[1]);
  return true;
}

std::optional<BackdropPicture> ViewCompositor::backdropPicture(View& view, const Mat4& to_window, bool lowest,
                                                               Frame& frame) {
  if (view.isHidden() || dynamic_cast<GLView*>(&view)) return std::nullopt;
  // Subviews that draw nothing (a button's empty title) leave the view's picture all it shows.
  for (const std::shared_ptr<View>& subview : view.subviews()) {
    if (pictures(*subview, subview->presentation(), frame, 1) > 0) return std::nullopt;
  }
  const ViewPresentation p = view.presentation();
  const Clip whole{true, 0, 0, frame.size.width, frame.size.height};
  if (!coversUpright(to_window, p.bounds, whole)) return std::nullopt;
  if (lowest && (p.alpha < 1 || !opaqueOverBounds(view, p, frame))) return std::nullopt;
  const Entry* content = contentFor(view, p, frame);
  return BackdropPicture{&view,
                         content && !content->empty ? content->raster : 0,
                         p.backgroundColor,
                         p.alpha,
                         p.bounds,
                         quadModel(to_window, p.bounds)};
}

bool ViewCompositor::opaqueOverBounds(View& view, const ViewPresentation& p, Frame& frame) {
  if (view.layer().cornerRadius > 0) return false;
  Entry* content = contentFor(view, p, frame);
  if (!content) return p.backgroundColor.a >= 1;
  if (content->empty || !content->opaque) return false;
  const Rect& r = content->rect;
  return r.minX() <= 0 && r.minY() <= 0 && r.maxX() >= p.bounds.size.width &&
         r.maxY() >= p.bounds.size.height;
}

bool ViewCompositor::texelForPixel(const Mat4& to_window, const Rect& rect, int width, int height,
                                   const Frame& frame) {
  const float* m = to_window.m;
  if (m[0] != 1 || m[5] != 1 || m[1] != 0 || m[4] != 0 || m[3] != 0 || m[7] != 0 || m[15] != 1) return false;
  const float sx = static_cast<float>(frame.viewport[2]) / frame.size.width,
              sy = static_cast<float>(frame.viewport[3]) / frame.size.height;
  constexpr float kSlack = 1e-3f;
  const auto whole = [](float pixels) { return std::fabs(pixels - std::round(pixels)) < kSlack; };
  return whole((rect.minX() + m[12]) * sx) && whole((rect.minY() + m[13]) * sy) &&
         std::fabs(rect.size.width * sx - static_cast<float>(width)) < kSlack &&
         std::fabs(rect.size.height * sy - static_cast<float>(height)) < kSlack;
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
      mat4_apply_point(to_window, b.minX(), b.minY()), mat4_apply_point(to_window, b.maxX(), b.minY()),
      mat4_apply_point(to_window, b.minX(), b.maxY()), mat4_apply_point(to_window, b.maxX(), b.maxY())};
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
  gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  ui_gl_use_mask_program();
  const ShaderProgram& mask = ui_gl_program().mask;
  gl.UniformMatrix4fv(mask.uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE, frame.projection.m);
  placeQuad(mask.uniform_locations[UNIFORM_MODEL], to_window, p.bounds, e->mask_texture);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

bool ViewCompositor::contentCurrent(View& view, const ViewPresentation& p, const Frame& frame) const {
  if (!view.drawsContent() && !view.layer().decorates()) return true;
  const auto found = entries_.find(&view);
  if (found == entries_.end() || found->second->view.lock().get() != &view) return false;
  return entryCurrent(*found->second, view, p, frame);
}

bool ViewCompositor::entryCurrent(const Entry& e, View& view, const ViewPresentation& p, const Frame& frame) {
  return e.version == view.contentVersion() && e.size == p.bounds.size && e.scale == frame.scale &&
         e.background == p.backgroundColor && e.tint == p.tintColor &&
         e.stroke_end == view.presentationValue("strokeEnd", -1) &&
         e.glow == view.presentationValue("glowIntensity", -1) && e.layer == view.layer();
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
  if (entryCurrent(e, view, p, frame)) return &e;
  const float stroke_end = view.presentationValue("strokeEnd", -1);
  const float glow = view.presentationValue("glowIntensity", -1);

  e.version = view.contentVersion();
  e.size = p.bounds.size;
  e.scale = frame.scale;
  e.background = p.backgroundColor;
  e.tint = p.tintColor;
  e.stroke_end = stroke_end;
  e.glow = glow;
  e.layer = view.layer();
  ViewContentRaster raster = view_content_rasterise(view, p, frame.scale);
  e.raster = static_cast<uint64_t>(++stats_.rasterisations);
  e.empty = raster.surface == nullptr;
  if (e.empty) return &e;
  int w = cairo_image_surface_get_width(raster.surface), h = cairo_image_surface_get_height(raster.surface);
  e.opaque = every_pixel_opaque(raster.surface, raster.rect.size.width * frame.scale,
                                raster.rect.size.height * frame.scale);
  e.texture =
      ui_gl_upload_argb(e.texture, cairo_image_surface_get_data(raster.surface), w, h,
                        cairo_image_surface_get_stride(raster.surface), w == e.width && h == e.height);
  e.width = w;
  e.height = h;
  e.rect = raster.rect;
  e.parts = w >= kPartsFrom && h >= kPartsFrom
                ? picture_shown_parts(
                      reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(raster.surface)), w, h,
                      cairo_image_surface_get_stride(raster.surface), kPartsCell)
                : std::nullopt;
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
  scissorTo(clip, frame);
}

void ViewCompositor::scissorTo(const Clip& clip, const Frame& frame) {
  if (!clip.active) {
    gl.Disable(GL_SCISSOR_TEST);
    return;
  }
  gl.Enable(GL_SCISSOR_TEST);
  const auto [x0, y0, x1, y1] = clipPixels(clip, frame);
  gl.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

std::array<int, 4> ViewCompositor::clipPixels(const Clip& clip, const Frame& frame) {
  // Group layers share the viewport's size at their own origin, so its offset does not count.
  const GLint* v = frame.viewport;
  if (!clip.active) return {0, 0, v[2], v[3]};
  const float sx = static_cast<float>(v[2]) / frame.size.width,
              sy = static_cast<float>(v[3]) / frame.size.height;
  // GL counts rows from the bottom.
  return {static_cast<int>(std::floor(clip.x0 * sx)), v[3] - static_cast<int>(std::ceil(clip.y1 * sy)),
          static_cast<int>(std::ceil(clip.x1 * sx)), v[3] - static_cast<int>(std::floor(clip.y0 * sy))};
}

void ViewCompositor::drawQuad(const Mat4& to_window, const Rect& rect, GLuint texture, const Color& color,
                              const std::vector<Rect>* parts) {
  UiGlProgram& ui = ui_gl_program();
  ui_gl_use_program();
  gl.Uniform4f(ui.color, color.r, color.g, color.b, color.a);
  ++stats_.quads;
  if (!parts) {
    placeQuad(ui.model, to_window, rect, texture);
    stats_.pixels += coveredPixels(to_window, rect);
    return;
  }
  gfx_set_render_state(BLEND_PREMULTIPLIED);
  gfx_bind_texture(texture);
  gl.UniformMatrix4fv(ui.model, 1, GL_FALSE, quadModel(to_window, rect).m);
  // Two triangles a part, in the unit quad the program stretches over `rect`.
  parts_vertices_.clear();
  for (const Rect& part : *parts) {
    const float x0 = part.minX(), y0 = part.minY(), x1 = part.maxX(), y1 = part.maxY();
    parts_vertices_.insert(parts_vertices_.end(), {x0, y0, x1, y0, x0, y1, x1, y0, x1, y1, x0, y1});
    stats_.pixels += coveredPixels(
        to_window, rect_make(rect.minX() + x0 * rect.size.width, rect.minY() + y0 * rect.size.height,
                             part.size.width * rect.size.width, part.size.height * rect.size.height));
  }
  gfx_bind_vertex_array(ui.parts_array);
  gfx_bind_array_buffer(ui.parts_buffer);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(parts_vertices_.size() * sizeof(float)),
                parts_vertices_.data(), GL_STREAM_DRAW);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(parts_vertices_.size() / 2));
}

void ViewCompositor::drawColourQuad(const Mat4& to_window, const Rect& rect, const Color& color) {
  const ShaderProgram& colour = ui_gl_program().colour;
  ui_gl_use_colour_program();
  gl.UniformMatrix4fv(colour.uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE, current_projection_.m);
  gl.Uniform4f(colour.uniform_locations[UNIFORM_COLOR], color.r, color.g, color.b, color.a);
  placeQuad(colour.uniform_locations[UNIFORM_MODEL], to_window, rect, 0);
  ++stats_.quads;
  stats_.pixels += coveredPixels(to_window, rect);
}

double ViewCompositor::coveredPixels(const Mat4& to_window, const Rect& rect) const {
  const Rect clip_box = window_box_of(mat4_multiply(current_projection_, to_window), rect);
  const float x0 = clip_box.minX(), y0 = clip_box.minY(), x1 = clip_box.maxX(), y1 = clip_box.maxY();
  GLint viewport[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, viewport);
  // Clip space to the viewport's pixels, then within the scissor where it is on.
  float box[4] = {(std::max(x0, -1.0f) + 1) / 2 * static_cast<float>(viewport[2]),
                  (std::max(y0, -1.0f) + 1) / 2 * static_cast<float>(viewport[3]),
                  (std::min(x1, 1.0f) + 1) / 2 * static_cast<float>(viewport[2]),
                  (std::min(y1, 1.0f) + 1) / 2 * static_cast<float>(viewport[3])};
  if (gl.IsEnabled(GL_SCISSOR_TEST)) {
    GLint scissor[4] = {};
    gl.GetIntegerv(GL_SCISSOR_BOX, scissor);
    box[0] = std::max(box[0], static_cast<float>(scissor[0] - viewport[0]));
    box[1] = std::max(box[1], static_cast<float>(scissor[1] - viewport[1]));
    box[2] = std::min(box[2], static_cast<float>(scissor[0] + scissor[2] - viewport[0]));
    box[3] = std::min(box[3], static_cast<float>(scissor[1] + scissor[3] - viewport[1]));
  }
  return std::max(0.0f, box[2] - box[0]) * std::max(0.0f, box[3] - box[1]);
}

void ViewCompositor::placeQuad(GLint model_uniform, const Mat4& to_window, const Rect& rect, GLuint texture) {
  gfx_set_render_state(BLEND_PREMULTIPLIED);
  gfx_bind_vertex_array(ui_gl_program().vertex_array);
  if (texture) gfx_bind_texture(texture);
  gl.UniformMatrix4fv(model_uniform, 1, GL_FALSE, quadModel(to_window, rect).m);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

Mat4 ViewCompositor::quadModel(const Mat4& to_window, const Rect& rect) {
  Mat4 place = mat4_identity();
  place.m[0] = rect.size.width;
  place.m[5] = rect.size.height;
  place.m[12] = rect.origin.x;
  place.m[13] = rect.origin.y;
  return mat4_multiply(to_window, place);
}

void ViewCompositor::prune() {
  const auto unused = [&](const auto& backdrop) {
    return frame_number_ - backdrop.second->last_used > kUnusedFramesKept;
  };
  std::erase_if(backdrops_, unused);
  std::erase_if(veil_backdrops_, unused);
  std::erase_if(scene_backdrops_, unused);
  std::erase_if(group_layers_, [&](const auto& group) {
    return group.second->view.expired() || frame_number_ - group.second->last_used > kUnusedFramesKept;
  });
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
