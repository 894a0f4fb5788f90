#pragma once

#include <memory>

#include "app/toolkit/td_alert.h"

class ImageView;
class Label;

// The notice about game controllers opened from the controls panel: a pad's picture and that a
// connected controller is active during races. It opens silently, never takes the back action and
// closes only through OK (as dismissed).
class GameControllerAlert : public TDAlert {
 public:
  static constexpr double kFadeSeconds = 0.3;
  static constexpr const char* kNotice =
      "When connected, your game controller will automatically be active during race";

  GameControllerAlert();

  // Fades in; the dialog is not marked displayed, so back leaves it open.
  void show() override;
  // OK.
  void cancel() override;

  const std::shared_ptr<ImageView>& picture() const { return picture_; }
  const std::shared_ptr<Label>& noticeLabel() const { return noticeLabel_; }

 private:
  std::shared_ptr<ImageView> picture_;
  std::shared_ptr<Label> noticeLabel_;
};
