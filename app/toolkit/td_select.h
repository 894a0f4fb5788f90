#pragma once

#include <memory>
#include <string>

#include "ui/view.h"

class Button;
class ImageView;
class Label;
class TDSelect;

// Told of a tap on a select's plus (+1) or minus (-1) button. The delegate holds the value, keeps
// it within its own limits and shows it with updateText.
class TDSelectDelegate {
 public:
  virtual ~TDSelectDelegate() = default;
  virtual void selectDidChangeValue(TDSelect& select, int increment) = 0;
};

// A plus/minus stepper on a rounded backing with the value's text between its two round buttons.
// It keeps no value and no limits: every tap goes to the delegate. Lengths are in points, not
// scaled; the text is 12 phone-scale points.
class TDSelect : public View {
 public:
  explicit TDSelect(const Rect& frame);

  void setDelegate(std::weak_ptr<TDSelectDelegate> delegate) { delegate_ = std::move(delegate); }
  void plus();
  void minus();
  void updateText(const std::string& text);

  const std::shared_ptr<Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<Button>& plusButton() const { return plusButton_; }
  const std::shared_ptr<Button>& minusButton() const { return minusButton_; }

 private:
  void tell(int increment);

  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<Button> plusButton_;
  std::shared_ptr<Button> minusButton_;
  std::shared_ptr<Label> countLabel_;
  std::weak_ptr<TDSelectDelegate> delegate_;
};
