#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/geometry.h"
#include "ui/responder.h"

class View;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger (or the mouse with its button held) from touch-down to lift-off. Its view is the one
// hit when it began, for its whole life, even if that view leaves the tree.
class Touch {
 public:
  // The position, and the position at the previous event of this touch, in the view's
  // coordinates; null gives window coordinates.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;

  TouchPhase phase() const { return phase_; }
  double timestamp() const { return timestamp_; }
  // 1 for a single tap; 2 when it began soon after and near a touch that ended, and so on.
  int tapCount() const { return tap_count_; }
  const std::shared_ptr<View>& view() const { return view_; }
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

 private:
  friend class Window;
  friend class GestureRecognizer;

  int64_t id_ = 0;
  TouchPhase phase_ = TouchPhase::Began;
  double timestamp_ = 0;
  int tap_count_ = 1;
  Point location_;           // window points
  Point previous_location_;  // window points
  std::shared_ptr<View> view_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  bool delivered_to_view_ = false;   // the view got touchesBegan
  bool cancelled_for_view_ = false;  // a recogniser took the touch from its view
  bool finished_for_view_ = false;   // the view got touchesEnded or touchesCancelled
};

// The touches of one input event: every touch down at that moment, those that did not change
// included (in phase Stationary).
struct TouchEvent {
  double timestamp = 0;
  TouchSet allTouches;
};
