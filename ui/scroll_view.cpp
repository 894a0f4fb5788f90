/*
 * Turns drags, wheel turns and timed motions into changes of the bounds' origin, which pass
 * through moveContentOffset so that the subclass hook, the indicators and the delegate hear of
 * each one. The pan recognizer drives dragBegan, dragMoved and dragEnded, and the release decides
 * between resting, a glide and a page settle. motion_ names the one motion in progress, and a
 * single timer steps it through tick. Completions run once motion_ is back to None, so they may
 * start a new motion. Moving the offset needs a view owned by a shared_ptr, because
 * shared_from_this keeps it alive during callbacks.
 */
#include "ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "ui/animation_timing.h"
#include "ui/pan_gesture_recognizer.h"
#include "ui/ui_run_loop.h"

namespace {

// A released drag slower than this (points per second) does not glide.
constexpr float kMinGlideSpeed = 10.0f;
// A paging release faster than this goes on to the next page in its direction.
constexpr float kPageFlickSpeed = 200.0f;
// The spring that pulls an overshooting offset back (critically damped, radians per second).
constexpr float kBounceStiffness = 12.0f;
constexpr double kPageSettleDuration = 0.3;
constexpr double kDefaultAnimationDuration = 0.3;
// Scroll indicators: thickness, distance from the edges, shortest length, how long they stay after
// the last move and how long they take to fade.
constexpr float kIndicatorThickness = 3;
constexpr float kIndicatorMargin = 2;
constexpr float kIndicatorMinLength = 8;
constexpr double kIndicatorLinger = 0.5;
constexpr double kIndicatorFade = 0.25;

// Lets the loops below treat x (axis 0) and y (axis 1) alike; this overload returns a reference,
// so it can also be assigned to.
float& axis_of(Point& p, int axis) { return axis == 0 ? p.x : p.y; }
float axis_of(const Point& p, int axis) { return axis == 0 ? p.x : p.y; }

}  // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame), pan_(std::make_shared<PanGestureRecognizer>()) {
  setClipsToBounds(true);
  pan_->addTarget({}, [this](GestureRecognizer&) { panChanged(); });
  addGestureRecognizer(pan_);
  // The bars are made once and stay out of the tree until showIndicators adds them as subviews.
  for (auto& bar : indicators_) {
    bar = std::make_shared<View>();
    bar->setUserInteractionEnabled(false);
    bar->setBackgroundColor(Color::white(0, 0.45f));
    bar->layer().cornerRadius = kIndicatorThickness / 2;
  }
}

ScrollView::~ScrollView() {
  // Both timers' callbacks use this view through a raw `this`, so they are cancelled before it
  // goes.
  timer_.cancel();
  indicator_fade_.cancel();
}

Point ScrollView::minContentOffset() const { return {-content_inset_.left, -content_inset_.top}; }

Point ScrollView::maxContentOffset() const {
  Point min = minContentOffset();
  // The maximum never falls below the minimum, so short content rests at its start, and std::clamp
  // gets the ordered limits it requires. With a top inset of 20, content 100 high and a view 480
  // high, max(-20, -380) leaves -20 as the only resting offset.
  return {std::max(min.x, content_size_.width + content_inset_.right - bounds().size.width),
          std::max(min.y, content_size_.height + content_inset_.bottom - bounds().size.height)};
}

// The pan recognizer's enabled flag is the only record of this setting; scrollWheel reads it too,
// so disabling scrolling stops the wheel as well as drags.
bool ScrollView::isScrollEnabled() const { return pan_->isEnabled(); }

void ScrollView::setScrollEnabled(bool enabled) { pan_->setEnabled(enabled); }

void ScrollView::setContentOffset(Point offset) {
  stopMotion();
  moveContentOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (animated) {
    animateContentOffset(offset, kDefaultAnimationDuration);
  } else {
    setContentOffset(offset);
  }
}

void ScrollView::animateContentOffset(Point offset, double duration, std::function<void(bool)> completion) {
  // Stopping comes first because it may run the previous animation's completion, which could move
  // the offset; the start point is read after that.
  stopMotion();
  animation_from_ = contentOffset();
  animation_to_ = offset;
  animation_start_ = ui_run_loop().now();
  animation_duration_ = duration;
  animation_completion_ = std::move(completion);
  startMotion(Motion::Animation);
}

