/*
 * Follows one touch from its start to its end and reports it to the registered targets.
 * touchesBegan stores the touch in tracking_, and the later touch methods act only if that same
 * touch is among theirs. Moves update just the highlight, while the end or a cancel clears
 * tracking_ and sends the closing event. Controller and keyboard presses take a shorter way
 * through performPrimaryAction, which sends the events without a touch.
 */
#include "ui/control.h"

#include <algorithm>

#include "ui/tap_gesture_recognizer.h"
#include "ui/touch.h"

namespace {
constexpr float kFocusRingOutset = 3;
constexpr float kFocusRingWidth = 2;
}  // namespace

void Control::addTarget(WeakOwner target, Action action, ControlEvents events) {
  targets_.push_back({std::move(target), std::move(action), events});
}

void Control::removeTarget(const WeakOwner& target, ControlEvents events) {
  for (auto& t : targets_) {
    // Removing touch down from an entry for touch down and touch up inside leaves the latter; 0
    // clears every event of the target.
    if (weak_owner_same(t.owner, target)) t.events &= events ? ~events : 0;
  }
  std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

void Control::sendActionsForControlEvents(ControlEvents events) {
  // An action may drop the last other reference to this control, which is still needed after the
  // loop. The control must therefore be held by a shared_ptr.
  auto keep = shared_from_this();
  // Actions may add or remove targets, which would upset a loop over the member itself. Changes
  // made meanwhile count from the next send.
  auto targets = targets_;
  for (const auto& target : targets) {
    if (!(target.events & events)) continue;
    std::shared_ptr<const void> keep_owner;
    if (weak_owner_lock(target.owner, keep_owner)) target.action(*this);
  }
  // An owner that was never set is not a dead one, so its action stays.
  std::erase_if(targets_, [](const Target& t) { return weak_owner_is_set(t.owner) && t.owner.expired(); });
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  stateDidChange();
  // Disabling during a touch forgets it without sending a cancel event; the highlight has to go
  // here, because the touch's end will no longer be tracked.
  if (!enabled && tracking_) {
    tracking_ = nullptr;
    setHighlighted(false);
  }
}

void Control::setFocused(bool focused) {
  // Setting the same value again must not add a second ring.
  if (focused == focused_) return;
  focused_ = focused;
  if (!focused) {
    if (focus_ring_) focus_ring_->removeFromSuperview();
    focus_ring_.reset();
    stateDidChange();
    return;
  }
  // Over the control's own views, a little outside its edges.
  focus_ring_ = std::make_shared<View>(
      rect_make(bounds().minX() - kFocusRingOutset, bounds().minY() - kFocusRingOutset,
                bounds().size.width + 2 * kFocusRingOutset, bounds().size.height + 2 * kFocusRingOutset));
  // The ring covers the control, so it must let touches through.
  focus_ring_->setUserInteractionEnabled(false);
  focus_ring_->layer().borderWidth = kFocusRingWidth;
  focus_ring_->layer().borderColor = Color::white(1, 0.9f);
  focus_ring_->layer().cornerRadius = kFocusRingOutset;
  addSubview(focus_ring_);
  stateDidChange();
}

void Control::performPrimaryAction() {
  if (!enabled_) return;
  // The first event's actions may release the control before the second is sent.
  auto keep = shared_from_this();
  sendActionsForControlEvents(kControlEventTouchDown);
  sendActionsForControlEvents(kControlEventTouchUpInside);
}

bool Control::tracks(const TouchSet& touches) const {
  return tracking_ &&
         std::any_of(touches.begin(), touches.end(), [this](const auto& t) { return t.get() == tracking_; });
}

void Control::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  if (!enabled_) {
    View::touchesBegan(touches, event);
    return;
  }
  // Further fingers are swallowed while one is tracked; they neither send events nor reach the
  // next responder.
  if (tracking_) return;  // one finger at a time
  tracking_ = touches.front().get();
  setHighlighted(true);
  sendActionsForControlEvents(kControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  if (!tracks(touches)) {
    if (!enabled_) View::touchesMoved(touches, event);
    return;
  }
  bool inside = pointInside(tracking_->locationInView(this));
  // The look is refreshed only when the finger crosses the edge, not on every move.
  if (inside != highlighted_) setHighlighted(inside);
}

void Control::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (!tracks(touches)) {
    if (!enabled_) View::touchesEnded(touches, event);
    return;
  }
  // Must be worked out before tracking_ is cleared. Clearing it ahead of the actions lets them see
  // a control that is no longer tracking.
  bool inside = pointInside(tracking_->locationInView(this));
  tracking_ = nullptr;
  setHighlighted(false);
  sendActionsForControlEvents(inside ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  if (!tracks(touches)) {
    if (!enabled_) View::touchesCancelled(touches, event);
    return;
  }
  tracking_ = nullptr;
  setHighlighted(false);
  sendActionsForControlEvents(kControlEventTouchCancel);
}

bool Control::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) {
  auto tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
  bool single_tap = tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1;
  // Refuses only a one-finger single tap of another view; double taps, other gestures and
  // recognisers on the control itself may begin.
  return !(single_tap && recognizer.view() != this);
}
