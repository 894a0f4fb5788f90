#pragma once

#include <memory>

#include "app/toolkit/td_alert.h"

class Control;
class TDBlurredButton;
class TDZoomingButton;

// The hot-seat lobby's dialog of the two party rules: who drives first, and what a restart does.
// Each tap is saved at once and CONFIRM only closes it. It opens silently.
class HotSeatRulesAlert : public TDAlert {
 public:
  // Escape and B press CONFIRM, which only closes it.
  std::shared_ptr<Control> escapeButton() const override;
  explicit HotSeatRulesAlert(const Rect& frame);

  // Sets the rule of the tapped button, then update.
  void buttonTap(Control& sender);
  // Marks the button of each current rule as selected.
  void update();
  void close() { hide(false); }

  const std::shared_ptr<TDBlurredButton>& orderBestFirstButton() const { return orderBestFirstButton_; }
  const std::shared_ptr<TDBlurredButton>& orderWorstFirstButton() const { return orderWorstFirstButton_; }
  const std::shared_ptr<TDBlurredButton>& restStartButton() const { return restStartButton_; }
  const std::shared_ptr<TDBlurredButton>& restCheckButton() const { return restCheckButton_; }
  const std::shared_ptr<TDBlurredButton>& restForbiddenButton() const { return restForbiddenButton_; }
  const std::shared_ptr<TDZoomingButton>& confirmRulesButton() const { return confirmRulesButton_; }

 private:
  std::shared_ptr<TDBlurredButton> orderBestFirstButton_;
  std::shared_ptr<TDBlurredButton> orderWorstFirstButton_;
  std::shared_ptr<TDBlurredButton> restStartButton_;
  std::shared_ptr<TDBlurredButton> restCheckButton_;
  std::shared_ptr<TDBlurredButton> restForbiddenButton_;
  std::shared_ptr<TDZoomingButton> confirmRulesButton_;
};
