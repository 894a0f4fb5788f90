// The menu status bar over the screens: made on the first show, kept for the run, and put back on
// top of everything by each show. Out of view it is not updated; it catches up as it comes back.
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_status_bar.h"

void TorvandaController::showStatusBarAnimated(bool animated, float delay) {
  if (!status_bar_) status_bar_ = TDStatusBar::create(*services_.center);
  view()->addSubview(status_bar_);
  view()->bringSubviewToFront(*status_bar_);
  // The banners slide over it.
  if (!syncedBanner_.expired() && alertsView_) view()->insertSubviewBelowSubview(status_bar_, *alertsView_);
  if (std::shared_ptr<View> banner = achievementBanner_.lock()) view()->bringSubviewToFront(*banner);
  status_bar_->showAnimated(animated, delay);
  if (!status_bar_->showsPlayerFigures()) status_bar_->updateAnimated(animated);
}

void TorvandaController::showStatusBarAnimated(bool animated) { showStatusBarAnimated(animated, 0); }

void TorvandaController::showStatusBar() { showStatusBarAnimated(true); }

void TorvandaController::hideStatusBar() {
  if (status_bar_) status_bar_->hideAnimated(true);
}

void TorvandaController::updateStatusBarAnimated() {
  if (status_bar_ && status_bar_->isShown()) status_bar_->updateAnimated(true);
}

void TorvandaController::updateStatusBar() {
  if (status_bar_ && status_bar_->isShown()) status_bar_->update();
}

void TorvandaController::setStatusBarBackShown(bool shown) {
  if (!status_bar_) return;
  if (shown) {
    status_bar_->showBack();
  } else {
    status_bar_->hideBack();
  }
}
