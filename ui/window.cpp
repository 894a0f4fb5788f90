/*
 * Routes touches, wheel turns, drags, keys and focus moves into the view tree. The input handlers
 * call tookInput first, so the count rises and waiting calls run even when the input is then
 * ignored. A touch is hit-tested once, when it begins; its view and recognisers stay in the Touch,
 * and dispatch sends later events with that id to them until it ends or is cancelled. Wheel turns
 * and secondary drags are hit-tested anew each time. Focus moves and presses go through
 * currentFocus, which checks the weakly held control before it is used.
 */
#include "ui/window.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "ui/control.h"
#include "ui/gesture_recognizer.h"
#include "ui/scroll_view.h"
#include "ui/ui_run_loop.h"
#include "ui/view_controller.h"

namespace {
constexpr double kMultiTapInterval = 0.35;
constexpr float kMultiTapDistance = 45;
}  // namespace

Window::Window(const Rect& frame) : View(frame) {}

// Runs while the window's own members still exist; they and the View base are destroyed only after
// this body.
Window::~Window() { releaseSubviewsFromWindow(this); }

void Window::callOnNextInput(WeakOwner owner, std::function<void()> call) {
  next_input_calls_.emplace_back(std::move(owner), std::move(call));
}

void Window::tookInput() {
  ++input_count_;
  // The list is emptied before any call runs, so a call that registers again waits for the next
  // input instead of changing the vector being looped over.
  auto calls = std::move(next_input_calls_);
  next_input_calls_.clear();
  for (auto& [owner, call] : calls) {
    // Holds the owner alive until its call has returned.
    std::shared_ptr<const void> keep;
    if (weak_owner_lock(owner, keep)) call();
  }
}

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
  // Asking isViewLoaded first leaves alone an old controller whose view was never loaded.
  if (root_view_controller_ && root_view_controller_->isViewLoaded())
    root_view_controller_->view()->removeFromSuperview();
  root_view_controller_ = controller;
  if (!controller) return;
  auto view = controller->view();
  view->setFrame(bounds());
  addSubview(view);
}

std::shared_ptr<Touch> Window::findTouch(int64_t id) const {
  for (const auto& touch : touches_) {
    if (touch->id_ == id) return touch;
  }
  return nullptr;
}

// The gap runs from the end of the last touch to the start of this one, and both limits are
// inclusive. After a first tap ending at 10.0, a touch at 10.3 that is 30 points away gives 2; at
// 10.4 it gives 1. The initial time of -1e9 makes the very first touch count as 1.
int Window::tapCountFor(Point location, double time) const {
  bool follows = time - last_tap_time_ <= kMultiTapInterval &&
                 point_distance(location, last_tap_location_) <= kMultiTapDistance;
  return follows ? last_tap_count_ + 1 : 1;
}

void Window::touchBegan(int64_t id, Point location) {
  tookInput();
  // An id that is already down keeps its first touch; the repeated begin is dropped.
  if (findTouch(id)) return;
  double now = ui_run_loop().now();
  auto hit = hitTest(convertPointFromView(location, nullptr));
  if (!hit) return;
  auto touch = std::make_shared<Touch>();
  touch->id_ = id;
  touch->timestamp_ = now;
  touch->location_ = touch->previous_location_ = location;
  touch->tap_count_ = tapCountFor(location, now);
  touch->view_ = hit;
  // Gathers recognisers from the hit view up to the root, so the stable sort below keeps the
  // deepest first among equal priorities.
  for (View* v = hit.get(); v; v = v->superview()) {
    for (const auto& recognizer : v->gestureRecognizers()) {
      if (recognizer->takesTouches()) touch->recognizers_.push_back(recognizer);
    }
  }
  // Recognisers that need more of the gesture see it first (a double tap before a single one).
  std::stable_sort(touch->recognizers_.begin(), touch->recognizers_.end(),
                   [](const auto& a, const auto& b) { return a->priority() > b->priority(); });
  // Must come before dispatch, which builds the event from touches_.
  touches_.push_back(touch);
  dispatch(touch, Change::Began);
}

std::shared_ptr<Touch> Window::moveTouch(int64_t id, Point location) {
  auto touch = findTouch(id);
  if (touch) {
    touch->previous_location_ = touch->location_;
    touch->location_ = location;
  }
  return touch;
}

void Window::touchMoved(int64_t id, Point location) {
  tookInput();
  if (auto touch = moveTouch(id, location)) dispatch(touch, Change::Moved);
}

void Window::touchEnded(int64_t id, Point location) {
  tookInput();
  auto touch = moveTouch(id, location);
  if (!touch) return;
  dispatch(touch, Change::Ended);
  // Recorded for each touch that ends, with the count it was given at its start, so a third quick
  // tap gets 3. Cancelled touches leave this record as it was.
  last_tap_location_ = location;
  last_tap_time_ = touch->timestamp_;
  last_tap_count_ = touch->tap_count_;
}

void Window::touchCancelled(int64_t id) {
  tookInput();
  if (auto touch = findTouch(id)) dispatch(touch, Change::Cancelled);
}

void Window::cancelAllTouches() {
  tookInput();
  // Works on a copy because dispatch erases each cancelled touch from touches_.
  auto touches = touches_;
  for (const auto& touch : touches) dispatch(touch, Change::Cancelled);
}