void ScrollView::moveContentOffset(Point offset) {
  // An unchanged offset ends here, so neither the subclass hook nor the delegate is called for it.
  if (offset == contentOffset()) return;
  // The hook or the delegate may drop the last outside reference to this view; the local pointer
  // keeps it alive until the method returns.
  auto keep = shared_from_this();
  setBounds({offset, bounds().size});
  contentOffsetDidChange();
  // Offset animations and plain offset changes do not bring up the bars; only a drag, a glide or a
  // settle does.
  if (dragging_ || motion_ == Motion::Glide || motion_ == Motion::Settle) showIndicators();
  if (auto delegate = delegate_.lock()) delegate->scrollViewDidScroll(*this);
}

bool ScrollView::scrollWheel(Point /*location*/, Point delta) {
  // A row that scrolls only sideways takes a vertical wheel's turn sideways: most wheels turn only
  // up and down.
  const Point lo = minContentOffset();
  const Point hi = maxContentOffset();
  if (delta.x == 0 && hi.x > lo.x && !(hi.y > lo.y)) delta = {delta.y, 0};
  Point offset = contentOffset();
  Point wanted = offset;
  for (int axis = 0; axis < 2; ++axis) {
    if (!isScrollEnabled() || !scrollsOnAxis(axis)) continue;
    float lo = axis_of(minContentOffset(), axis);
    float hi = axis_of(maxContentOffset(), axis);
    // An offset already at its limit clamps to itself. With limits 0 and 300, offset 290 and delta
    // 40 the result is 300; the next turn changes nothing and returns false.
    axis_of(wanted, axis) = std::clamp(axis_of(offset, axis) + axis_of(delta, axis), lo, hi);
  }
  if (wanted == offset) return false;
  auto keep = shared_from_this();
  stopMotion();
  moveContentOffset(wanted);
  // stopMotion has set motion_ to None, so moveContentOffset does not show the bars for a wheel
  // turn by itself.
  showIndicators();
  return true;
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  // With 0 to 100 in sight, a rect from 150 to 180 gives 180 - 100 = 80. One from 50 to 200 is too
  // long: its end asks for 100, then its start pulls the target back to 50. If the target equals
  // the current offset, nothing is called and a running motion goes on.
  Point offset = contentOffset();
  Point target = offset;
  float view_min[2] = {offset.x, offset.y};
  float view_len[2] = {bounds().size.width, bounds().size.height};
  float rect_min[2] = {rect.minX(), rect.minY()};
  float rect_len[2] = {rect.size.width, rect.size.height};
  for (int axis = 0; axis < 2; ++axis) {
    float& t = axis_of(target, axis);
    // Past the far edge: bring its end in; before the near edge (or too long): its start.
    if (rect_min[axis] + rect_len[axis] > view_min[axis] + view_len[axis])
      t = rect_min[axis] + rect_len[axis] - view_len[axis];
    if (rect_min[axis] < t) t = rect_min[axis];
    t = std::clamp(t, axis_of(minContentOffset(), axis), axis_of(maxContentOffset(), axis));
  }
  if (!(target == offset)) setContentOffset(target, animated);
}

void ScrollView::flashScrollIndicators() { showIndicators(); }

void ScrollView::showIndicators() {
  for (int axis = 0; axis < 2; ++axis) {
    View& bar = *indicators_[axis];
    bool shows = (axis == 0 ? shows_horizontal_indicator_ : shows_vertical_indicator_) &&
                 axis_of(maxContentOffset(), axis) > axis_of(minContentOffset(), axis);
    if (!shows) {
      bar.removeFromSuperview();
      continue;
    }
    // A fade may still be running on the bar, so it is removed before the bar is made opaque
    // again.
    bar.removeAllAnimations();
    bar.setAlpha(1);
    if (bar.superview() != this) addSubview(indicators_[axis]);
    // Content subviews added since the last showing would otherwise cover the bar.
    bringSubviewToFront(bar);
  }
  // Placing follows the loop because placeIndicators skips bars that are not subviews yet.
  placeIndicators();
  // Each call restarts the linger time, so the fade begins half a second after the last movement
  // rather than the first.
  indicator_fade_.cancel();
  std::weak_ptr<View> weak = weak_from_this();
  indicator_fade_ = ui_run_loop().after(kIndicatorLinger, weak, [this] { fadeIndicators(); });
}

