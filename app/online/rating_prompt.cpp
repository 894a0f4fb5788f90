/*
 * Gates the question whether to rate the game by one persistent setting, mirrored in master_, and
 * by the network. Unlocked events pick a trigger and go to showRatingAlert, which shows the dialog
 * or, when offline, stores that a question is owed; didReconnect picks that up later. The dialog
 * reports back through the delegate methods, and both rating and declining switch master_ off for
 * this run and the next ones.
 */
#include "app/online/rating_prompt.h"

#include "app/online/rating_prompt_alert.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/user_defaults.h"
#include "ui/text_layout.h"

namespace {

constexpr int kForestManagerFigure = 1;

// Held by shared_ptr because showRatingAlert calls shared_from_this, which needs such an owner.
std::shared_ptr<RatingPrompt>& shared_prompt() {
  static std::shared_ptr<RatingPrompt> prompt;
  return prompt;
}

// The root controller's settings store, the program's own without one.
KeyValueStore& settings() {
  if (TorvandaController* root = TorvandaController::sharedInstance()) return root->settings();
  return UserDefaults::standardUserDefaults();
}

}  // namespace

RatingPrompt& RatingPrompt::sharedInstance() {
  if (!shared_prompt()) startRun();
  return *shared_prompt();
}

// References got from sharedInstance before this call must not be kept, as the former prompt loses
// its owner here.
void RatingPrompt::startRun() { shared_prompt() = std::make_shared<RatingPrompt>(); }

RatingPrompt::RatingPrompt() : master_(!settings().boolForKey(kDidRateSetting)) {
  LOG("rating prompt init: %s", master_ ? "ON" : "OFF");
}

void RatingPrompt::rallyUnlocked(const std::string& eventKey) {
  if (!master_) return;
  // The trigger becomes the prefix of the reported answer: LATER after the event "E6" gives
  // "MidNotNow".
  if (eventKey == shortTermEventUnlockedKey_) {
    trigger_ = "Short";
  } else if (eventKey == midTermEventUnlockedKey_) {
    trigger_ = "Mid";
  } else if (eventKey == longTermEventUnlockedKey_) {
    trigger_ = "Long";
  } else {
    return;
  }
  showRatingAlert();
}

void RatingPrompt::didReconnect() {
  KeyValueStore& store = settings();
  if (!store.boolForKey(kPromptWhenOnlineSetting) || !shell_answer(&AppShell::getNetworkReachable)) return;
  showRatingAlert();
  // Cleared also when master_ is off and nothing was shown, so an owed question does not outlive a
  // rating or a refusal.
  store.removeObjectForKey(kPromptWhenOnlineSetting);
}

void RatingPrompt::showRatingAlert() {
  if (!master_) {
    LOG("master is NO : user either rated or opted-out or rating is disabled");
    return;
  }
  LOG("show rating alert");
  if (!shell_answer(&AppShell::getNetworkReachable)) {
    LOG("prompt will not display - user offline");
    settings().setBool(true, kPromptWhenOnlineSetting);
    return;
  }
  auto alert = std::make_shared<RatingPromptAlert>();
  alert->setDelegate(std::weak_ptr<TDAlertDelegate>(shared_from_this()));
  shell_answer(&AppShell::addAlert, std::static_pointer_cast<View>(alert));
  alert->showWithTrigger(trigger_);
}

void RatingPrompt::alertConfirmed(TDAlert& /*alert*/) {
  // The setting silences later runs and master_ this one, as the setting is read when a prompt is
  // made.
  settings().setBool(true, kDidRateSetting);
  master_ = false;
  shell_answer(&AppShell::alertHidden);
  shell_answer(&AppShell::showAlertView,
               std::make_shared<TDAlert>(TDAlert::Content{.caption = text_uppercase("Thanks for rating!"),
                                                          .cancelLabel = "OK",
                                                          .figure = kForestManagerFigure}),
               0);
}

void RatingPrompt::alertDismissed(TDAlert& /*alert*/) { shell_answer(&AppShell::alertHidden); }

// Uses the same setting as a given rating, so later runs cannot tell the two apart and ask in
// neither case.
void RatingPrompt::declineForever() {
  settings().setBool(true, kDidRateSetting);
  master_ = false;
}

std::string RatingPrompt::rateURL() const { return settings().stringForKey(kRateURLSetting); }

void RatingPrompt::setRateURL(const std::string& address) { settings().setString(address, kRateURLSetting); }

void RatingPrompt::openRateURL() {
  const std::string address = rateURL();
  const std::string message = address.empty()
                                  ? "Thank you for wanting to rate Dustrek!"
                                  : "Thank you for wanting to rate Dustrek! You can rate it at:\n" + address;
  shell_answer(&AppShell::showAlertView,
               std::make_shared<TDAlert>(
                   TDAlert::Content{.message = message, .caption = "Rate Dustrek", .cancelLabel = "OK"}),
               0);
}
