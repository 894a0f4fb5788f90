/*
 * Runs blocks of view changes as timed groups and reports their end. View::animateWithDuration
 * fills in a Timing, and run() keeps a new group open on a stack while the block executes, so
 * current() gives the innermost one. A group ends either in finish(), called by the run loop at
 * end(), or in animationInterrupted(), when its last live animation goes. Both set done_ first, so
 * the completion runs at most once.
 */
#include "ui/view_animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "ui/geometry.h"
#include "ui/ui_run_loop.h"
#include "ui/view.h"

namespace {

// The open animation blocks, innermost last.
std::vector<ViewAnimationGroup*>& open_groups() {
  static std::vector<ViewAnimationGroup*> groups;
  return groups;
}

AnimationCurve curve_of(AnimationOptions options) {
  switch ((options >> 16) & 3u) {
    case 1:
      return AnimationCurve::EaseIn;
    case 2:
      return AnimationCurve::EaseOut;
    case 3:
      return AnimationCurve::Linear;
    default:
      return AnimationCurve::EaseInOut;
  }
}

float mix(float a, float b, float f) { return a + (b - a) * f; }

}  // namespace

bool operator==(const PropertyValue& a, const PropertyValue& b) { return std::equal(a.v, a.v + 6, b.v); }

PropertyValue property_value_blend(ViewProperty property, const PropertyValue& from, const PropertyValue& to,
                                   float fraction) {
  PropertyValue out;
  if (property != ViewProperty::Transform) {
    for (int i = 0; i < 6; ++i) out.v[i] = mix(from.v[i], to.v[i], fraction);
    return out;
  }
  // Mixing matrix entries would flatten a turning view: halfway from 0 to 180 degrees, a and d
  // would both be 0.
  AffineParts a = affine_decompose({from.v[0], from.v[1], from.v[2], from.v[3], from.v[4], from.v[5]});
  AffineParts b = affine_decompose({to.v[0], to.v[1], to.v[2], to.v[3], to.v[4], to.v[5]});
  // Turn the short way round.
  float turn = b.rotation - a.rotation;
  constexpr float kPi = std::numbers::pi_v<float>;
  // From 3.0 to -3.0 radians the raw turn of -6.0 becomes about 0.28, crossing pi instead of
  // unwinding almost a full circle.
  if (turn > kPi) turn -= 2 * kPi;
  if (turn < -kPi) turn += 2 * kPi;
  AffineTransform t =
      affine_compose({mix(a.tx, b.tx, fraction), mix(a.ty, b.ty, fraction), a.rotation + turn * fraction,
                      mix(a.sx, b.sx, fraction), mix(a.sy, b.sy, fraction), mix(a.skew, b.skew, fraction)});
  out.v[0] = t.a;
  out.v[1] = t.b;
  out.v[2] = t.c;
  out.v[3] = t.d;
  out.v[4] = t.tx;
  out.v[5] = t.ty;
  return out;
}

ViewAnimationGroup::ViewAnimationGroup(const Timing& timing, std::function<void(bool)> completion)
    : timing_(timing), completion_(std::move(completion)) {}

float ViewAnimationGroup::progress(double time) const {
  if (time < timing_.start) return 0;
  double local = time - timing_.start;
  double duration = timing_.duration;
  // Must precede the fmod, which has no valid result for a zero cycle and would wrap to 0 at the
  // exact end.
  if (duration <= 0 || time >= end()) return 1;
  bool reverses = timing_.options & kAnimationAutoreverse;
  double cycle = reverses ? 2 * duration : duration;
  double x = std::fmod(local, cycle) / duration;
  // The way back: with duration 2 and autoreverse, 3 seconds in gives 1.5, folded to 0.5. Close to
  // 4 seconds this nears 0, then the end check above jumps to 1.
  if (x > 1) x = 2 - x;
  if (timing_.spring)
    return animation_spring_apply(timing_.damping, timing_.velocity, duration, x * duration);
  return animation_curve_apply(curve_of(timing_.options), static_cast<float>(x));
}

