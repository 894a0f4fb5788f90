// The root controller's analytics: event hits with the player's consent, the older log-only events,
// the age and terms answers and what each show of home starts.
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/run_loop.h"

namespace {

// Wait between a terms result and the cloud save check, used whether or not analytics are allowed.
constexpr double kCloudWarningDelay = 1.0;

}  // namespace

// Built anew for each hit, so it carries the consent and player of that moment. A player without
// an ID is sent as an empty string.
AnalyticsContext TorvandaController::analyticsContext() const {
  return {.allowed = canUseAnalytics_,
          .playerID = TDPlayer::currentPlayer().playerID().value_or(""),
          .version = versionString(),
          .trackingId = getAnalyticsTid()};
}

// Besides the category and action, the hit carries the player's level, session length and
// retention total, read at the time of the call.
void TorvandaController::registerEventCategory(const std::string& category, const std::string& action,
                                               const Json& metrics) {
  // Consent is tested before anything is gathered, so without it the event is dropped, not kept
  // for later.
  if (!canUseAnalytics_) return;
  const TDPlayer& player = TDPlayer::currentPlayer();
  client().sendHit(TorvandaClient::categoryHit(analyticsContext(), category, action, player.getPlayerLevel(),
                                               player.getSessionLength(), player.getRetentionTotal(),
                                               metrics));
}

void TorvandaController::registerEvent(const std::string& event) {
  if (!canUseAnalytics_) return;
  client().sendHit(TorvandaClient::eventHit(analyticsContext(), event));
}

void TorvandaController::registerEvent(const std::string& event, const std::string& action,
                                       const std::string& label, const Json& value) {
  if (!canUseAnalytics_) return;
  client().sendHit(TorvandaClient::eventActionHit(analyticsContext(), event, action, label, value));
}

// Writes to the log only and sends no hit, but still keeps quiet without consent.
void TorvandaController::registerFuseEvent(const std::string& event, const std::string& paramName,
                                           const std::string& paramValue, const Json& variables) {
  if (!canUseAnalytics_) return;
  LOG("Fuse Event: %s -> %s = %s", event.c_str(), paramName.c_str(), paramValue.c_str());
  LOG("Vars: %s", variables.dump().c_str());
}

std::string TorvandaController::getAnalyticsTid() const { return client().analyticsTid(); }

// Runs for a fresh yes and also from homeShownTermsCheck for a stored one, where the two settings
// are just written again with the same values.
void TorvandaController::ageVerificationCriteriaMet() {
  LOG("[Terms] ageVerificationCriteriaMet");
  // This has to be set before the app_launch event below, which registerEventCategory would
  // otherwise drop.
  canUseAnalytics_ = true;
  services_.settings->setBool(true, kTermsAcceptedSetting);
  services_.settings->setBool(true, kTermsAgeMetSetting);
  registerEventCategory("gameplay", "app_launch", nullptr);
  TDPlayer::currentPlayer().initGameCenter();
  // The callback holds a bare this, so a weak pointer to the controller goes with it; the wait
  // does not keep the controller alive.
  services_.loop->after(kCloudWarningDelay, weak_from_this(), [this] { checkICLOUD(); });
}

// The terms count as answered but the age as not met. As homeShownTermsCheck wants both settings
// true, analytics stay off on later visits to home too.
void TorvandaController::ageVerificationCriteriaNotMet() {
  LOG("[Terms] ageVerificationCriteriaNotMet");
  canUseAnalytics_ = false;
  services_.settings->setBool(true, kTermsAcceptedSetting);
  services_.settings->setBool(false, kTermsAgeMetSetting);
}

// Showing the dialog is no answer: consent and the stored settings stay as they are.
void TorvandaController::ageVerificationPendingDialogDisplay() {
  LOG("[Terms] ageVerificationPendingDialogDisplay");
}

void TorvandaController::homeShownTermsCheck() {
  // Only the player's own stored yes allows analytics; home never gives it for them.
  if (services_.settings->boolForKey(kTermsAcceptedSetting) &&
      services_.settings->boolForKey(kTermsAgeMetSetting)) {
    ageVerificationCriteriaMet();
    return;
  }
  // A missing answer and a stored no end up here alike. Only analytics depend on the answer; Game
  // Center and the cloud check start in both cases.
  canUseAnalytics_ = false;
  TDPlayer::currentPlayer().initGameCenter();
  services_.loop->after(kCloudWarningDelay, weak_from_this(), [this] { checkICLOUD(); });
}

// Stays silent when a cloud account is available or when the player has chosen "Stop warning"
// before. Both are read when the delay is over, not when it was started.
void TorvandaController::checkICLOUD() {
  if (CloudKeyValueStore::accountAvailable()) return;
  if (services_.settings->boolForKey(kSkipIcloudWarningSetting)) return;
  // The action code ties the two buttons to the controller: cancelling stores the skip setting
  // through dismissAction, confirming changes nothing.
  showAlert(std::make_shared<TDAlert>(TDAlert::Content{
                .message = "To keep your game save backed up, we recommend to turn on the cloud save and "
                           "keep it on while playing Dustrek.",
                .caption = "Cloud save is disabled",
                .cancelLabel = "Stop warning",
                .confirmLabel = "Dismiss"}),
            kAlertIcloudDisabled);
}
