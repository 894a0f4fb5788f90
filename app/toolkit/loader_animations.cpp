/*
 * Starts a repeating turn on a view and ends a loader's showing with a fade, whose completion
 * stops the wisp before the loader leaves its superview.
 */
#include "app/toolkit/loader_animations.h"

#include <memory>
#include <numbers>

#include "ui/view.h"

void runSpinAnimationOnView(View& view, double duration, double rotations, float repeat) {
  constexpr float kFullTurn = 2 * std::numbers::pi_v<float>;
  LayerAnimation spin;
  spin.keyPath = "transform.rotation.z";
  // The angle of one cycle: 0.5 rotations over 2 seconds make one full turn, -2 pi.
  spin.toValue = static_cast<float>(duration * rotations * -kFullTurn);
  spin.duration = duration;
  spin.cumulative = true;
  spin.repeatCount = repeat;
  view.addAnimation(spin, "rotationAnimation");
}

// The completion holds weak pointers, so it does not keep the views alive. Both views must be
// owned by shared pointers: otherwise lock() gives null and the loader is not removed.
void loader_fade_out(View& loader, View& wisp, double duration, const uint64_t& shows) {
  std::weak_ptr<View> weak_loader = loader.weak_from_this();
  std::weak_ptr<View> weak_wisp = wisp.weak_from_this();
  const uint64_t shows_before = shows;
  const uint64_t* count = &shows;
  View::animateWithDuration(
      duration, 0, kAnimationBeginFromCurrentState, [&loader] { loader.setAlpha(0); },
      [weak_loader, weak_wisp, shows_before, count](bool) {
        std::shared_ptr<View> alive = weak_loader.lock();
        // The count lives in the loader: read only while the loader does.
        if (!alive || *count != shows_before) return;
        if (std::shared_ptr<View> spinning = weak_wisp.lock()) spinning->removeAllAnimations();
        alive->removeFromSuperview();
      });
}
