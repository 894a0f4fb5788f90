#pragma once

#include <utility>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "ui/gesture_recognizer.h"

// Recognises `numberOfTapsRequired` taps of `numberOfTouchesRequired` fingers in a row. It fails
// when a finger moves more than 10 points, when a further tap starts more than 45 points from the
// first or not within 0.35 s of the previous tap's end, or when more fingers come down.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  int numberOfTapsRequired() const { return taps_required_; }
  void setNumberOfTapsRequired(int taps) { taps_required_ = taps < 1 ? 1 : taps; }
  int numberOfTouchesRequired() const { return touches_required_; }
  void setNumberOfTouchesRequired(int touches) { touches_required_ = touches < 1 ? 1 : touches; }

 protected:
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void reset() override;
  bool canBePreventedByGestureRecognizer(const GestureRecognizer& other) const override;
  int priority() const override { return taps_required_; }

 private:
  int taps_required_ = 1;
  int touches_required_ = 1;
  int taps_ = 0;
  int touches_this_tap_ = 0;
  Point first_tap_;
  // Where each finger of the current tap came down.
  std::vector<std::pair<const Touch*, Point>> starts_;
  RunLoopHandle next_tap_deadline_;
};