void ScrollView::placeIndicators() {
  Rect b = bounds();
  Size content = content_size_;
  for (int axis = 0; axis < 2; ++axis) {
    View& bar = *indicators_[axis];
    if (bar.superview() != this) continue;
    float view_length = axis == 0 ? b.size.width : b.size.height;
    // Counting the content as at least as long as the view keeps the bar from growing longer than
    // its track.
    float content_length = std::max(axis == 0 ? content.width : content.height, view_length);
    float track = view_length - 2 * kIndicatorMargin - kIndicatorThickness;
    float length = std::max(track * view_length / content_length, kIndicatorMinLength);
    float range = axis_of(maxContentOffset(), axis) - axis_of(minContentOffset(), axis);
    float along =
        range > 0 ? (axis_of(contentOffset(), axis) - axis_of(minContentOffset(), axis)) / range : 0;
    // The clamp holds the bar on its track while the content is pulled past a limit. For a view
    // 480 high over content 960 high, the track is 473 and the bar 236.5; halfway through the
    // range it starts at 2 + 0.5 * 236.5 = 120.25.
    float start = kIndicatorMargin + std::clamp(along, 0.0f, 1.0f) * (track - length);
    // In content coordinates: the bars ride along with the bounds' origin.
    bar.setFrame(axis == 0 ? rect_make(b.minX() + start, b.maxY() - kIndicatorMargin - kIndicatorThickness,
                                       length, kIndicatorThickness)
                           : rect_make(b.maxX() - kIndicatorMargin - kIndicatorThickness, b.minY() + start,
                                       kIndicatorThickness, length));
  }
}

void ScrollView::fadeIndicators() {
  // showIndicators schedules this check again, so the bars stay up even under a finger that holds
  // still during a drag.
  if (dragging_ || motion_ == Motion::Glide || motion_ == Motion::Settle) {
    showIndicators();  // still moving: stay
    return;
  }
  for (auto& bar : indicators_) {
    if (bar->superview() != this) continue;
    std::weak_ptr<View> weak_bar = bar;
    View::animateWithDuration(
        kIndicatorFade, [&] { bar->setAlpha(0); },
        [weak_bar](bool finished) {
          auto faded = weak_bar.lock();
          // The bar leaves the tree only after a completed fade; one that was cut short reports
          // false and leaves it in place.
          if (finished && faded) faded->removeFromSuperview();
        });
  }
}

void ScrollView::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  // A finger on moving content holds it.
  if (motion_ != Motion::None) {
    // Kept only to compare addresses, never dereferenced. Stopping an offset animation records no
    // finger, so lifting it starts no page settle and reports no deceleration.
    if (motion_ != Motion::Animation) held_touch_ = touches.front().get();
    stopMotion();
    return;
  }
  View::touchesBegan(touches, event);
}

void ScrollView::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (!held_touch_ || touches.front().get() != held_touch_) {
    View::touchesEnded(touches, event);
    return;
  }
  held_touch_ = nullptr;
  resumeAfterHold();
}

void ScrollView::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  if (held_touch_ && touches.front().get() == held_touch_) {
    held_touch_ = nullptr;  // a drag takes over and ends the motion its own way
    return;
  }
  View::touchesCancelled(touches, event);
}

void ScrollView::resumeAfterHold() {
  // Zero velocity picks the nearest page. pageTarget also clamps to the limits, so with paging
  // this one settle covers content held outside them as well.
  Point page = pageTarget({});
  if (paging_enabled_ && !(page == contentOffset())) {
    startSettle(page);
  } else if (isOutsideLimits()) {
    // The glide starts without speed, leaving the spring in glideStep to pull the content back.
    velocity_ = {};
    startMotion(Motion::Glide);
  } else if (auto delegate = delegate_.lock()) {
    // The content rests where the finger stopped it.
    delegate->scrollViewDidEndDecelerating(*this);
  }
}

void ScrollView::startSettle(Point target) {
  animation_from_ = contentOffset();
  animation_to_ = target;
  animation_start_ = ui_run_loop().now();
  animation_duration_ = kPageSettleDuration;
  animation_completion_ = {};
  startMotion(Motion::Settle);
}

bool ScrollView::scrollsOnAxis(int axis) const {
  if (axis_of(maxContentOffset(), axis) > axis_of(minContentOffset(), axis)) return true;
  return bounces_ && (axis == 0 ? always_bounce_horizontal_ : always_bounce_vertical_);
}