void Window::dispatch(const std::shared_ptr<Touch>& touch, Change change) {
  touch->timestamp_ = ui_run_loop().now();
  switch (change) {
    case Change::Began:
      touch->phase_ = TouchPhase::Began;
      break;
    case Change::Moved:
      touch->phase_ = TouchPhase::Moved;
      break;
    case Change::Ended:
      touch->phase_ = TouchPhase::Ended;
      break;
    case Change::Cancelled:
      touch->phase_ = TouchPhase::Cancelled;
      break;
  }
  for (const auto& other : touches_) {
    if (other == touch) continue;
    // A finger that did not move in this event has moved by nothing since the last one.
    other->phase_ = TouchPhase::Stationary;
    other->previous_location_ = other->location_;
  }
  TouchEvent event{touch->timestamp_, touches_};
  TouchSet changed{touch};

  // A copy, so the loops here stay valid if a handler changes the touch's own list.
  auto recognizers = touch->recognizers_;
  for (const auto& recognizer : recognizers) {
    using Delivery = GestureRecognizer::Delivery;
    Delivery delivery = change == Change::Began   ? Delivery::Began
                        : change == Change::Moved ? Delivery::Moved
                        : change == Change::Ended ? Delivery::Ended
                                                  : Delivery::Cancelled;
    recognizer->deliver(delivery, changed, event);
  }

  // Tested after the recognisers have run, so a flag set during their delivery already keeps this
  // same event from the view.
  if (!touch->cancelled_for_view_ && touch->view_) {
    View& view = *touch->view_;
    switch (change) {
      case Change::Began:
        touch->delivered_to_view_ = true;
        view.touchesBegan(changed, event);
        break;
      case Change::Moved:
        // Moves, ends and cancels reach only a view that was given the beginning.
        if (touch->delivered_to_view_) view.touchesMoved(changed, event);
        break;
      case Change::Ended:
        if (touch->delivered_to_view_) view.touchesEnded(changed, event);
        break;
      case Change::Cancelled:
        if (touch->delivered_to_view_) view.touchesCancelled(changed, event);
        break;
    }
    if (change == Change::Ended || change == Change::Cancelled) touch->finished_for_view_ = true;
  }

  // The touch leaves the list only after recognisers and view have been called, and before the
  // recognisers are asked to reset.
  if (change == Change::Ended || change == Change::Cancelled) {
    std::erase(touches_, touch);
  }
  for (const auto& recognizer : recognizers) recognizer->resetIfOver();
}

void Window::wheelScrolled(Point location, Point delta) {
  tookInput();
  const Point point = convertPointFromView(location, nullptr);
  auto hit = hitTest(point);
  for (View* v = hit.get(); v; v = v->superview()) {
    // The point is converted afresh for each view, as each expects its own coordinates; the first
    // to return true stops the climb.
    if (v->scrollWheel(v->convertPointFromView(point, this), delta)) return;
  }
}

void Window::secondaryDragged(Point location, Point delta) {
  tookInput();
  const Point point = convertPointFromView(location, nullptr);
  auto hit = hitTest(point);
  for (View* v = hit.get(); v; v = v->superview()) {
    if (v->secondaryDrag(v->convertPointFromView(point, this), delta)) return;
  }
}

void Window::setFocus(const std::shared_ptr<Control>& control) {
  auto old = focused_.lock();
  if (old == control) return;
  if (old) old->setFocused(false);
  // Set before the control is told, so focusedControl() already returns it during that call.
  focused_ = control;
  if (!control) return;
  control->setFocused(true);
  // Scrolling content brings the focused control into sight, the innermost first.
  for (View* v = control->superview(); v; v = v->superview()) {
    if (auto* scroll = dynamic_cast<ScrollView*>(v)) {
      Point a = control->convertPointToView({control->bounds().minX(), control->bounds().minY()}, scroll);
      scroll->scrollRectToVisible(
          rect_make(a.x, a.y, control->bounds().size.width, control->bounds().size.height), true);
    }
  }
}

std::shared_ptr<Control> Window::currentFocus(bool& moved_there) {
  moved_there = false;
  auto scope = focus_front_scope(*this);
  if (!scope) {
    setFocus(nullptr);
    return nullptr;
  }
  auto candidates = focus_candidates(*scope);
  auto focused = focused_.lock();
  // A control that died, or is no longer among the scope's candidates, falls through and the focus
  // starts over.
  if (focused && std::find(candidates.begin(), candidates.end(), focused) != candidates.end()) return focused;
  moved_there = true;
  auto first = focus_initial(*scope, candidates);
  setFocus(first);
  return first;
}

void Window::moveFocus(FocusDirection direction) {
  tookInput();
  bool moved_there = false;
  auto focused = currentFocus(moved_there);
  // A move that had to place the focus ends here, so the direction is not applied on top of it.
  if (!focused || moved_there) return;
  // The scope can be dereferenced: currentFocus returns a control without setting moved_there only
  // when it found one.
  auto candidates = focus_candidates(*focus_front_scope(*this));
  // Keeps the focused control from being picked as its own neighbour.
  std::erase(candidates, focused);
  if (auto next = focus_next(focus_frame_in_window(*focused), direction, candidates)) setFocus(next);
}

void Window::pressFocused() {
  tookInput();
  bool moved_there = false;
  auto focused = currentFocus(moved_there);
  if (focused && !moved_there) focused->performPrimaryAction();
}

void Window::pressBack() {
  tookInput();
  if (root_view_controller_) {
    root_view_controller_->pressesBegan();
  } else {
    pressesBegan();
  }
}

void Window::keyChanged(int scancode, bool down) {
  tookInput();
  if (!root_view_controller_) return;
  if (down) {
    root_view_controller_->keyDown(scancode);
  } else {
    root_view_controller_->keyUp(scancode);
  }
}

void Window::pressesBegan() {
  if (default_back_action_) default_back_action_();
}