double ViewAnimationGroup::end() const {
  if (timing_.options & kAnimationRepeat) return std::numeric_limits<double>::infinity();
  double duration = std::max(0.0, timing_.duration);
  return timing_.start + ((timing_.options & kAnimationAutoreverse) ? 2 * duration : duration);
}

ViewAnimationGroup* ViewAnimationGroup::current() {
  auto& groups = open_groups();
  return groups.empty() ? nullptr : groups.back();
}

void ViewAnimationGroup::run(const Timing& timing, const std::function<void()>& animations,
                             std::function<void(bool)> completion) {
  auto group = std::make_shared<ViewAnimationGroup>(timing, std::move(completion));
  open_groups().push_back(group.get());
  if (animations) animations();
  open_groups().pop_back();
  double end = group->end();
  // A repeating group is not scheduled, so after run() returns it lives only as long as something
  // else, such as a view's property animation, holds it. A finite block that changed nothing still
  // completes with true at its end time.
  if (!group->done_ && !std::isinf(end)) {
    // Holds the group (and so its completion) until it ends.
    group->end_call_ = ui_run_loop().at(end, {}, [group] { group->finish(); });
  }
}

void ViewAnimationGroup::addAnimationOf(View& view) {
  // Counts property animations, not views: alpha and centre of one view make live_ 2 but add one
  // entry to views_.
  ++live_;
  auto self = view.weak_from_this();
  bool known = std::any_of(views_.begin(), views_.end(), [&](const std::weak_ptr<View>& v) {
    return !v.owner_before(self) && !self.owner_before(v);
  });
  if (!known) views_.push_back(self);
}

void ViewAnimationGroup::animationInterrupted() {
  --live_;
  interrupted_ = true;
  // While other animations remain, the group runs on to its scheduled end, where interrupted_
  // makes finish() report false.
  if (live_ > 0 || done_) return;
  done_ = true;
  end_call_.cancel();
  auto self = shared_from_this();
  // Posted so that the completion does not run in the middle of the change that interrupted it;
  // the capture keeps the group alive until then.
  ui_run_loop().post([self] { self->complete(false); });
}

void ViewAnimationGroup::finish() {
  if (done_) return;
  done_ = true;
  // The erasing below drops the views' references to this group, which must outlive the completion
  // call.
  auto keep = shared_from_this();
  for (const auto& weak_view : views_) {
    if (auto view = weak_view.lock()) {
      auto& animations = view->property_animations_;
      // Erased directly, without animationInterrupted(), so a natural end does not count as an
      // interruption.
      animations.erase(
          std::remove_if(animations.begin(), animations.end(),
                         [this](const View::PropertyAnimation& a) { return a.group.get() == this; }),
          animations.end());
    }
  }
  views_.clear();
  complete(!interrupted_);
}

void ViewAnimationGroup::complete(bool finished) {
  // Moved out before the call, so the callable and its captures are released on return.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(finished);
}

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool finished)> completion) {
  animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, AnimationOptions options,
                               const std::function<void()>& animations,
                               std::function<void(bool finished)> completion) {
  ViewAnimationGroup::Timing timing;
  timing.start = ui_run_loop().now() + std::max(0.0, delay);
  timing.duration = duration;
  timing.options = options;
  ViewAnimationGroup::run(timing, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, float dampingRatio, float velocity,
                               AnimationOptions options, const std::function<void()>& animations,
                               std::function<void(bool finished)> completion) {
  ViewAnimationGroup::Timing timing;
  timing.start = ui_run_loop().now() + std::max(0.0, delay);
  timing.duration = duration;
  timing.options = options;
  timing.spring = true;
  timing.damping = dampingRatio;
  timing.velocity = velocity;
  ViewAnimationGroup::run(timing, animations, std::move(completion));
}
