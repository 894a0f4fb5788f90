/*
 * Turns the distance between two fingers into a scale relative to start_spread_. The second
 * touch-down sets that base, moves divide the current distance by it, and setScale changes it so
 * that later moves continue from the given scale. Having fewer than two fingers left ends a
 * running pinch and fails one that never began.
 */
#include "ui/pinch_gesture_recognizer.h"

#include <cmath>

namespace {
constexpr float kStartChange = 8;
}

float PinchGestureRecognizer::spread() const {
  TouchSet touches = activeTouches();
  if (touches.size() < 2) return start_spread_;
  return point_distance(touches[0]->locationInView(nullptr), touches[1]->locationInView(nullptr));
}

void PinchGestureRecognizer::setScale(float scale) {
  // At a spread of 200, setScale(2) makes the base 100, so a move to 210 reports 2.1.
  if (scale > 0) start_spread_ = spread() / scale;
  scale_ = scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const TouchEvent& event) {
  if (numberOfTouches() > 2 && state() == GestureRecognizerState::Possible) {
    setState(GestureRecognizerState::Failed);
    return;
  }
  if (numberOfTouches() == 2) {
    first_spread_ = start_spread_ = spread();
    last_time_ = event.timestamp;
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const TouchEvent& event) {
  // A zero base, as when both fingers share a point, would divide by zero.
  if (numberOfTouches() != 2 || start_spread_ <= 0) return;
  float now_spread = spread();
  if (state() == GestureRecognizerState::Possible) {
    // Fingers first 100 apart report nothing at 106; at 110 the pinch begins with scale 1.1, the
    // whole change included.
    if (std::fabs(now_spread - first_spread_) < kStartChange) return;
  }
  float scale = now_spread / start_spread_;
  double dt = event.timestamp - last_time_;
  if (dt > 0) velocity_ = static_cast<float>((scale - scale_) / dt);
  scale_ = scale;
  last_time_ = event.timestamp;
  setState(state() == GestureRecognizerState::Possible ? GestureRecognizerState::Began
                                                       : GestureRecognizerState::Changed);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const TouchEvent&) {
  if (numberOfTouches() >= 2) return;
  bool running = state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed;
  setState(running ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
}

void PinchGestureRecognizer::reset() {
  start_spread_ = first_spread_ = 0;
  scale_ = 1;
  velocity_ = 0;
}
