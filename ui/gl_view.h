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
  // Whether the frame drawInRect last drew has alpha 1 over all its pixels: the view then need not
  // make it opaque, a full-screen pass that a software rasteriser pays pixel by pixel.
  virtual bool drewOpaqueFrame() const { return false; }
};

// A view whose content its delegate draws with GL into a render target of the view's own (its
// size at its scale, RGBA8 with depth 24 and stencil 8, 4x multisampled and resolved when asked and
// allowed),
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

  // Whether the screen asks for 4x multisampling; its frames have it while multisampling is allowed.
  bool drawableMultisample() const { return multisample_; }
  void setDrawableMultisample(bool multisample);
  // Whether GL views may multisample at all (true until set): the launch allows it on a GPU, where
  // it is cheap, and not on a software rasteriser, where it triples the cost of every pixel.
  static void setMultisamplingAllowed(bool allowed);
  static bool multisamplingAllowed();
  // Pixels per point of the render target: unless set (0 sets it back), the device profile's scale,
  // or fewer when the screen shows fewer (rounded up to whole pixels per point, or the screen's own
  // while views draw the screen's pixels, a scene's share of them), so that the delegate's viewport (the
  // pixel size below) fills it; the compositor scales the frame.
  float contentScaleFactor() const;
  void setContentScaleFactor(float scale);
  // Whether an unset scale that the screen makes smaller than the device's is the screen's own,
  // fractional pixels per point (false until set): a view over the whole screen then has the
  // screen's pixels, which it may draw straight into, and no finer picture is drawn to be scaled down.
  // The launch asks for it on a software rasteriser.
  static void setDrawsScreenPixels(bool screen_pixels);
  static bool drawsScreenPixelsAsked();
  // The share of the screen's pixels (0 to 1, 1 until set) that a view showing a 3D scene draws while
  // views draw the screen's pixels: the launch gives the race scene's share on a software rasteriser,
  // where the scene's cost goes with its pixels and the compositor scales its frame up under the sharp
  // views over it.
  static void setSceneScale(float share);
  // Whether the view shows a 3D scene drawn at that share (false until set).
  void setShowsScene(bool scene);
  // The frame's size in pixels: the bounds at the content scale, rounded up.
  int pixelWidth() const;
  int pixelHeight() const;
  // Pixels per point of the screen the views are shown on (0: not known), up and down and, where the
  // window stretches the views unevenly, across (0: the same).
  static void setScreenScale(float pixels_per_point, float across = 0);

  // Draws one frame now through the delegate. With no GL renderer running (tests of the view
  // tree alone) the delegate is called with nothing bound. A view that draws into the screen leaves
  // the frame to the compositor's next picture.
  void display();
  // Draws a frame when one was asked for or the last one does not fit the view any more (or, with no
  // GL renderer running, when asked for).
  void displayIfNeeded();
  bool needsDisplay() const;
  // The number of the frame the compositor's next picture shows: the frames drawn so far, and one more
  // while a new one is owed. What the view shows changes when this does.
  uint64_t frameShownNext() const { return frames_ + (needsDisplay() ? 1 : 0); }

  // Drawing into the screen: while the view covers the compositor's framebuffer pixel for pixel,
  // opaque and unclipped, and draws a new frame for every picture, its frames go straight into that
  // framebuffer: no target of its own, nothing copied. The compositor decides each picture.
  bool drawsIntoScreen() const { return into_screen_; }
  // The compositor's question before a picture: true when the view draws its frame into the bound
  // framebuffer now (displayIntoScreen); else the view keeps a frame of its own to show (drawn now
  // when it has none, or when `fresh`).
  bool prepareForPicture(bool coversScreen, bool fresh);
  // Draws the frame into the bound framebuffer, whose viewport the view covers.
  void displayIntoScreen();

  // The framebuffer the delegate draws into, which render targets left during its drawing bind
  // again. Null before the first frame.
  std::shared_ptr<GlDrawable> drawable() const { return drawable_; }
  // The last frame's texture (0 before the first), rows bottom-up as GL leaves them.
  GLuint texture() const;

 private:
  bool drawsScreenPixels() const;
  // Drawn pixels per screen pixel while the view draws the screen's.
  float screenPixelsShare() const;
  // The render target at the view's pixel size and flags, made again when they changed.
  void prepareTarget();
  void releaseTarget();

  std::weak_ptr<GLViewDelegate> delegate_;
  bool multisample_ = false;
  bool scene_ = false;
  float scale_ = 0;  // 0: the device profile's
  std::unique_ptr<RenderTarget> target_;
  std::shared_ptr<GlDrawable> drawable_;
  // The content version the last frame was drawn for (see setNeedsDisplay).
  uint64_t displayed_version_ = 0;
  bool displayed_ = false;
  bool into_screen_ = false;
  // Frames drawn, and how many there were at the compositor's last picture.
  uint64_t frames_ = 0;
  uint64_t frames_at_last_picture_ = 0;
  // Pictures in a row that showed a new frame.
  int fresh_pictures_ = 0;
};
