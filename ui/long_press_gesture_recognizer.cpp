/*
 * Recognises a held press with a timer: when the required number of fingers is down, it starts,
 * and its firing moves the state from Possible to Began. Until then an extra finger, too much
 * movement or a lifted finger cancels the timer and fails the gesture.
 */
#include "ui/long_press_gesture_recognizer.h"

#include "ui/ui_run_loop.h"

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const TouchEvent&) {
  int touches = static_cast<int>(numberOfTouches());
  if (state() != GestureRecognizerState::Possible) return;
  if (touches > touches_required_) {
    press_timer_.cancel();
    setState(GestureRecognizerState::Failed);
    return;
  }
  // With too few fingers the state stays Possible, so a later touch can complete the count.
  if (touches < touches_required_) return;
  start_ = centroid();
  if (minimum_press_duration_ <= 0) {
    setState(GestureRecognizerState::Began);
    return;
  }
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  press_timer_ =
      ui_run_loop().after(minimum_press_duration_, weak, [this] { setState(GestureRecognizerState::Began); });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const TouchEvent&) {
  if (state() == GestureRecognizerState::Possible) {
    // With the default of 10, a centroid moved by (8, 6) is exactly 10 away and still passes.
    if (point_distance(centroid(), start_) > allowable_movement_) {
      press_timer_.cancel();
      setState(GestureRecognizerState::Failed);
    }
    return;
  }
  setState(GestureRecognizerState::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const TouchEvent&) {
  press_timer_.cancel();
  bool running = state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed;
  setState(running ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
}

void LongPressGestureRecognizer::reset() { press_timer_.cancel(); }
