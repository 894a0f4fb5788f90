#pragma once

#include <memory>

#include "app/toolkit/td_alert.h"

class Label;
class TDBlurredButton;

// The steering sensitivity dialog of the controls panel: LOW, MEDIUM and HIGH with a note on the
// chosen one. Each tap stores the value and announces it, the dialog staying open; only CLOSE
// closes it (as dismissed). It opens silently and never takes the back action.
class OptionsSteeringSensitivity : public TDAlert {
 public:
  static constexpr int kLow = 3;
  static constexpr int kMedium = 2;
  static constexpr int kHigh = 1;

  OptionsSteeringSensitivity();

  // Fades in; the dialog is not marked displayed, so back leaves it open.
  void show() override;
  // CLOSE.
  void cancel() override;
  // Marks the stored value's button and shows its note.
  void update();
  // Stores the tapped button's value, announces it and updates.
  void buttonTap(const TDBlurredButton& button);

  int storedSensitivity() const { return s_type_; }
  const std::shared_ptr<TDBlurredButton>& lowButton() const { return lowButton_; }
  const std::shared_ptr<TDBlurredButton>& mediumButton() const { return mediumButton_; }
  const std::shared_ptr<TDBlurredButton>& highButton() const { return highButton_; }
  const std::shared_ptr<Label>& noteLabel() const { return noteLabel_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }

 private:
  using ChoiceSlot = std::shared_ptr<TDBlurredButton> OptionsSteeringSensitivity::*;
  std::shared_ptr<TDBlurredButton> addChoice(const char* title, float centreY, ChoiceSlot slot);

  int s_type_ = 0;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<TDBlurredButton> lowButton_;
  std::shared_ptr<TDBlurredButton> mediumButton_;
  std::shared_ptr<TDBlurredButton> highButton_;
  std::shared_ptr<Label> noteLabel_;
};
