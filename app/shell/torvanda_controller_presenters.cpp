// The dialogs that several screens open through the root controller, and the device's identifier.
#include "app/editor/publish_alert.h"
#include "app/online/facebook_upsell_alert.h"
#include "app/online/leaderboard_alert.h"
#include "app/online/problem_alert.h"
#include "app/online/rating_alert.h"
#include "app/options/country_picker.h"
#include "app/options/home_player_registration.h"
#include "app/options/options_view.h"
#include "app/player/td_player.h"
#include "app/results/sharing_alert.h"
#include "app/shell/app_shell.h"
#include "app/shell/settings_keys.h"
#include "app/shell/torvanda_controller.h"
#include "platform/base/json.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/uuid.h"
#include "platform/services/game_center.h"
#include "platform/services/social_sign_in.h"

namespace {

// Puts dialogs and full-screen panels over the root view and keeps the device's identifier. The
// options, leaderboard and registration views are held in members, so a repeated request can
// replace the one on show or be ignored, while the other alerts are built afresh and handed
// straight to showAlert. Facebook upsell and player registration first ask TDPlayer for the game
// centre sign-in and show a notice when it is missing. Registration ends in
// playerRegistrationDismissed, which drops the view and either welcomes the player or signs the
// social account out.
constexpr int kAgentFigure = 4;
// The options' page of the player's profile and sign-in.
constexpr int kPlayerOptionsPage = 4;

Rect full_screen() {
  return rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                   static_cast<float>(TorvandaController::h()));
}

}  // namespace

void TorvandaController::showSettings() { showSettingsWithActiveScreen(0); }

// Opening the options again replaces the view instead of stacking a second one: the old view
// leaves the root view before the member is overwritten, since the parent would otherwise go on
// showing it. Page 0 is what showSettings asks for.
void TorvandaController::showSettingsWithActiveScreen(int activeScreen) {
  if (optionsView_) optionsView_->removeFromSuperview();
  optionsView_ = std::make_shared<OptionsView>(activeScreen, full_screen());
  view()->addSubview(optionsView_);
  optionsView_->show();
}

void TorvandaController::showLeaderboard(const Json& leaderboard, const Json& event) {
  // While a leaderboard is still attached to a parent view, a second request is dropped, even if
  // it is for another track or event. Once it has left its parent the member may still be set, so
  // the superview is tested as well as the pointer.
  if (leaderboardAlert_ && leaderboardAlert_->superview()) return;
  leaderboardAlert_ = std::make_shared<LeaderboardAlert>(leaderboard, event);
  showAlert(leaderboardAlert_, kAlertNone);
}

void TorvandaController::showLeaderboardForTrackInfo(const Json& track) {
  if (leaderboardAlert_ && leaderboardAlert_->superview()) return;
  leaderboardAlert_ = std::make_shared<LeaderboardAlert>(track);
  showAlert(leaderboardAlert_, kAlertNone);
}

void TorvandaController::showRatingAlert(const Json& track) {
  showAlert(std::make_shared<RatingAlert>(track), kAlertNone);
}

void TorvandaController::showProblemAlert(const Json& track) {
  showAlert(std::make_shared<ProblemAlert>(track), kAlertProblemReport);
}

void TorvandaController::showPublishAlert(const Json& track) {
  showAlert(std::make_shared<PublishAlert>(track), kAlertPublish);
}

void TorvandaController::showSharingAlertWithImage(const std::shared_ptr<UIImage>& image,
                                                   const Json& trackDict, const Json& raceResults) {
  showAlert(std::make_shared<SharingAlert>(image, trackDict, raceResults), kAlertNone);
}

// Three cases in this order: a player already signed in to Facebook goes to the options page of
// the profile, one with just the game centre sign-in gets the upsell, and one with neither is told
// to sign in to the game centre.
void TorvandaController::showFacebookUpsell() {
  TDPlayer& player = TDPlayer::currentPlayer();
  if (player.isFacebookSignedIn()) {
    showSettingsWithActiveScreen(kPlayerOptionsPage);
  } else if (player.getLocalPlayer().isAuthenticated()) {
    auto upsell = std::make_shared<FacebookUpsellAlert>(full_screen());
    addAlert(upsell);
    upsell->show();
  } else {
    showAlert(
        std::make_shared<TDAlert>(TDAlert::Content{.message = "Please, first sign in to the game centre.",
                                                   .caption = "Game centre account required",
                                                   .cancelLabel = "OK",
                                                   .figure = kAgentFigure}),
        kAlertNone);
  }
}

void TorvandaController::showPlayerRegistration() { showPlayerRegistrationWithPlayerId(0); }

// The game centre check comes before any view is touched, so a refused request leaves a
// registration already on screen as it was. A playerId of 0 means no particular player and opens
// the plain form; another value goes through showWithId.
void TorvandaController::showPlayerRegistrationWithPlayerId(int playerId) {
  if (!TDPlayer::currentPlayer().getLocalPlayer().isAuthenticated()) {
    showAlert(
        std::make_shared<TDAlert>(TDAlert::Content{.message = "Please sign in to the game centre first.",
                                                   .caption = "Game centre account required",
                                                   .cancelLabel = "OK",
                                                   .figure = kAgentFigure}),
        kAlertNone);
    return;
  }
  if (playerRegistration_) playerRegistration_->removeFromSuperview();
  playerRegistration_ = std::make_shared<HomePlayerRegistration>(full_screen());
  std::weak_ptr<TorvandaController> self = weakSelf();
  // The delegate is passed as a weak pointer because the controller owns this view; a strong one
  // would make the two keep each other alive.
  playerRegistration_->setRegistrationDelegate(self);
  view()->addSubview(playerRegistration_);
  if (playerId != 0) {
    playerRegistration_->showWithId(playerId);
  } else {
    playerRegistration_->show();
  }
}

// Ends what showPlayerRegistrationWithPlayerId began. The view is detached before its pointer is
// released, and the null check lets the call arrive when no registration is open.
void TorvandaController::playerRegistrationDismissed(bool registered) {
  if (playerRegistration_) playerRegistration_->removeFromSuperview();
  playerRegistration_.reset();
  if (registered) {
    showAlert(std::make_shared<TDAlert>(
                  TDAlert::Content{.message = "Welcome to the wonderful world of Dustrek players!",
                                   .caption = "WELCOME",
                                   .cancelLabel = "COOL",
                                   .figure = kAgentFigure}),
              kAlertNone);
    shell_answer(&AppShell::registerEventCategory, std::string("gameplay"), std::string("fb_registered"),
                 Json());
  } else {
    // A skipped registration leaves no social sign-in behind (the kit's sign-out reaches
    // facebookLogout through its logged-out handler).
    services_.social->logOut();
  }
}

void TorvandaController::playerRegistrationShowCountryPickerWithCountry(const std::string& /*country*/) {
  std::weak_ptr<TorvandaController> self = weakSelf();
  // The delegate overload of showAlert is used here, not the one with an action code, so the
  // controller itself takes the picker's answer.
  showAlert(std::make_shared<CountryPicker>(full_screen()), std::weak_ptr<TDAlertDelegate>(self));
}

std::string TorvandaController::getDeviceId() {
  // The identifier is made on first use and stored under kDeviceIdSetting before it is returned,
  // so later calls give the same text for as long as the setting survives. An empty stored value
  // counts as none and is replaced by a new one.
  std::string id = services_.settings->stringForKey(kDeviceIdSetting);
  if (id.empty()) {
    id = uuid_string();
    services_.settings->setString(id, kDeviceIdSetting);
  }
  return id;
}
