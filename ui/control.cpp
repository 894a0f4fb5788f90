#include "ui/control.h"

#include <algorithm>

#include "ui/tap_gesture_recognizer.h"
#include "ui/touch.h"

void Control::addTarget(WeakOwner target, Action action, ControlEvents events) {
  targets_.push_back({std::move(target), std::move(action), events});
}

void Control::removeTarget(const WeakOwner& target, ControlEvents events) {
  for (auto& t : targets_) {
    if (weak_owner_same(t.owner, target)) t.events &= events ? ~events : 0;
  }
  std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

void Control::sendActionsForControlEvents(ControlEvents events) {
  auto keep = shared_from_this();
  auto targets = targets_;
  for (const auto& target : targets) {
    if (!(target.events & events)) continue;
    std::shared_ptr<const void> keep_owner;
    if (weak_owner_lock(target.owner, keep_owner)) target.action(*this);
  }
  std::erase_if(targets_, [](const Target& t) { return weak_owner_is_set(t.owner) && t.owner.expired(); });
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  stateDidChange();
  if (!enabled && tracking_) {
    tracking_ = nullptr;
    setHighlighted(false);
  }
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
  if (inside != highlighted_) setHighlighted(inside);
}

void Control::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (!tracks(touches)) {
    if (!enabled_) View::touchesEnded(touches, event);
    return;
  }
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
  return !(single_tap && recognizer.view() != this);
}
