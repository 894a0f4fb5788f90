#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/model/mat4.h"
#include "platform/gl/gl_api.h"
#include "ui/view.h"

class GLView;
class ViewBackdrop;
struct BackdropPicture;
struct RenderTarget;

// Counts of the compositor's work, for tests and benchmarks.
struct CompositorStats {
  long rasterisations = 0;  // views whose content was drawn by Cairo and uploaded
  long quads = 0;           // quads drawn by GL
  // Pixels those quads covered (their bounding boxes within the scissor): the fill a software
  // rasteriser pays, which the machine's load does not change.
  double pixels = 0;
};

// Draws a view tree with GL: each view's content (see view_content.h) lives in a texture that is
// rasterised again only when the content changes; every call composites the tree with the views'
// presented geometry, alpha and clipping (rounded clips through the stencil buffer, which it
// clears when it first needs it in a frame). GL thread only; the GL objects die with the compositor.
class ViewCompositor {
 public:
  ViewCompositor();
  ~ViewCompositor();
  ViewCompositor(const ViewCompositor&) = delete;
  ViewCompositor& operator=(const ViewCompositor&) = delete;

  // Composites `root` and its subviews into the bound framebuffer, whose size is `size` points at
  // `scale` pixels per point (the viewport); the root's bounds sit at the top-left corner. GL views
  // show their last frame, drawn here first when they need one or when `drawGLViews` asks for a
  // fresh frame of each (off-screen pictures of a tree). A view whose alpha is below 1 fades with
  // its subviews as one picture, drawn on a layer first. With a `region` (window points), only the
  // framebuffer's pixels within it are drawn. What an opaque view hides at full strength is not drawn.
  void draw(View& root, Size size, float scale, bool drawGLViews = false,
            const std::optional<Rect>& region = std::nullopt);

  // Clears the bound framebuffer: colour to opaque black, depth and stencil. Within a `region` (window
  // points, the viewport `size` points at `scale` pixels per point, as `draw` takes them) only the colour,
  // and none where `root`'s views hide all of it at full strength (drawing covers it): the views use no
  // depth, and the stencil is cleared whole when a rounded clip first needs it.
  void clear(View& root, Size size, float scale, const std::optional<Rect>& region);

  const CompositorStats& stats() const { return stats_; }
  // Textures held for views' content.
  size_t cachedContentCount() const { return entries_.size(); }

 private:
  struct Entry;
  struct Frame;
  struct Clip {
    bool active = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // points
    // Nesting depth of rounded clips: drawn only where the stencil holds this value.
    int stencil = 0;
  };

