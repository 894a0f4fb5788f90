#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/toolkit/td_alert.h"
#include "platform/foundation/json_fwd.h"
#include "ui/gesture_recognizer.h"

class Label;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class RatingStar;

// The dialog in which the player gives a published track one to five stars: pressing on the row of
// stars and sliding along it lights them, lifting the finger ends the input for good and submits.
// A track rated on this device before, or not yet finished forwards, is refused on the spot; else
// the rating goes to the game server and is kept on this device only once the server accepted it,
// so a rating that could not be sent can be given again later. An answer that comes after the
// dialog closed still keeps an accepted rating. Main thread only.
class RatingAlert : public TDAlert, private GestureRecognizerDelegate {
 public:
  static constexpr int kStarCount = 5;
  // The status line's fade out and in.
  static constexpr double kStatusFadeSeconds = 0.2;
  static constexpr const char* kAlreadyRatedText = "You have already rated this track.";
  static constexpr const char* kNotFinishedText = "You must first complete this track to rate.";

  // Reads "id" of the track, or "track_id" when it has no "id".
  explicit RatingAlert(const Json& trackInfo);
  ~RatingAlert() override;

  // The action of both recognisers.
  void panRating(GestureRecognizer& recognizer);
  // Ends the input and submits.
  void endRating();
  // Checks, sends and, once accepted, stores.
  void uploadRating();
  // Lights the first `count` stars and dims the others.
  void setRating(int count);
  // Fades the status line out, then in with the text.
  void updateStatus(const std::string& text);

  int rating() const { return rating_; }
  const std::string& trackId() const { return trackId_; }
  const std::array<std::shared_ptr<RatingStar>, kStarCount>& stars() const { return stars_; }
  const std::shared_ptr<View>& touchView() const { return touchView_; }
  const std::shared_ptr<Label>& statusLabel() const { return statusLabel_; }
  // The status text asked for last (the label shows it once its fade is through).
  const std::string& status() const { return status_; }
  const std::shared_ptr<LongPressGestureRecognizer>& tapRecognizer() const { return tapRecognizer_; }
  const std::shared_ptr<PanGestureRecognizer>& panRecognizer() const { return panRecognizer_; }
  bool isInputOver() const { return inputOver_; }

 private:
  bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&) override {
    return true;
  }
  void ratingAnswered(bool accepted);
  std::weak_ptr<GestureRecognizerDelegate> recognizerDelegate();

  std::string trackId_;
  std::string status_;
  std::shared_ptr<Label> statusLabel_;
  std::array<std::shared_ptr<RatingStar>, kStarCount> stars_;
  std::shared_ptr<View> touchView_;
  std::shared_ptr<LongPressGestureRecognizer> tapRecognizer_;
  std::shared_ptr<PanGestureRecognizer> panRecognizer_;
  int rating_ = 0;
  bool inputOver_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
