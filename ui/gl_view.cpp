#include "ui/gl_view.h"

#include <algorithm>
#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "platform/device/device_profile.h"
#include "platform/gl/gl_context.h"

namespace {

float gl_view_screen_scale = 0;
float gl_view_screen_scale_across = 0;
bool gl_view_draws_screen_pixels = false;
bool gl_view_multisampling_allowed = true;
float gl_view_scene_scale = 1;
// A screen scale this close above a whole number counts as that number.
constexpr float kScaleTolerance = 1e-3f;

// What the delegate's drawing may change and the caller's drawing needs back: the bound
// framebuffer, its viewport and the engine's current render target.
class SavedBinding {
 public:
  SavedBinding() : target_(gfx_state.current_render_target) {
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
    gl.GetIntegerv(GL_VIEWPORT, viewport_);
  }
  ~SavedBinding() {
    gfx_state.current_render_target = target_;
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    gl.Viewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  }
  SavedBinding(const SavedBinding&) = delete;
  SavedBinding& operator=(const SavedBinding&) = delete;

 private:
  RenderTarget* target_;
  GLint framebuffer_ = 0;
  GLint viewport_[4] = {};
};

}  // namespace

GLView::GLView(const Rect& frame) : View(frame) {}

GLView::~GLView() = default;

void GLView::setDrawableMultisample(bool multisample) {
  if (multisample == multisample_) return;
  multisample_ = multisample;
  setNeedsDisplay();
}

void GLView::setMultisamplingAllowed(bool allowed) { gl_view_multisampling_allowed = allowed; }

bool GLView::multisamplingAllowed() { return gl_view_multisampling_allowed; }

void GLView::setContentScaleFactor(float scale) {
  if (scale == scale_) return;
  scale_ = scale;
  setNeedsDisplay();
}

void GLView::setDrawsScreenPixels(bool screen_pixels) { gl_view_draws_screen_pixels = screen_pixels; }

bool GLView::drawsScreenPixelsAsked() { return gl_view_draws_screen_pixels; }

void GLView::setSceneScale(float share) { gl_view_scene_scale = share; }

void GLView::setShowsScene(bool scene) {
  if (scene == scene_) return;
  scene_ = scene;
  setNeedsDisplay();
}

float GLView::screenPixelsShare() const { return scene_ ? gl_view_scene_scale : 1.0f; }

bool GLView::drawsScreenPixels() const {
  return scale_ <= 0 && gl_view_draws_screen_pixels && gl_view_screen_scale > 0 &&
         gl_view_screen_scale < device_profile_current().scale;
}

float GLView::contentScaleFactor() const {
  if (scale_ > 0) return scale_;
  if (drawsScreenPixels()) return gl_view_screen_scale * screenPixelsShare();
  const float device = device_profile_current().scale;
  // A device's pixels that the window never shows would only be drawn and thrown away.
  if (gl_view_screen_scale > 0) return std::min(device, std::ceil(gl_view_screen_scale - kScaleTolerance));
  return device;
}

void GLView::setScreenScale(float pixels_per_point, float across) {
  gl_view_screen_scale = pixels_per_point;
  gl_view_screen_scale_across = across > 0 ? across : pixels_per_point;
}

int GLView::pixelWidth() const {
  if (drawsScreenPixels())
    return static_cast<int>(
        std::lround(bounds().size.width * gl_view_screen_scale_across * screenPixelsShare()));
  return static_cast<int>(std::ceil(bounds().size.width * contentScaleFactor()));
}

int GLView::pixelHeight() const {
  if (drawsScreenPixels())
    return static_cast<int>(std::lround(bounds().size.height * gl_view_screen_scale * screenPixelsShare()));
  return static_cast<int>(std::ceil(bounds().size.height * contentScaleFactor()));
}

GLuint GLView::texture() const { return target_ && displayed_ ? target_->texture : 0; }

bool GLView::needsDisplay() const {
  if (!displayed_ || displayed_version_ != contentVersion()) return true;
  // Without a renderer, or drawing into the screen, there is no target that could stop fitting.
  if (!gfx_state.context || into_screen_) return false;
  return !target_ || target_->width != pixelWidth() || target_->height != pixelHeight();
}