void ScrollView::panChanged() {
  switch (pan_->state()) {
    case GestureRecognizerState::Began:
      dragBegan();
      break;
    case GestureRecognizerState::Changed:
      dragMoved();
      break;
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled:
      dragEnded();
      break;
    default:
      break;
  }
}

void ScrollView::dragBegan() {
  // This may run an animation's completion with false, so it comes before the start offset is
  // read.
  stopMotion();
  held_touch_ = nullptr;
  // The drag counts from the touch-down, not from where the pan was recognised.
  drag_start_offset_ = contentOffset();
  // Set before the delegate call and the first move, so isDragging() is already true there and the
  // bars appear.
  dragging_ = true;
  if (auto delegate = delegate_.lock()) delegate->scrollViewWillBeginDragging(*this);
  dragMoved();
}

void ScrollView::dragMoved() {
  Point translation = pan_->translationInView(this);
  Point offset = contentOffset();
  Point min = minContentOffset();
  Point max = maxContentOffset();
  for (int axis = 0; axis < 2; ++axis) {
    if (!scrollsOnAxis(axis)) continue;
    // The offset runs against the finger: moving down by 30 lowers it by 30, which makes the
    // content follow. With a lower limit of 0, a wanted offset of -40 becomes -20 when bouncing
    // and 0 otherwise.
    float wanted = axis_of(drag_start_offset_, axis) - axis_of(translation, axis);
    float lo = axis_of(min, axis);
    float hi = axis_of(max, axis);
    float limit = std::clamp(wanted, lo, hi);
    // Past a limit the content follows the finger at half speed, or not at all.
    axis_of(offset, axis) = bounces_ ? limit + (wanted - limit) * 0.5f : limit;
  }
  moveContentOffset(offset);
}

void ScrollView::dragEnded() {
  dragging_ = false;
  // Negated for the same reason as the translation: the content offset moves opposite to the
  // finger.
  Point velocity = pan_->velocityInView(this) * -1.0f;
  for (int axis = 0; axis < 2; ++axis) {
    if (!scrollsOnAxis(axis)) axis_of(velocity, axis) = 0;
  }
  Point page = pageTarget(velocity);
  bool decelerate = paging_enabled_
                        ? !(page == contentOffset())
                        : isOutsideLimits() || std::hypot(velocity.x, velocity.y) >= kMinGlideSpeed;
  auto keep = shared_from_this();
  // The delegate hears of the release before the new motion starts, so isDecelerating() is still
  // false during this call.
  if (auto delegate = delegate_.lock()) delegate->scrollViewDidEndDragging(*this, decelerate);
  if (!decelerate) return;
  if (paging_enabled_) {
    startSettle(page);
  } else {
    velocity_ = velocity;
    startMotion(Motion::Glide);
  }
}

bool ScrollView::isOutsideLimits() const {
  Point offset = contentOffset();
  Point min = minContentOffset();
  Point max = maxContentOffset();
  return offset.x < min.x || offset.x > max.x || offset.y < min.y || offset.y > max.y;
}

Point ScrollView::pageTarget(Point velocity) const {
  Point offset = contentOffset();
  Point target = offset;
  Point min = minContentOffset();
  Point max = maxContentOffset();
  for (int axis = 0; axis < 2; ++axis) {
    float page = axis == 0 ? bounds().size.width : bounds().size.height;
    // A view without extent on this axis has no pages; skipping it avoids a division by zero.
    if (page <= 0) continue;
    float position = axis_of(offset, axis) / page;
    float v = axis_of(velocity, axis);
    // With pages of 320 and an offset of 400 the position is 1.25: a velocity of 250 goes up to
    // page 2 (640), while 0 and -250 both give page 1 (320). The clamp then shortens the last
    // step: content 700 wide without insets stops at 380, not 640.
    float index = v > kPageFlickSpeed    ? std::ceil(position)
                  : v < -kPageFlickSpeed ? std::floor(position)
                                         : std::round(position);
    axis_of(target, axis) = std::clamp(index * page, axis_of(min, axis), axis_of(max, axis));
  }
  return target;
}

