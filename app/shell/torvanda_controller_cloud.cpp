// A profile that came from another device through the cloud, and the reset of the whole game: the
// screens that show the old profile's career or garage make way for home, with a short note that
// the progress was synced.
#include <functional>

#include "app/home/home_screen.h"
#include "app/player/td_player.h"
#include "app/shell/gl_screen_controller.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_status_bar.h"
#include "platform/base/log.h"
#include "platform/foundation/run_loop.h"
#include "ui/label.h"
#include "ui/view.h"

namespace {

constexpr double kBannerDelay = 0.6;
constexpr double kBannerSlide = 0.3;
constexpr double kBannerHold = 2.8;
constexpr int kRedConfirm = 2;

}  // namespace

void TorvandaController::gameSaveLoaded() {
  LOG("game save loaded from the cloud, screen %d", active_screen_id_);
  switch (active_screen_id_) {
    case kScreenRace:
      // A race still preparing, or one that is no career race, keeps running with the old profile.
      if (!race_ || !careerRaceShown_ || !race_->getPreloaded()) return;
      leaveForHomeAfterSync(&TorvandaController::dropRace);
      break;
    case kScreenGarage:
      if (!garage_) return;
      leaveForHomeAfterSync(&TorvandaController::dropGarage);
      break;
    case kScreenCareer:
    case kScreenCareerEvent:
    case kScreenChampionships:
      showHome();
      break;
    case kScreenHome:
      // Home rebuilds its offers from the new profile; no note.
      if (home_) home_->show();
      return;
    default:
      return;
  }
  services_.loop->after(kBannerDelay, weak_from_this(), [this] { showMessageAfterGameSaveLoaded(); });
}

void TorvandaController::leaveForHomeAfterSync(void (TorvandaController::*drop)()) {
  if (alertsView_) {
    for (const std::shared_ptr<View>& alert : std::vector<std::shared_ptr<View>>(alertsView_->subviews())) {
      alert->removeFromSuperview();
    }
  }
  alertHidden();
  requestSwitch(kTransitionMenu, true, [this, drop] {
    screen_view_->setHidden(false);
    (this->*drop)();
    showHome();
  });
}

void TorvandaController::showMessageAfterGameSaveLoaded() {
  std::shared_ptr<View> banner = makeTopBanner("iCloud Progress Synced");
  addAlert(banner);
  // Home's status bar, shown about now, stays under it.
  syncedBanner_ = banner;
  if (status_bar_ && status_bar_->superview()) view()->insertSubviewBelowSubview(status_bar_, *alertsView_);
  slideTopBanner(banner, [](TorvandaController& controller) { controller.alertHidden(); });
}

void TorvandaController::showAchievementBanner(const std::string& title) {
  // One at a time, as the game centre shows them; the others wait their turn.
  if (!achievementBanner_.expired()) {
    waitingAchievements_.push_back(title);
    return;
  }
  std::shared_ptr<View> banner = makeTopBanner("Achievement earned: " + title);
  // Over the screens and taking no touch: the game goes on under it.
  banner->setUserInteractionEnabled(false);
  view()->addSubview(banner);
  achievementBanner_ = banner;
  slideTopBanner(banner, [](TorvandaController& controller) {
    controller.achievementBanner_.reset();
    if (controller.waitingAchievements_.empty()) return;
    const std::string next = controller.waitingAchievements_.front();
    controller.waitingAchievements_.erase(controller.waitingAchievements_.begin());
    controller.showAchievementBanner(next);
  });
}

std::shared_ptr<View> TorvandaController::makeTopBanner(const std::string& text) const {
  const float s = iphone_scale();
  const float width = static_cast<float>(w());
  auto banner = std::make_shared<View>(rect_make(0, -40 * s, width, 40 * s));
  banner->setBackgroundColor(Color::white(0.9f, 1));
  TDGUIHelper& helper = TDGUIHelper::sharedInstance();
  helper.addDropShadowToView(*banner, 7 * s, 0.6f);
  std::shared_ptr<Label> label =
      helper.labelWithFrame(rect_make(0, 0, width, 40 * s), kMediumFont, static_cast<int>(14 * s),
                            Color::white(0.1f, 1), kNoShadow);
  label->setTextAlignment(TextAlignment::Center);
  label->setText(text);
  banner->addSubview(label);
  return banner;
}

void TorvandaController::slideTopBanner(const std::shared_ptr<View>& banner,
                                        std::function<void(TorvandaController& controller)> gone) {
  const float s = iphone_scale();
  const float shownY = static_cast<float>(static_cast<int>(20 * s));
  const float goneY = static_cast<float>(static_cast<int>(-20 * s));
  std::weak_ptr<View> weakBanner = banner;
  std::weak_ptr<TorvandaController> self = weakSelf();
  // The banner may be taken away before it has left (a profile from the cloud clears the alerts).
  auto left = [self, gone] {
    if (std::shared_ptr<TorvandaController> controller = self.lock()) gone(*controller);
  };
  View::animateWithDuration(
      kBannerSlide,
      [&banner, shownY] {
        banner->setCenter({banner->center().x, shownY});
      },
      [weakBanner, goneY, left](bool) {
        std::shared_ptr<View> shown = weakBanner.lock();
        if (!shown) return left();
        View::animateWithDuration(
            kBannerSlide, kBannerHold, kAnimationBeginFromCurrentState,
            [&shown, goneY] {
              shown->setCenter({shown->center().x, goneY});
              shown->setAlpha(0);
            },
            [weakBanner, left](bool) {
              if (std::shared_ptr<View> out = weakBanner.lock()) out->removeFromSuperview();
              left();
            });
      });
}

void TorvandaController::resetGame() {
  showAlert(std::make_shared<TDAlert>(TDAlert::Content{.message = "Are you sure? This will erase everything!",
                                                       .caption = "RESET GAME?",
                                                       .cancelLabel = "Cancel",
                                                       .confirmLabel = "Reset game",
                                                       .confirmType = kRedConfirm}),
            kAlertResetGame);
}
