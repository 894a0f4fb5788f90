#pragma once

#include <climits>
#include <deque>

#include "ui/gesture_recognizer.h"

// A drag of `minimumNumberOfTouches` to `maximumNumberOfTouches` fingers. It begins once the
// fingers' centre has moved 10 points, then reports Changed at every move and ends when fewer
// fingers than the minimum are left. More fingers than the maximum before it begins fail it.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  int minimumNumberOfTouches() const { return min_touches_; }
  void setMinimumNumberOfTouches(int touches) { min_touches_ = touches < 1 ? 1 : touches; }
  int maximumNumberOfTouches() const { return max_touches_; }
  void setMaximumNumberOfTouches(int touches) { max_touches_ = touches; }

  // How far the fingers' centre moved since the touch-down (or the last setTranslation), in the
  // view's coordinates (null: window).
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second over the last 0.1 s of moves; kept after the end.
  Point velocityInView(const View* view) const;

 protected:
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void reset() override;

 private:
  struct Sample {
    double time;
    Point centre;
  };
  // The change of touches moves the centre; the origin moves with it so the translation holds.
  void touchCountChanged(Point centre_before);
  void addSample(double time);

  int min_touches_ = 1;
  int max_touches_ = INT_MAX;
  Point origin_;       // window points
  Point translation_;  // window points
  Point velocity_;     // window points per second
  std::deque<Sample> samples_;
};
