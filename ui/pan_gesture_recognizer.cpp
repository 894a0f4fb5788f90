/*
 * Follows the centre of the fingers in window points and reports its distance from origin_ as the
 * translation. Touch-downs and lifts shift origin_ along with the centre, so a change of fingers
 * does not look like movement. Moves feed a short queue of samples from which the velocity comes,
 * and conversion to a view's coordinates waits until a caller asks.
 */
#include "ui/pan_gesture_recognizer.h"

#include <algorithm>

#include "ui/view.h"

namespace {
constexpr float kStartDistance = 10;
constexpr double kVelocityWindow = 0.1;

// A window-space vector in a view's coordinates.
Point vector_in_view(Point vector, const View* view) {
  if (!view) return vector;
  // Converting the zero point too and subtracting it cancels the view's position. For an unscaled
  // view at (50, 20), (10, 0) becomes (-40, -20) less (-50, -20), again (10, 0).
  return view->convertPointFromView(vector, nullptr) - view->convertPointFromView({0, 0}, nullptr);
}
}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
  return vector_in_view(translation_, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  Point in_window =
      view ? view->convertPointToView(translation, nullptr) - view->convertPointToView({0, 0}, nullptr)
           : translation;
  // Places the origin so that the next move, which computes centroid minus origin_, continues from
  // the given translation.
  origin_ = centroid() - in_window;
  translation_ = in_window;
  samples_.clear();
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return vector_in_view(velocity_, view); }

void PanGestureRecognizer::touchCountChanged(Point centre_before) {
  // With the centre at 100 and origin_ at 80, a second finger that moves the centre to 150 moves
  // origin_ to 130: the translation stays 20.
  origin_ = origin_ + (centroid() - centre_before);
  // Older samples hold the former centre; measured against the new one they would give a false
  // burst of speed.
  samples_.clear();
}

void PanGestureRecognizer::addSample(double time) {
  samples_.push_back({time, centroid()});
  while (samples_.size() > 2 && samples_.front().time < time - kVelocityWindow) samples_.pop_front();
  // At least two samples stay, however old, so a slow drag still has a velocity. A lone sample
  // gives dt 0 and leaves the last velocity in place.
  const Sample& first = samples_.front();
  double dt = time - first.time;
  if (dt > 0) velocity_ = (samples_.back().centre - first.centre) * static_cast<float>(1.0 / dt);
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  if (state() == GestureRecognizerState::Possible) {
    origin_ = centroid();  // the drag counts from the moment enough fingers are down
  } else {
    // The centre before these touches came down.
    Point sum;
    TouchSet active = activeTouches();
    for (const auto& touch : active) {
      if (std::find(touches.begin(), touches.end(), touch) == touches.end())
        sum = sum + touch->locationInView(nullptr);
    }
    touchCountChanged(sum * (1.0f / static_cast<float>(active.size() - touches.size())));
  }
  if (state() == GestureRecognizerState::Possible && static_cast<int>(numberOfTouches()) > max_touches_) {
    setState(GestureRecognizerState::Failed);
    return;
  }
  addSample(event.timestamp);
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const TouchEvent& event) {
  int touches = static_cast<int>(numberOfTouches());
  // While too few fingers are down the origin follows them, so their movement does not count
  // towards the start distance.
  if (state() == GestureRecognizerState::Possible && touches < min_touches_) origin_ = centroid();
  translation_ = centroid() - origin_;
  addSample(event.timestamp);
  if (state() == GestureRecognizerState::Possible) {
    if (touches >= min_touches_ && touches <= max_touches_ &&
        point_distance(centroid(), origin_) >= kStartDistance) {
      setState(GestureRecognizerState::Began);
    }
    return;
  }
  setState(GestureRecognizerState::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  bool running = state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed;
  // The lifted touches are no longer active, so both groups are summed to find the centre before
  // the lift.
  if (static_cast<int>(numberOfTouches()) >= min_touches_) {
    // Fingers left: the centre jumps to theirs; keep the translation.
    Point sum;
    for (const auto& touch : touches) sum = sum + touch->locationInView(nullptr);
    TouchSet active = activeTouches();
    for (const auto& touch : active) sum = sum + touch->locationInView(nullptr);
    touchCountChanged(sum * (1.0f / static_cast<float>(active.size() + touches.size())));
    return;
  }
  if (event.timestamp - (samples_.empty() ? event.timestamp : samples_.back().time) > kVelocityWindow) {
    velocity_ = {};  // the fingers rested before lifting
  }
  setState(running ? GestureRecognizerState::Ended : GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset() {
  translation_ = {};
  samples_.clear();
}
