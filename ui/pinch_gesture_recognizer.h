#pragma once

#include "ui/gesture_recognizer.h"

// Two fingers moving apart or together. It begins once their distance has changed by 8 points;
// `scale` is the distance now over the distance at the touch-down (or at the last setScale),
// `velocity` its change per second. Ends when a finger lifts.
class PinchGestureRecognizer : public GestureRecognizer {
 public:
  float scale() const { return scale_; }
  void setScale(float scale);
  float velocity() const { return velocity_; }

 protected:
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void reset() override;

 private:
  float spread() const;

  float start_spread_ = 0;  // finger distance at scale 1
  float first_spread_ = 0;  // finger distance at the touch-down
  float scale_ = 1;
  float velocity_ = 0;
  double last_time_ = 0;
};
