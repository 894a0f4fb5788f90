/*
 * Turns focus and the primary action into two optional callbacks while refusing touches; a focus
 * callback runs once per real change, not per state change.
 */
#include "app/career/career_card_focus.h"

CareerCardFocus::CareerCardFocus(const Rect& frame) : Control(frame) {}

std::shared_ptr<View> CareerCardFocus::hitTest(Point /*point*/) { return nullptr; }

void CareerCardFocus::performPrimaryAction() {
  if (isEnabled() && on_press_) on_press_();
}

void CareerCardFocus::stateDidChange() {
  Control::stateDidChange();
  if (isFocused() == shown_focused_) return;
  shown_focused_ = isFocused();
  if (on_focus_change_) on_focus_change_(shown_focused_);
}
