// The cover every screen switch runs behind: requested and faded in by the switch, faded out and
// removed by the screen that is shown when it is ready.
#include <utility>

#include "app/shell/torvanda_controller.h"
#include "app/shell/transition_cover.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"
#include "ui/ui_run_loop.h"
#include "ui/view.h"

namespace {

constexpr double kCoverFade = 0.3;
constexpr const char* kTransitionWillHideNotification = "kGameTransitionWillHideNotification";

// The cover takes every touch while it fades too, so nothing under it is tapped during a switch.
constexpr AnimationOptions kCoverFadeOptions =
    kAnimationBeginFromCurrentState | kAnimationAllowUserInteraction;

}  // namespace

void TorvandaController::setupTransition(int style) {
  transitionActive_ = true;
  transitionStyle_ = style;
  if (transitionBg_) {
    LOG("transition already created");
    return;
  }
  transitionBg_ = transition_cover_make(style, w(), h());
  view()->addSubview(transitionBg_);
  transitionBg_->setAlpha(0);
  view()->bringSubviewToFront(*transitionBg_);
}

void TorvandaController::requestSwitch(int style, bool newCover, std::function<void()> change) {
  if (newCover) setupTransition(style);
  ++coverGeneration_;
  std::shared_ptr<View> cover = transitionBg_;
  if (cover) View::animateWithDuration(kCoverFade, 0, kCoverFadeOptions, [&cover] { cover->setAlpha(1); });
  // The switch runs when the fade-in ends, in the order the requests were made.
  ui_run_loop().after(kCoverFade, weak_from_this(), std::move(change));
}

void TorvandaController::hideTransition() {
  if (!transitionBg_) return;
  LOG("screen %d shown %.3f s after launch", active_screen_id_, ui_run_loop().now());
  services_.center->postNotificationName(kTransitionWillHideNotification);
  screen_view_->setHidden(false);
  const uint64_t generation = ++coverGeneration_;
  std::shared_ptr<View> cover = transitionBg_;
  View::animateWithDuration(kCoverFade, 0, kCoverFadeOptions, [&cover] { cover->setAlpha(0); });
  std::weak_ptr<ViewController> weak = weak_from_this();
  ui_run_loop().after(kCoverFade, weak, [this, generation] {
    // A request or another fade-out since this one began owns the cover now.
    if (generation != coverGeneration_) return;
    transitionActive_ = false;
    for (const std::shared_ptr<View>& part : std::vector<std::shared_ptr<View>>(transitionBg_->subviews())) {
      part->removeFromSuperview();
    }
    transitionBg_->removeFromSuperview();
    transitionBg_ = nullptr;
    if (screenShown_) return;
    screenShown_ = true;
    for (const auto& [content, action] : std::exchange(waitingAlerts_, {}))
      showAlertOnScreen(content, action);
  });
}