void GLView::displayIfNeeded() {
  if (needsDisplay()) display();
}

void GLView::releaseTarget() {
  target_.reset();
  drawable_.reset();
  displayed_ = false;
}

void GLView::prepareTarget() {
  int width = pixelWidth(), height = pixelHeight();
  const bool multisample = multisample_ && gl_view_multisampling_allowed;
  int flags = RENDER_TARGET_COLOR | RENDER_TARGET_DEPTH | RENDER_TARGET_STENCIL |
              (multisample ? RENDER_TARGET_MULTISAMPLE : 0);
  if (target_ && target_->width == width && target_->height == height && target_->flags == flags) return;
  releaseTarget();
  drawable_ = std::make_shared<GlDrawable>();
  target_ = std::make_unique<RenderTarget>(width, height, flags, drawable_);
  drawable_->framebuffer = multisample ? target_->multisample_framebuffer : target_->framebuffer;
  drawable_->width = width;
  drawable_->height = height;
}

void GLView::display() {
  // The compositor's next picture draws the frame into the screen.
  if (into_screen_ && gfx_state.context) {
    setNeedsDisplay();
    return;
  }
  auto delegate = delegate_.lock();
  // Whatever happens, this frame is the one asked for.
  setNeedsDisplay();
  displayed_version_ = contentVersion();
  ++frames_;
  if (!gfx_state.context) {
    if (delegate) delegate->drawInRect(*this, bounds());
    displayed_ = true;
    return;
  }
  if (pixelWidth() <= 0 || pixelHeight() <= 0) return;
  // Until the window's first frame sets the screen's viewport, a target has no screen to return to:
  // the frame stays owed.
  if (gfx_state.content_scale <= 0) return;
  SavedBinding saved;
  prepareTarget();
  target_->bind();
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_STENCIL_TEST);
  if (!displayed_) {
    // A new target holds undefined pixels until the delegate's first frame covers them.
    gl.ClearColor(0, 0, 0, 0);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  // To the delegate the view's target is the screen, measured in points through the scale it gives
  // gfx_set_viewport, as the engine's off-screen targets are not.
  gfx_state.current_render_target = nullptr;
  if (delegate) delegate->drawInRect(*this, bounds());
  // The frame hides what lies behind the view, whatever alpha the delegate's passes left in it.
  target_->bind();
  if (!delegate || !delegate->drewOpaqueFrame()) gfx_make_opaque();
  // The delegate may have left targets of its own: leave ours, resolving its samples.
  gfx_state.current_render_target = target_.get();
  gfx_unbind_render_target();
  displayed_ = true;
}

bool GLView::prepareForPicture(bool coversScreen, bool fresh) {
  const bool wanted = fresh || needsDisplay();
  const bool can = coversScreen && gfx_state.context && !(multisample_ && gl_view_multisampling_allowed);
  if (into_screen_ && can && wanted) return true;
  if (into_screen_) {
    // A picture without a new frame shows the last one again, which has to be kept from now on.
    into_screen_ = false;
    fresh_pictures_ = 0;
    display();
    frames_at_last_picture_ = frames_;
    return false;
  }
  if (wanted) display();
  fresh_pictures_ = frames_ != frames_at_last_picture_ ? fresh_pictures_ + 1 : 0;
  frames_at_last_picture_ = frames_;
  // A new frame for every picture: the next ones go into the screen (this one shows the target).
  into_screen_ = can && fresh_pictures_ >= 2;
  return false;
}

void GLView::displayIntoScreen() {
  auto delegate = delegate_.lock();
  releaseTarget();
  SavedBinding saved;
  drawable_ = gfx_bound_drawable();
  setNeedsDisplay();
  displayed_version_ = contentVersion();
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_STENCIL_TEST);
  gfx_state.current_render_target = nullptr;
  if (delegate) delegate->drawInRect(*this, bounds());
  gl_drawable_bind(*drawable_);
  gl.Viewport(0, 0, drawable_->width, drawable_->height);
  if (!delegate || !delegate->drewOpaqueFrame()) gfx_make_opaque();
  displayed_ = true;
  frames_at_last_picture_ = ++frames_;
}
