#pragma once

#include <cstdint>
#include <memory>

#include "platform/gl/gl_api.h"
#include "ui/view.h"

class GLView;
struct GlDrawable;
struct RenderTarget;

class GLViewDelegate {
 public:
  virtual ~GLViewDelegate() = default;
  // Draws the view's content; `rect` is its bounds.
  virtual void drawInRect(GLView& view, const Rect& rect) = 0;
};

// A view whose content its delegate draws with GL into a render target of the view's own (its
// size at its scale, RGBA8 with depth 24 and stencil 8, 4x multisampled and resolved when asked),
// which the compositor shows like any view's content: alpha, transform, clipping and stacking
// order hold. While the delegate draws, that target is the engine's screen (no render target is
// current), so a gfx_set_viewport of its pixel size and scale measures the screen in points. A frame is drawn
// by display() (a controller's display link), or by the compositor when setNeedsDisplay() asked for one or
// the target no longer fits the view.
class GLView : public View {
 public:
  explicit GLView(const Rect& frame = {});
  ~GLView() override;

  void setDelegate(std::weak_ptr<GLViewDelegate> delegate) { delegate_ = std::move(delegate); }

  bool drawableMultisample() const { return multisample_; }
  void setDrawableMultisample(bool multisample);
  // Pixels per point of the render target: unless set (0 sets it back), the device profile's scale,
  // or fewer when the screen shows fewer (rounded up to whole pixels per point), so that the
  // delegate's viewport (its size times that scale) fills it; the compositor scales the frame.
  float contentScaleFactor() const;
  void setContentScaleFactor(float scale);
  // Pixels per point of the screen the views are shown on (0: not known).
  static void setScreenScale(float pixels_per_point);

  // Draws one frame now through the delegate. With no GL renderer running (tests of the view
  // tree alone) the delegate is called with nothing bound.
  void display();
  // Draws a frame when one was asked for or the last one does not fit the view any more (or, with no
  // GL renderer running, when asked for).
  void displayIfNeeded();
  bool needsDisplay() const;

  // The framebuffer the delegate draws into, which render targets left during its drawing bind
  // again. Null before the first frame.
  std::shared_ptr<GlDrawable> drawable() const { return drawable_; }
  // The last frame's texture (0 before the first), rows bottom-up as GL leaves them.
  GLuint texture() const;

 private:
  int pixelWidth() const;
  int pixelHeight() const;
  // The render target at the view's pixel size and flags, made again when they changed.
  void prepareTarget();
  void releaseTarget();

  std::weak_ptr<GLViewDelegate> delegate_;
  bool multisample_ = false;
  float scale_ = 0;  // 0: the device profile's
  std::unique_ptr<RenderTarget> target_;
  std::shared_ptr<GlDrawable> drawable_;
  // The content version the last frame was drawn for (see setNeedsDisplay).
  uint64_t displayed_version_ = 0;
  bool displayed_ = false;
};
