#include "app/shell/frame_loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/process_clock.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sdl_event_pump.h"
#include "platform/gl/gl_context.h"
#include "platform/services/game_controllers.h"
#include "ui/application.h"
#include "ui/gl_view.h"
#include "ui/sdl_text_input.h"
#include "ui/view_controller.h"
#include "ui/view_snapshot.h"
#include "ui/window.h"

namespace {

// How long the loop sleeps at most when nothing is due and nothing animates.
constexpr double kIdleWait = 1.0;

Rect screen_rect() {
  const DeviceProfile& screen = device_profile_current();
  return rect_make(0, 0, screen.width, screen.height);
}

Size window_points(const GlContext* context) {
  int width = 0, height = 0;
  float scale = 1;
  gl_context_view_size(context, &width, &height, &scale);
  return {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

FrameLoop::FrameLoop(GlContext* context, RunLoop& loop)
    : context_(context),
      loop_(loop),
      window_(std::make_shared<Window>(screen_rect())),
      touch_input_(window_, window_points(context)) {
  if (SDL_Window* sdl_window = gl_context_sdl_window(context_)) {
    loop_.setEventPump(
        std::make_unique<SdlEventPump>([this](const SDL_Event& event) { handleEvent(event); }));
    sdl_use_display_refresh_rate(loop_, sdl_window);
    swap_paces_ = true;
    Application::sharedApplication().setKeepAwakeSwitch([](bool keep_awake) {
      if (keep_awake) {
        SDL_DisableScreenSaver();
      } else {
        SDL_EnableScreenSaver();
      }
    });
  }
}

FrameLoop::~FrameLoop() {
  // Its screen goes with it: views drawn later know nothing of it.
  GLView::setScreenScale(0);
  GameControllers::shared().stop();
  if (gl_context_sdl_window(context_)) {
    Application::sharedApplication().setKeepAwakeSwitch({});
    loop_.setEventPump(nullptr);
  }
}

void FrameLoop::setRootViewController(const std::shared_ptr<ViewController>& controller) {
  window_->setRootViewController(controller);
}

void FrameLoop::showWindow() {
  Application& application = Application::sharedApplication();
  SDL_Window* sdl_window = gl_context_sdl_window(context_);
  if (!sdl_window) {
    application.setWindowShown(true);
    application.setWindowFocused(true);
    return;
  }
  Uint32 flags = SDL_GetWindowFlags(sdl_window);
  application.setWindowShown(!(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)));
  application.setWindowFocused(flags & SDL_WINDOW_INPUT_FOCUS);
}

void FrameLoop::run(int refreshes) {
  run_budget_ = refreshes > 0 ? refreshes * (frame_step_ > 0 ? frame_step_ : loop_.refreshPeriod()) : 0;
  run_end_ = refreshes > 0 ? loop_.now() + run_budget_ : std::numeric_limits<double>::infinity();
  bool first_frame_done = false;
  running_ = true;
  showWindow();
  while (running_ && loop_.now() < run_end_) {
    double now = loop_.now();
    const double end = run_end_;
    // A minimised or hidden window shows nothing: no frames until it is back.
    bool shown = Application::sharedApplication().applicationState() != ApplicationState::Background;
    if (frame_step_ > 0) {
      if (!shown) {
        loop_.advance(frame_step_);
        continue;
      }
      step();
      if (!running_) continue;
      if (!first_frame_done) countRefreshesFromNow();
      first_frame_done = true;
      continue;
    }
    bool busy = shown && (needs_frame_ || changes_.animating());
    double wait = busy ? next_frame_ - now : kIdleWait;
    events_handled_ = false;
    const bool ran_on_screen = loop_.runOnce(std::clamp(wait, 0.0, end - now));
    // A turn that ran only calls that change nothing on screen (the sound's tick) leaves a still
    // tree as it was: no layout, no comparison.
    const bool may_change = busy || ran_on_screen || events_handled_ || needs_frame_;
    if (running_ && shown && may_change && loop_.now() >= next_frame_) {
      drawFrameIfNeeded();
      // The refreshes count from the first frame on, so a slow first frame (shaders, a race's
      // preparation on a loaded machine) does not use them up.
      if (!first_frame_done) countRefreshesFromNow();
      first_frame_done = true;
    }
  }
  running_ = false;
}

void FrameLoop::step() {
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = process_cpu_seconds();
  const double pixels_before = compositor_.stats().pixels;
  loop_.advance(frame_step_);
  if (!running_) return;
  next_frame_ = loop_.now();
  if (!drawFrameIfNeeded() || !frame_times_logged_) return;
  gl.Finish();
  const double millis =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  LOG("frame %ld drawn %.3f s after launch in %.2f ms, %.2f ms of CPU, %.0f pixels filled", frames_drawn_,
      loop_.now(), millis, (process_cpu_seconds() - cpu_start) * 1000,
      compositor_.stats().pixels - pixels_before);
}

void FrameLoop::countRefreshesFromNow() {
  if (run_budget_ > 0) run_end_ = std::max(run_end_, loop_.now() + run_budget_);
}

void FrameLoop::stop() { running_ = false; }

bool FrameLoop::drawFrameIfNeeded() {
  next_frame_ = loop_.nextRefreshAfter(loop_.now());
  window_->layoutIfNeeded();
  bool changed = changes_.update(*window_);
  if (!changed && !needs_frame_) return false;
  return drawFrame();
}

bool FrameLoop::compose(bool present) {
  gl_context_update_size(context_);
  const GlDrawable& drawable = *gl_context_drawable(context_);
  if (drawable.width <= 0 || drawable.height <= 0) return false;
  int width = 0, height = 0;
  float scale = 1;
  gl_context_view_size(context_, &width, &height, &scale);
  // The window's size and scale serve the compositing only: the screen's GL view keeps the engine at
  // its own between frames, where its input (the race's touches) reads them.
  const int screen_width = gfx_state.view_width, screen_height = gfx_state.view_height;
  const float screen_scale = gfx_state.content_scale;
  gfx_set_viewport(width, height, scale);
  // A GL view's new frame is drawn with the whole tree, straight into the drawable, where the view may
  // draw it itself; a still one is shown from its last frame like any picture.
  const GlDrawable* kept = present && !changes_.owesGLFrame() ? keptPicture(drawable) : nullptr;
  const GlDrawable& target = kept ? *kept : drawable;
  gl_drawable_bind(target);
  gl.Viewport(0, 0, target.width, target.height);
  // The tree is in the profile's points, stretched over the whole drawable as touches are.
  Size size = window_->bounds().size;
  std::optional<Rect> region;
  if (kept && picture_kept_ && !window_changed_ && changes_.changedRegion() && redraw_) {
    region = rect_union(*changes_.changedRegion(), *redraw_);
  }
  const float pixels_per_point = pixelsPerPoint();
  compositor_.clear(*window_, size, pixels_per_point, region);
  GLView::setScreenScale(pixels_per_point, static_cast<float>(drawable.width) / size.width);
  compositor_.draw(*window_, size, pixels_per_point, false, region);
  if (kept && kept != &drawable) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, kept->framebuffer);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawable.framebuffer);
    gl.BlitFramebuffer(0, 0, kept->width, kept->height, 0, 0, drawable.width, drawable.height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_drawable_bind(drawable);
  }
  // Headless, the drawable keeps whatever was drawn last; a window's kept picture only what was drawn
  // into it.
  if (present) {
    picture_kept_ = kept || !gl_context_sdl_window(context_);
    window_changed_ = false;
    gl_context_present(context_);
  }
  if (screen_scale > 0) gfx_set_viewport(screen_width, screen_height, screen_scale);
  return true;
}

