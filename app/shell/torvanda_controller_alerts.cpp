// The alert container: one view above the screens that holds every open alert, the topmost last.
#include "app/shell/torvanda_controller.h"
#include "ui/view.h"

void TorvandaController::addAlert(const std::shared_ptr<View>& alert) {
  if (!alertsView_) {
    alertsView_ = std::make_shared<View>(rect_make(0, 0, static_cast<float>(w()), static_cast<float>(h())));
    alertsView_->setBackgroundColor(Color::clear());
    view()->addSubview(alertsView_);
  }
  alertsView_->setHidden(false);
  view()->bringSubviewToFront(*alertsView_);
  alertsView_->addSubview(alert);
  // An alert that comes during a switch waits under its cover.
  if (transitionBg_) view()->bringSubviewToFront(*transitionBg_);
}

void TorvandaController::alertHidden() {
  if (alertsView_ && alertsView_->subviews().empty()) alertsView_->setHidden(true);
}
