#pragma once

#include <memory>
#include <string>

#include "ui/view.h"

class Button;
class Label;
class TDSideButton;

// Told which button of a side menu was tapped; it deselects the others.
class TDSideButtonDelegate {
 public:
  virtual ~TDSideButtonDelegate() = default;
  virtual void buttonTap(TDSideButton& button, int index) = 0;
};

// A button of a vertical side menu, 190 x 50 points at (780, y): its title in capitals as a tappable
// button while normal, as a large green caption (that takes no taps) while selected. Main thread
// only.
class TDSideButton : public View {
 public:
  TDSideButton(const std::string& title, int position, int index);

  // Selected shows the caption in place of the button.
  void setSelected(bool selected);
  bool isSelected() const;
  // The button's own action: selects it and tells the delegate; nothing while selected.
  void buttonTap();

  int index() const { return index_; }
  void setDelegate(std::weak_ptr<TDSideButtonDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<Button>& button() const { return button_; }
  const std::shared_ptr<Label>& disabledLabel() const { return disabledLabel_; }

 private:
  int index_;
  std::shared_ptr<Label> disabledLabel_;
  std::shared_ptr<Button> button_;
  std::weak_ptr<TDSideButtonDelegate> delegate_;
};
