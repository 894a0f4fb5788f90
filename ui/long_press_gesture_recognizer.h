#pragma once

#include "platform/foundation/run_loop.h"
#include "ui/gesture_recognizer.h"

// A press of `numberOfTouchesRequired` fingers held `minimumPressDuration` seconds (0: at once)
// without moving more than `allowableMovement` points; then it follows the fingers (Changed at
// every move) until they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  double minimumPressDuration() const { return minimum_press_duration_; }
  void setMinimumPressDuration(double seconds) { minimum_press_duration_ = seconds < 0 ? 0 : seconds; }
  float allowableMovement() const { return allowable_movement_; }
  void setAllowableMovement(float points) { allowable_movement_ = points; }
  int numberOfTouchesRequired() const { return touches_required_; }
  void setNumberOfTouchesRequired(int touches) { touches_required_ = touches < 1 ? 1 : touches; }

 protected:
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void reset() override;

 private:
  double minimum_press_duration_ = 0.5;
  float allowable_movement_ = 10;
  int touches_required_ = 1;
  Point start_;
  RunLoopHandle press_timer_;
};
