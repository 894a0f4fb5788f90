#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/foundation/weak_owner.h"
#include "ui/view.h"

// The events a control sends to its targets, or-ed together.
using ControlEvents = uint32_t;
enum : ControlEvents {
  kControlEventTouchDown = 1u << 0,
  kControlEventTouchUpInside = 1u << 6,
  kControlEventTouchUpOutside = 1u << 7,
  kControlEventTouchCancel = 1u << 8,
  kControlEventValueChanged = 1u << 12,
};

// A view that turns its first touch into control events for target-action pairs: touch down,
// then touch up inside or outside its bounds (or touch cancel when a gesture recogniser took the
// touch). It is highlighted while the finger is down inside it. A disabled control sends nothing
// and passes its touches on to the next responder. Gesture recognisers of other views that look
// for a single one-finger tap do not begin on a control's touch, so its actions win.
class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;

  using View::View;

  // The action is dropped once `target` dies; an empty owner keeps it for good.
  void addTarget(WeakOwner target, Action action, ControlEvents events);
  // Removes the target's actions for these events (all its actions for 0); `target` is any
  // pointer to the owner, of whichever base.
  void removeTarget(const WeakOwner& target, ControlEvents events);
  // Calls the actions of these events, in the order they were added.
  void sendActionsForControlEvents(ControlEvents events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  // The state setters also ask for the content to be drawn again in its new look.
  virtual void setSelected(bool selected) {
    selected_ = selected;
    stateDidChange();
  }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    stateDidChange();
  }
  bool isTracking() const { return tracking_ != nullptr; }

  // Focus of a game controller or the keyboard: whether it may take it (enabled controls do, and
  // those told to while disabled), whether it has it (the window sets it and shows a ring around
  // it), and what a press of A or Return on it does (a touch down and up inside, by default; nothing
  // while disabled).
  virtual bool canBecomeFocused() const { return enabled_ || focusable_while_disabled_; }
  // A control that is on its way (fading in before it works) keeps the focus from going elsewhere.
  void setFocusableWhileDisabled(bool focusable) { focusable_while_disabled_ = focusable; }
  bool isFocused() const { return focused_; }
  void setFocused(bool focused);
  virtual void performPrimaryAction();

  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;
  bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) override;

 protected:
  // After a change of the enabled, selected or highlighted state: shows the new look.
  virtual void stateDidChange() { setNeedsDisplay(); }

 private:
  struct Target {
    WeakOwner owner;
    Action action;
    ControlEvents events;
  };
  bool tracks(const TouchSet& touches) const;

  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool focused_ = false;
  bool focusable_while_disabled_ = false;
  std::shared_ptr<View> focus_ring_;
  const Touch* tracking_ = nullptr;
};
