// The alert container, one view above the screens that holds every open alert (the topmost last),
// and what the controller does when an alert it was given with an action code closes.
#include "app/editor/editor_browser_screen.h"
#include "app/editor/editor_screens.h"
#include "app/online/track_browser_screen.h"
#include "app/online/track_detail_screen.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/gl_screen_controller.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "platform/base/json.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/key_value_store.h"
#include "ui/view.h"

namespace {

// The race's close actions: back to the previous screen (what "MENU" asks for).
constexpr int kCloseToPreviousScreen = 5;
// Career milestone that marks the welcome funds as paid. dismissAction tests it before paying and
// saves it afterwards.
constexpr const char* kGotFundsMilestone = "gotFunds";

}  // namespace

// shared_from_this hands back the base class pointer, hence the downcast. It needs a controller
// already owned by a shared_ptr, so this can't be called from the constructor.
std::weak_ptr<TorvandaController> TorvandaController::weakSelf() {
  return std::static_pointer_cast<TorvandaController>(shared_from_this());
}

// The container is made on the first call and then reused. Each call unhides it and brings it to
// the front, since alertHidden may have hidden it and screens may have been added above it in the
// meantime. It takes plain views too: the sync banner comes through here.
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

// For alerts whose closing the controller handles itself. The action code is stored on the alert
// before it shows, because alertConfirmed and alertDismissed have nothing else to tell them what
// the alert was about.
void TorvandaController::showAlert(const std::shared_ptr<TDAlert>& alert, int action) {
  alert->setAlertAction(action);
  std::weak_ptr<TorvandaController> self = weakSelf();
  alert->setDelegate(self);
  addAlert(alert);
  alert->show();
}

// For alerts with a delegate of their own. No action code is set, so what happens on closing is up
// to that delegate and not to confirmAction or dismissAction.
void TorvandaController::showAlert(const std::shared_ptr<TDAlert>& alert,
                                   std::weak_ptr<TDAlertDelegate> delegate) {
  alert->setDelegate(std::move(delegate));
  addAlert(alert);
  alert->show();
}

// Until a screen has been shown, only the content and its action code are queued, in order of
// arrival. The alert view itself is not built before it can be shown.
void TorvandaController::showAlertOnScreen(const TDAlert::Content& content, int action) {
  if (!screenShown_) {
    waitingAlerts_.emplace_back(content, action);
    return;
  }
  showAlert(std::make_shared<TDAlert>(content), action);
}

// Hides the container only once its last subview has gone, so closing the top alert leaves those
// below it visible. Code that removes alerts by hand has to call this as well.
void TorvandaController::alertHidden() {
  if (alertsView_ && alertsView_->subviews().empty()) alertsView_->setHidden(true);
}

// The action runs before the container is checked. An action may open another alert, as
// kAlertProblemReport does, and the container then counts as in use and stays shown.
void TorvandaController::alertConfirmed(TDAlert& alert) {
  confirmAction(alert.alertAction());
  alertHidden();
}

void TorvandaController::alertDismissed(TDAlert& alert) {
  dismissAction(alert.alertAction());
  alertHidden();
}

// The alert has only a cancel button, yet confirmAction and dismissAction both refresh the track
// browser for its code, so the list is renewed whichever way the close is reported.
void TorvandaController::showReportProblemDone(bool sent) {
  const Bundle& bundle = services_.bundle ? *services_.bundle : Bundle::mainBundle();
  const std::string message =
      bundle.localizedStringForKey(sent ? "ReportProblemDone" : "ReportProblemNotSent", "", "Tracks");
  showAlert(std::make_shared<TDAlert>(TDAlert::Content{.message = message, .cancelLabel = "OK"}),
            kAlertReportProblemDone);
}

void TorvandaController::confirmAction(int action) {
  TDPlayer& player = TDPlayer::currentPlayer();
  switch (action) {
    case kAlertReportProblemDone:
      if (trackBrowserScreen_) trackBrowserScreen_->refresh();
      break;
    case kAlertProblemReport:
    case kAlertProblemNotSent:
      if (trackDetailScreen_ && active_screen_.lock() == trackDetailScreen_) {
        back();
      } else if (active_screen_id_ == kScreenRace && race_) {
        race_->closeRace();
      }
      // Both codes share this path and differ only in the text: kAlertProblemReport passes true
      // and gives "ReportProblemDone", kAlertProblemNotSent passes false and gives
      // "ReportProblemNotSent".
      showReportProblemDone(action == kAlertProblemReport);
      break;
    case kAlertTestRaceExit:
      if (race_) {
        // The close action has to be in place before closeRace runs. Dismissing the same alert
        // also closes the race, but leaves the close action it already had.
        race_->setOnCloseAction(kCloseToPreviousScreen);
        race_->closeRace();
      }
      break;
    case kAlertQuitTutorial:
      if (std::shared_ptr<EditorTutorial> tutorial = EditorTutorial::sharedInstance())
        tutorial->endTutorial();
      if (editorBrowserScreen_) editorBrowserScreen_->refresh();
      break;
    case kAlertSwitchCars:
      if (player.carToSwitch()) {
        player.activateCar(*player.carToSwitch());
        // Clearing the pending car makes a second confirmation do nothing.
        player.setCarToSwitch(std::nullopt);
      }
      break;
    case kAlertDowngradeCar:
      player.mountUpgradesOnActiveCar(player.upgradesToInstall());
      break;
    case kAlertCarPurchase:
      if (shell_) shell_->showGarageWithOptions(nullptr);
      break;
    case kAlertResetGame:
      player.resetGame();
      break;
    default:
      break;
  }
}

void TorvandaController::dismissAction(int action) {
  TDPlayer& player = TDPlayer::currentPlayer();
  switch (action) {
    case kAlertIcloudDisabled:
      // The cancel button of this alert reads "Stop warning", so dismissing it is what silences
      // checkICLOUD for good. Its "Dismiss" button confirms, which has no case in confirmAction,
      // and the warning can come back.
      services_.settings->setBool(true, kSkipIcloudWarningSetting);
      break;
    case kAlertReportProblemDone:
      if (trackBrowserScreen_) trackBrowserScreen_->refresh();
      break;
    case kAlertTrackPublished:
      if (editorBrowserScreen_) editorBrowserScreen_->setListType(3);
      back();
      break;
    case kAlertWelcomeToTheTeam:
      // The funds are paid once per career: with the milestone saved, a later dismissal of this
      // alert stops here.
      if (player.hasCareerMilestone(kGotFundsMilestone)) break;
      player.adjustCash(kWelcomeFunds);
      updateStatusBarAnimated();
      player.saveCareerMilestone(kGotFundsMilestone);
      break;
    case kAlertTestRaceExit:
      if (race_) race_->closeRace();
      break;
    default:
      break;
  }
}