float FrameLoop::pixelsPerPoint() const {
  return static_cast<float>(gl_context_drawable(context_)->height) / window_->bounds().size.height;
}

const GlDrawable* FrameLoop::keptPicture(const GlDrawable& drawable) {
  if (!gl_context_sdl_window(context_)) return &drawable;
  if (!window_picture_ || window_picture_->width != drawable.width ||
      window_picture_->height != drawable.height) {
    window_picture_ = std::make_unique<RenderTarget>(drawable.width, drawable.height,
                                                     RENDER_TARGET_COLOR | RENDER_TARGET_STENCIL,
                                                     gl_context_drawable(context_));
    picture_kept_ = false;
  }
  kept_drawable_ = {window_picture_->framebuffer, 0, 0, drawable.width, drawable.height};
  return &kept_drawable_;
}

bool FrameLoop::writeFrame(const std::string& path) {
  if (!compose(false)) return false;
  const GlDrawable& drawable = *gl_context_drawable(context_);
  gl_drawable_bind(drawable);
  auto picture = screen_snapshot(drawable.width, drawable.height, 1);
  if (picture && picture->writePNG(path)) return true;
  LOG("cannot write the frame to %s", path.c_str());
  return false;
}

bool FrameLoop::drawFrame() {
  // An animation under way may reach its end while a slow frame is drawn; the tree is then compared
  // as it stands after drawing, so one more frame shows where the animation ended.
  const bool animated = changes_.hadAnimations();
  if (!compose(true)) return false;
  // What was drawn, GL views' new frames included, is what later frames are compared with; what
  // changed while it was drawn (a clock moved on by a slow drawing) is drawn again with the next.
  changes_.update(*window_);
  redraw_ = changes_.changedRegion();
  needs_frame_ = animated;
  ++frames_drawn_;
  if (frames_drawn_ == 1) {
    if (first_frame_handler_) first_frame_handler_();
    // The first frame needs no controller, and on a launch without a window starting them loads SDL
    // and its few dozen objects; a controller connected at launch is reported as added then.
    GameControllers::shared().start();
  }

  double now = loop_.now();
  if (swap_paces_ && last_present_ >= 0 && now - last_present_ < loop_.refreshPeriod() / 2) {
    LOG("the display does not pace the frames; the loop's clock paces them");
    swap_paces_ = false;
  }
  last_present_ = now;
  // A swap that waited for the refresh leaves the loop at the start of the next one.
  next_frame_ = swap_paces_ ? now : loop_.nextRefreshAfter(now);
  return true;
}

void FrameLoop::handleWindowEvent(const SDL_Event& event) {
  Application& application = Application::sharedApplication();
  switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      application.setWindowFocused(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      application.setWindowFocused(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      application.setWindowShown(false);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      application.setWindowShown(true);
      needs_frame_ = window_changed_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      needs_frame_ = window_changed_ = true;
      break;
    default:
      break;
  }
}

void FrameLoop::handleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    stop();
    return;
  }
  events_handled_ = true;
  if (event.type == SDL_WINDOWEVENT) handleWindowEvent(event);
  if (GameControllers::shared().handleEvent(event)) return;
  // The toolkit's input: text editing first, then touches, keys, controller buttons and the back press.
  if (sdl_text_input_handle_event(event)) return;
  touch_input_.handleEvent(event);
}

void FrameLoop::inject(const SDL_Event& event) {
  if (!gl_context_sdl_window(context_)) {
    handleEvent(event);
    return;
  }
  SDL_Event queued = event;
  if (SDL_PushEvent(&queued) < 0) LOG("cannot queue an event: %s", SDL_GetError());
}
