#pragma once

#include <functional>

#include "ui/control.h"

// The keyboard's and a game controller's way onto a career card: an invisible control over the card
// that can take the focus but no touch (touches go on to the list under it). Focusing it highlights
// its card; A or Return presses the card.
class CareerCardFocus : public Control {
 public:
  explicit CareerCardFocus(const Rect& frame);

  // What focusing (true) and leaving (false) do, and what a press does.
  void setOnFocusChange(std::function<void(bool focused)> action) { on_focus_change_ = std::move(action); }
  void setOnPress(std::function<void()> action) { on_press_ = std::move(action); }

  std::shared_ptr<View> hitTest(Point point) override;
  void performPrimaryAction() override;

 protected:
  void stateDidChange() override;

 private:
  std::function<void(bool)> on_focus_change_;
  std::function<void()> on_press_;
  bool shown_focused_ = false;
};