  // The region (window points) within the picture of `size` points: what lies beyond is never shown,
  // and a view that covers the picture then hides all of it.
  static Clip regionClip(const Rect& region, Size size);
  void drawView(View& view, const Mat4& to_window, float alpha, const Clip& clip, Frame& frame);
  // The view and its subviews at `alpha`, straight into the bound framebuffer.
  void drawTree(View& view, const ViewPresentation& presentation, const Mat4& to_window, float alpha,
                const Clip& clip, Frame& frame);
  // The view and its subviews on a layer, then the layer at `alpha`.
  void drawGroup(View& view, const ViewPresentation& presentation, const Mat4& to_window, float alpha,
                 const Clip& clip, Frame& frame);
  // The view's own picture (content, else background colour).
  void drawContent(View& view, const ViewPresentation& presentation, const Mat4& to_window, float alpha,
                   const Clip& clip, Frame& frame);
  // The index of the last of the subviews (placed in the window by `placed`) that hides all that
  // lies under it within the clip, fully opaque and upright, for a tree drawn at `alpha`; none where
  // none does, or where a GL view lies under it (it would miss the frames it draws for itself).
  std::optional<size_t> hidingSubview(const std::vector<std::shared_ptr<View>>& subviews,
                                      const std::vector<Mat4>& placed, float alpha, const Clip& clip,
                                      Frame& frame);
  // Draws the subviews from `from` on, short of `end`, that make the owner's backdrop (see
  // view_backdrop.h): the one at `from`, which hides all the frame, and the full-frame pictures over
  // it, each without subviews. Returns the index of the first subview left to draw.
  size_t drawBackdrop(View& owner, const std::vector<std::shared_ptr<View>>& subviews,
                      const std::vector<Mat4>& placed, size_t from, size_t end, const Clip& clip,
                      Frame& frame);
  // The first subview over the one at `from` (which hides all the frame) and over the backdrop's
  // pictures that covers all the frame faded (a screen switch's cover, a dialog fading in): what lies
  // under it may be kept as a picture.
  std::optional<size_t> fadingVeil(const std::vector<std::shared_ptr<View>>& subviews,
                                   const std::vector<Mat4>& placed, size_t from, Frame& frame);
  // Copies the subviews from `from` up to the `veil` from a picture kept under the veil, made when they
  // show what they showed the frame before, or the same views with a few of them moved or faded, which
  // are then drawn again on it where they changed; false where they are to be drawn.
  bool drawUnderVeil(View& owner, const std::vector<std::shared_ptr<View>>& subviews,
                     const std::vector<Mat4>& placed, size_t from, size_t veil, const Clip& clip,
                     Frame& frame);
  // The GL view's last frame.
  void drawGLFrame(GLView& view, const ViewPresentation& presentation, const Mat4& to_window, float alpha,
                   const Clip& clip, Frame& frame);
  // Copies a still GL view's frame (covering all the frame) and the full-frame pictures right over it (a
  // veil dimming a finished race) within the clip from a picture kept of them, when there are such
  // pictures; false where the frame is to be drawn.
  bool showStillScene(GLView& view, const ViewPresentation& presentation, const Mat4& to_window, float alpha,
                      const Clip& clip, Frame& frame);
  // A view whose own picture a backdrop holds, placed in the window.
  struct PlacedView {
    View* view;
    Mat4 to_window;
  };
  // Adds the full-frame pictures that the view's subviews (the view placed by `to_window`) draw first,
  // looking into those that draw nothing of their own; false where one that is not such a picture ends them.
  bool picturesOver(View& view, const Mat4& to_window, Frame& frame, std::vector<BackdropPicture>& pictures,
                    std::vector<PlacedView>& over);
  // Copies the backdrop's picture within the clip, when it holds `pictures` or is to be made of them now
  // by `draw` (given a frame of the whole picture and the clip to draw within); false where they are to
  // be drawn straight. With `make_at_once`, a frame drawn whole makes it at the first sight of them; with
  // `updates`, the same views changed within a part of the frame make it, or draw it again there.
  template <typename Draw>
  bool showBackdrop(ViewBackdrop& backdrop, std::vector<BackdropPicture> pictures, bool make_at_once,
                    bool updates, const Clip& clip, Frame& frame, const Draw& draw);
  // The picture the view (placed in the window by `to_window`) adds to a backdrop, `lowest` the one
  // that must hide all the frame; none when it cannot be one, or when its subviews draw anything.
  std::optional<BackdropPicture> backdropPicture(View& view, const Mat4& to_window, bool lowest,
                                                 Frame& frame);
  // The largest upright rectangle (in the view's points, as its bounds are) that one of its subviews,
  // or of theirs a few levels down, covers with an opaque picture at full strength within the clips
  // around it; none where none does.
  std::optional<Rect> hiddenBySubviews(View& view, const ViewPresentation& presentation, Frame& frame);
  // Looks for it under `view`, placed in the owner's points by `to_owner`, within `clip` (owner's points).
  void findHidden(View& view, const Mat4& to_owner, const Rect& clip, int depth, Frame& frame,
                  std::optional<Rect>& hidden);
  // Whether the view's bounds, placed upright by `to_window`, cover all the region.
  static bool coversUpright(const Mat4& to_window, const Rect& bounds, const Clip& region);
  // Whether the view (placed in the window by `to_window`), or one of its subviews, hides all the
  // region (window points) at full strength.
  bool hides(View& view, const Mat4& to_window, const Clip& region, Frame& frame);
  // Whether the view's own picture is opaque over all its bounds.
  bool opaqueOverBounds(View& view, const ViewPresentation& presentation, Frame& frame);
  // Grows `box` (window points) by what the view and its subviews draw.
  void growBySubtree(View& view, const ViewPresentation& presentation, const Mat4& to_window, Frame& frame,
                     Clip& box);
  // The pictures (contents, background colours) the view and its subviews draw, counted up to `enough`;
  // a GL view counts as `enough`.
  int pictures(View& view, const ViewPresentation& presentation, Frame& frame, int enough);
  // The layer the faded group `view` is drawn on, width x height pixels: one a view, so that a group
  // whose alpha alone changes finds its subtree on it still while others fade in the same frames.
  struct GroupLayer;
  GroupLayer& groupLayer(View& view, int width, int height);
  // Adds the pictures the view (at `alpha`) and its subviews draw to `pictures`; false where one is a
  // GL view, which draws frames of its own, or without `rasterise` where one's content changed since it
  // was drawn (rasterised here, it would be ahead of what lies under it).
  bool subtreePictures(View& view, const ViewPresentation& presentation, const Mat4& to_window, float alpha,
                       Frame& frame, std::vector<BackdropPicture>& pictures, bool rasterise);
  // Whether the view's content texture shows its content as it is now (or it has none).
  bool contentCurrent(View& view, const ViewPresentation& presentation, const Frame& frame) const;
  // Whether the view's entry holds its content as it is now.
  static bool entryCurrent(const Entry& entry, View& view, const ViewPresentation& presentation,
                           const Frame& frame);
  // The view's content texture, rasterised now when the content changed; null entry for none.
  Entry* contentFor(View& view, const ViewPresentation& presentation, Frame& frame);
  // With `parts` (of the unit quad, see picture_parts.h), only those are drawn.
  void drawQuad(const Mat4& to_window, const Rect& rect, GLuint texture, const Color& premultiplied,
                const std::vector<Rect>* parts = nullptr);
  // A quad of one premultiplied colour, sampling no texture.
  void drawColourQuad(const Mat4& to_window, const Rect& rect, const Color& premultiplied);
  // The unit quad stretched over `rect` through `to_window` with the current program (`texture` 0: the
  // program samples none).
  void placeQuad(GLint model_uniform, const Mat4& to_window, const Rect& rect, GLuint texture);
  // The unit quad's placement over `rect` in the window.
  static Mat4 quadModel(const Mat4& to_window, const Rect& rect);
  // The bound viewport's pixels that the quad's bounding box covers within the scissor.
  double coveredPixels(const Mat4& to_window, const Rect& rect) const;
  // Scissor and stencil test of the clip; `stencil_op` changes the stencil where a quad passes.
  void applyClip(const Clip& clip, Frame& frame, GLenum stencil_op = GL_KEEP);
  // The scissor of the clip, off for none.
  static void scissorTo(const Clip& clip, const Frame& frame);
  // The clip's pixels in the frame's viewport (rows from the bottom): x0, y0, x1, y1; all of it for
  // none.
  static std::array<int, 4> clipPixels(const Clip& clip, const Frame& frame);
  // Adds (GL_INCR) or takes away (GL_DECR) the view's rounded shape in the stencil.
  void stencilRoundedClip(View& view, const ViewPresentation& presentation, const Mat4& to_window,
                          const Clip& clip, GLenum op, Frame& frame);
  // Whether a texture of width x height pixels stretched over `rect` through `to_window` lands on the
  // frame's pixels one for one, unscaled and unturned at a whole pixel.
  static bool texelForPixel(const Mat4& to_window, const Rect& rect, int width, int height,
                            const Frame& frame);
  // Whether the GL view covers the bound framebuffer pixel for pixel, fully opaque and unclipped: it
  // may then draw straight into it.
  bool coversFramebuffer(const GLView& view, const ViewPresentation& presentation, const Mat4& to_window,
                         float alpha, const Clip& clip, const Frame& frame) const;
  void prune();

  std::unordered_map<const View*, std::unique_ptr<Entry>> entries_;
  std::unordered_map<const View*, std::unique_ptr<GroupLayer>> group_layers_;      // by their groups
  std::unordered_map<const View*, std::unique_ptr<ViewBackdrop>> backdrops_;       // by the views they lie in
  std::unordered_map<const View*, std::unique_ptr<ViewBackdrop>> veil_backdrops_;  // by the veils over them
  std::unordered_map<const View*, std::unique_ptr<ViewBackdrop>> scene_backdrops_;  // by their still GL views
  // Views whose pictures this frame copied from a scene's backdrop: not drawn again.
  std::vector<const View*> copied_;
  uint64_t frame_number_ = 0;
  Mat4 current_projection_ = mat4_identity();  // window points to clip space, this frame's
  CompositorStats stats_;
  std::vector<float> parts_vertices_;  // kept between drawings for its room
  std::vector<Rect> shown_parts_;      // the parts of a picture drawn, less what covers them
};
