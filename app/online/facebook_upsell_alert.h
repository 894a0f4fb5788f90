#pragma once

#include <memory>
#include <vector>

#include "app/toolkit/td_alert.h"

class ImageView;
class Label;
class TDZoomingButton;

// The full-screen invitation to sign in with a social account: a picture, the caption, three lines
// on what the sign-in brings (revealed one after another), a privacy note, and "CANCEL" and
// "SIGN IN". Only its buttons close it (the back action does not; Escape and B press CANCEL): "SIGN IN"
// starts the root controller's sign-in, "CANCEL" also signs the social account out. Added to the alert layer
// by the root controller, which then shows it. Main thread only.
class FacebookUpsellAlert : public TDAlert {
 public:
  // Escape and B press CANCEL.
  std::shared_ptr<Control> escapeButton() const override;
  static constexpr double kFadeSeconds = 0.3;
  static constexpr double kLineSeconds = 0.2;
  static constexpr double kNoteSeconds = 0.6;

  explicit FacebookUpsellAlert(const Rect& frame);

  // The opening and the reveal of the lines.
  void show() override;
  void animateNext();
  // "SIGN IN".
  void signIn();
  // "CANCEL".
  using TDAlert::hide;
  void hide();

  const std::shared_ptr<ImageView>& motive() const { return motive_; }
  const std::shared_ptr<Label>& caption() const { return captionLabel_; }
  const std::shared_ptr<View>& labelsView() const { return labelsView_; }
  const std::vector<std::shared_ptr<Label>>& labels() const { return labels_; }
  const std::shared_ptr<Label>& label4() const { return label4_; }
  const std::shared_ptr<TDZoomingButton>& closeButton() const { return closeButton_; }
  const std::shared_ptr<TDZoomingButton>& signButton() const { return signButton_; }
  int animationIndex() const { return animationIndex_; }

 private:
  // Fades out, leaves the alert layer and tells the root controller.
  void close();

  std::shared_ptr<ImageView> motive_;
  std::shared_ptr<View> labelsView_;
  std::vector<std::shared_ptr<Label>> labels_;
  std::shared_ptr<Label> label4_;
  std::shared_ptr<TDZoomingButton> closeButton_;
  std::shared_ptr<TDZoomingButton> signButton_;
  int animationIndex_ = 0;
};
