#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "ui/animation_timing.h"

class View;

// Options of a view animation, or-ed together; the curve is ease in/out unless one is given.
using AnimationOptions = uint32_t;
enum : AnimationOptions {
  kAnimationAllowUserInteraction = 1u << 1,
  kAnimationBeginFromCurrentState = 1u << 2,
  kAnimationRepeat = 1u << 3,
  kAnimationAutoreverse = 1u << 4,
  kAnimationCurveEaseInOut = 0,
  kAnimationCurveEaseIn = 1u << 16,
  kAnimationCurveEaseOut = 2u << 16,
  kAnimationCurveLinear = 3u << 16,
};

// The animatable properties of a view and a value of any of them (points, rectangles, transforms
// and colours are up to six floats).
enum class ViewProperty { Alpha, Center, Bounds, Transform, BackgroundColor, TintColor };
struct PropertyValue {
  float v[6] = {0, 0, 0, 0, 0, 0};
};
bool operator==(const PropertyValue& a, const PropertyValue& b);

// The value `fraction` of the way from `from` to `to` (transforms blend by their parts).
PropertyValue property_value_blend(ViewProperty property, const PropertyValue& from, const PropertyValue& to,
                                   float fraction);

// The changes made by one animateWithDuration call: their timing and completion. The views hold
// their property animations, each pointing at its group; the group holds its views weakly.
class ViewAnimationGroup : public std::enable_shared_from_this<ViewAnimationGroup> {
 public:
  struct Timing {
    double start = 0;
    double duration = 0;
    AnimationOptions options = 0;
    bool spring = false;
    float damping = 1;
    float velocity = 0;
  };

  ViewAnimationGroup(const Timing& timing, std::function<void(bool)> completion);

  // The shown fraction of the change at loop time `time`: 0 while waiting for its delay, 1 once
  // over (also for autoreverse, which ends on the new value).
  float progress(double time) const;
  // The loop time it ends; infinity when it repeats.
  double end() const;
  AnimationOptions options() const { return timing_.options; }

  // The group that the changes made now belong to, or null outside an animation block.
  static ViewAnimationGroup* current();

  // Runs `animations` collecting the changes into a new group and schedules its end.
  static void run(const Timing& timing, const std::function<void()>& animations,
                  std::function<void(bool)> completion);

  void addAnimationOf(View& view);
  // One of its property animations was replaced, removed or its view died.
  void animationInterrupted();

 private:
  void finish();
  void complete(bool finished);

  Timing timing_;
  std::function<void(bool)> completion_;
  std::vector<std::weak_ptr<View>> views_;
  int live_ = 0;
  bool interrupted_ = false;
  bool done_ = false;
  RunLoopHandle end_call_;
};
