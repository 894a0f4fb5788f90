/*
 * Counts taps from the touch callbacks: a touch-down adds fingers to the current tap, and the lift
 * of the last one completes the tap or fails the gesture. Between taps a run-loop timer waits for
 * the next touch-down, which cancels it. reset() clears the counts for a new attempt.
 */
#include "ui/tap_gesture_recognizer.h"

#include "ui/ui_run_loop.h"

namespace {
constexpr float kMaxMovement = 10;
constexpr float kMaxTapDistance = 45;
constexpr double kMaxTapInterval = 0.35;
}  // namespace

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent&) {
  next_tap_deadline_.cancel();
  touches_this_tap_ += static_cast<int>(touches.size());
  if (static_cast<int>(numberOfTouches()) > touches_required_) {
    setState(GestureRecognizerState::Failed);
    return;
  }
  for (const auto& touch : touches) {
    Point p = touch->locationInView(nullptr);
    starts_.push_back({touch.get(), p});
    // Later taps are measured from this first point, so drift adds up: with taps at x = 0, 30 and
    // 60 the third is 60 points off and fails.
    if (taps_ == 0 && starts_.size() == 1) first_tap_ = p;
    if (taps_ > 0 && point_distance(p, first_tap_) > kMaxTapDistance) {
      setState(GestureRecognizerState::Failed);
      return;
    }
  }
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const TouchEvent&) {
  for (const auto& touch : touches) {
    for (const auto& [started, start] : starts_) {
      if (started == touch.get() && point_distance(touch->locationInView(nullptr), start) > kMaxMovement) {
        setState(GestureRecognizerState::Failed);
        return;
      }
    }
  }
}

void TapGestureRecognizer::touchesEnded(const TouchSet&, const TouchEvent&) {
  if (numberOfTouches() > 0) return;  // the tap ends when its last finger lifts
  // One finger where two are required fails here.
  if (touches_this_tap_ != touches_required_) {
    setState(GestureRecognizerState::Failed);
    return;
  }
  ++taps_;
  touches_this_tap_ = 0;
  starts_.clear();
  if (taps_ >= taps_required_) {
    setState(GestureRecognizerState::Ended);
    return;
  }
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  next_tap_deadline_ =
      ui_run_loop().after(kMaxTapInterval, weak, [this] { setState(GestureRecognizerState::Failed); });
}

void TapGestureRecognizer::reset() {
  next_tap_deadline_.cancel();
  taps_ = 0;
  touches_this_tap_ = 0;
  starts_.clear();
}

// A double tap stays possible after a single tap was recognised: 1 < 2, so this returns false for
// it.
bool TapGestureRecognizer::canBePreventedByGestureRecognizer(const GestureRecognizer& other) const {
  auto tap = dynamic_cast<const TapGestureRecognizer*>(&other);
  return !(tap && tap->taps_required_ < taps_required_);
}
