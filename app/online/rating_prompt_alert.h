#pragma once

#include <memory>
#include <string>

#include "app/toolkit/td_alert.h"

class ImageView;
class Label;
class TDZoomingButton;

// The full-screen question whether the player would rate the game: a picture, a thank-you caption,
// the question and "NEVER", "LATER" and "RATE NOW", which come in one after another. Only its
// buttons close it (the back action does not; Escape and B press LATER); each reports the answer with the
// trigger it was shown for. Main thread only.
class RatingPromptAlert : public TDAlert {
 public:
  // Escape and B press LATER.
  std::shared_ptr<Control> escapeButton() const override;
  static constexpr double kStepSeconds = 0.3;

  RatingPromptAlert();

  void showWithTrigger(const std::string& trigger);
  void show() override;
  void rateNow();
  void rateLater();
  void rateNever();
  // The answer ("ShortRate", "MidNotNow", "LongNever" ...) to the analytics log.
  void reportEventWithResponse(const std::string& response);

  const std::string& trigger() const { return trigger_; }
  const std::shared_ptr<ImageView>& motive() const { return motive_; }
  const std::shared_ptr<Label>& caption() const { return captionLabel_; }
  const std::shared_ptr<Label>& subcaption() const { return subcaption_; }
  const std::shared_ptr<TDZoomingButton>& nowButton() const { return nowButton_; }
  const std::shared_ptr<TDZoomingButton>& laterButton() const { return laterButton_; }
  const std::shared_ptr<TDZoomingButton>& neverButton() const { return neverButton_; }

 private:
  void showCaption();
  void showButtons();

  std::shared_ptr<ImageView> motive_;
  std::shared_ptr<Label> subcaption_;
  std::shared_ptr<TDZoomingButton> nowButton_;
  std::shared_ptr<TDZoomingButton> laterButton_;
  std::shared_ptr<TDZoomingButton> neverButton_;
  std::string trigger_;
};
