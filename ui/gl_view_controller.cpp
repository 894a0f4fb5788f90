/*
 * Paces a GL screen: a display link on the UI run loop calls update() and then has the view draw,
 * if it needs a frame. The link exists only while the view has appeared and the controller is not
 * paused, so appearing, disappearing, setPaused() and the application's notifications create or
 * drop it. pauseUntilInput() instead keeps the link and halts it. The controller is its view's
 * delegate, so the drawing comes back to drawInRect().
 */
#include "ui/gl_view_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/device/device_profile.h"
#include "platform/foundation/notification_center.h"
#include "ui/application.h"
#include "ui/ui_run_loop.h"
#include "ui/window.h"

GLViewController::~GLViewController() {
  if (display_link_) display_link_->invalidate();
}

void GLViewController::loadView() {
  const DeviceProfile& screen = device_profile_current();
  auto view = std::make_shared<GLView>(rect_make(0, 0, screen.width, screen.height));
  // The view takes a weak pointer, so view and controller do not keep each other alive.
  // shared_from_this() needs the controller to be owned by a shared_ptr already.
  view->setDelegate(std::static_pointer_cast<GLViewController>(shared_from_this()));
  setView(view);
}

std::shared_ptr<GLView> GLViewController::glView() { return std::dynamic_pointer_cast<GLView>(view()); }

// Refreshes per frame, at least 1. At 60 Hz a wish for 25 gives 2.4, rounded to 2, and
// framesPerSecond() then reports 30.
int GLViewController::frameInterval() const {
  double refresh_rate = 1.0 / ui_run_loop().refreshPeriod();
  return std::max(1, static_cast<int>(std::lround(refresh_rate / std::max(1, preferred_fps_))));
}

int GLViewController::framesPerSecond() const {
  return static_cast<int>(std::lround(1.0 / (ui_run_loop().refreshPeriod() * frameInterval())));
}

void GLViewController::setPreferredFramesPerSecond(int fps) {
  preferred_fps_ = std::max(1, fps);
  if (display_link_) display_link_->setFrameInterval(frameInterval());
}

void GLViewController::setPaused(bool paused) {
  paused_ = paused;
  if (paused) {
    if (display_link_) display_link_->invalidate();
    display_link_.reset();
  } else if (appeared_) {
    startFrames();
  }
}

void GLViewController::observeApplication() {
  // A view can appear many times; a second pair of observers would run each handler twice.
  if (observing_) return;
  observing_ = true;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.addObserver(weak_from_this(), kApplicationWillResignActiveNotification, nullptr,
                     [this](const Notification&) {
                       if (pause_on_resign_) setPaused(true);
                     });
  center.addObserver(weak_from_this(), kApplicationDidBecomeActiveNotification, nullptr,
                     [this](const Notification&) {
                       if (resume_on_active_) setPaused(false);
                     });
}

void GLViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  observeApplication();
  appeared_ = true;
  if (!paused_) startFrames();
}

void GLViewController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  appeared_ = false;
  if (display_link_) display_link_->invalidate();
  display_link_.reset();
}

void GLViewController::startFrames() {
  if (display_link_) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  display_link_ = DisplayLink::create(
      weak, [this](DisplayLink& link) { frame(link); }, ui_run_loop());
  display_link_->setFrameInterval(frameInterval());
  // A pause does not count as time between updates.
  last_update_ = -1;
}

void GLViewController::pauseUntilInput() {
  auto view = glView();
  Window* window = view ? view->window() : nullptr;
  // A link that already waits has its callback registered, so a second call adds none.
  if (!display_link_ || display_link_->paused() || !window) return;
  display_link_->setPaused(true);
  window->callOnNextInput(weak_from_this(), [this] {
    // setPaused() or viewWillDisappear() may have dropped the link during the wait.
    if (!display_link_) return;
    display_link_->setPaused(false);
    last_update_ = -1;
  });
}

void GLViewController::frame(DisplayLink& link) {
  double now = link.timestamp();
  time_since_last_update_ = last_update_ < 0 ? 0 : now - last_update_;
  last_update_ = now;
  auto view = std::dynamic_pointer_cast<GLView>(this->view());
  const Window* window = view ? view->window() : nullptr;
  const uint64_t input = window ? window->inputCount() : input_count_;
  input_since_update_ = input != input_count_;
  input_count_ = input;
  update();
  if (!view || !view->needsDisplay()) return;
  // The view still needs its display after this return, so the later tick draws the newer state
  // and this one only updates.
  if (link.laterFrameInThisStep()) return;
  view->display();
  ++frames_displayed_;
}

void GLViewController::drawInRect(GLView&, const Rect&) {}