void ScrollView::startMotion(Motion motion) {
  motion_ = motion;
  RunLoop& loop = ui_run_loop();
  // The first tick measures its time step from here rather than from the end of an earlier motion.
  last_tick_ = loop.now();
  timer_.cancel();
  timer_ = loop.every(loop.refreshPeriod(), weak_from_this(), [this] { tick(); });
}

void ScrollView::stopMotion() {
  Motion motion = motion_;
  if (motion == Motion::None) return;
  motion_ = Motion::None;
  timer_.cancel();
  if (motion == Motion::Animation && animation_completion_) {
    // Moved out before the call, so a completion that starts another animation can store its own
    // without it being overwritten.
    auto completion = std::move(animation_completion_);
    animation_completion_ = {};
    completion(false);
  }
}

void ScrollView::tick() {
  double now = ui_run_loop().now();
  float dt = static_cast<float>(now - last_tick_);
  last_tick_ = now;
  auto keep = shared_from_this();
  Motion motion = motion_;
  bool done = motion == Motion::Glide ? glideStep(dt) : animationStep();
  // Moving the offset calls the hook and the delegate, which may stop this motion or begin one of
  // another kind; then there is nothing left to finish here.
  if (done && motion_ == motion) finishMotion(motion);
}

bool ScrollView::glideStep(float dt) {
  Point offset = contentOffset();
  Point min = minContentOffset();
  Point max = maxContentOffset();
  bool resting = true;
  for (int axis = 0; axis < 2; ++axis) {
    float& x = axis_of(offset, axis);
    float& v = axis_of(velocity_, axis);
    float lo = axis_of(min, axis);
    float hi = axis_of(max, axis);
    if (x >= lo && x <= hi) {
      // The rate applies per millisecond, so slowing does not depend on the tick length. At 1000
      // points per second a 16 ms tick leaves 1000 * 0.998^16, about 968, and moves the content
      // about 15.5 points.
      v *= std::pow(deceleration_rate_, dt * 1000.0f);
      x += v * dt;
      // When bouncing, the offset may cross the limit with its speed kept; the next tick then
      // takes the spring branch.
      if (!bounces_ && (x < lo || x > hi)) {
        x = std::clamp(x, lo, hi);
        v = 0;
      }
    } else {
      // Outside: a critically damped spring pulls the offset back to the limit.
      float limit = x < lo ? lo : hi;
      float w = kBounceStiffness;
      // Speed is updated before position. At 10 points past the upper limit and at rest, 16 ms
      // gives -144 * 10 * 0.016, about -23 points per second, moving the content back by about
      // 0.37.
      v += (-w * w * (x - limit) - 2 * w * v) * dt;
      x += v * dt;
      // Arriving back at the limit ends the bounce there.
      if ((limit == lo && x >= lo) || (limit == hi && x <= hi) ||
          (std::abs(x - limit) < 0.5f && std::abs(v) < kMinGlideSpeed)) {
        x = limit;
        v = 0;
      }
    }
    // One axis still moving or outside its limits keeps the whole glide going.
    if (std::abs(v) >= kMinGlideSpeed || x < lo || x > hi) resting = false;
  }
  moveContentOffset(offset);
  return resting;
}

bool ScrollView::animationStep() {
  double elapsed = ui_run_loop().now() - animation_start_;
  // A late tick is capped at 1 so it cannot overshoot, and a zero duration arrives on the first
  // tick.
  float fraction =
      animation_duration_ > 0 ? static_cast<float>(std::min(1.0, elapsed / animation_duration_)) : 1;
  AnimationCurve curve = motion_ == Motion::Settle ? AnimationCurve::EaseOut : AnimationCurve::EaseInOut;
  float eased = animation_curve_apply(curve, fraction);
  moveContentOffset(animation_from_ + (animation_to_ - animation_from_) * eased);
  return fraction >= 1;
}

void ScrollView::finishMotion(Motion motion) {
  // State and timer are cleared before any callback; clearing them afterwards would kill a motion
  // the callback had just started.
  motion_ = Motion::None;
  timer_.cancel();
  auto delegate = delegate_.lock();
  if (motion == Motion::Animation) {
    auto completion = std::move(animation_completion_);
    animation_completion_ = {};
    if (delegate) delegate->scrollViewDidEndScrollingAnimation(*this);
    if (completion) completion(true);
  } else if (delegate) {
    delegate->scrollViewDidEndDecelerating(*this);
  }
}
