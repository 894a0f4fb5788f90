// The root controller's social sign-in: the kit's results, log-in and log-out, the friends, and the
// game server's check of the signed-in account.
#include "app/player/server_reply.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/social_sign_in.h"

namespace {

// Carries a player from the social log-in to an identity on the game server. A log-in result with
// an access token leads to facebookLogin, which marks the player signed in, loads picture and
// friends and sends the records kept back. Separately, checkPlayerOnServer asks the server about
// the account, and getRemotePlayerResult either opens the registration or stores the returned
// identity. Screens learn of changes through kFacebookUpdate, posted after the player's state is
// set. Replies arrive later, so the callbacks hold the controller weakly.
constexpr int kCodeRegistered = 0;
constexpr int kCodeNotRegistered = 104;
constexpr int kForestManagerFigure = 1;

std::string home_text(const Bundle* bundle, const std::string& key) {
  return (bundle ? *bundle : Bundle::mainBundle()).localizedStringForKey(key, "", "Home");
}

// A text or a whole number of the reply as text; empty for anything else.
std::string reply_text(const Json& object, const char* key) {
  // The server may send an id as a text or as a number: "42" and 42 both give "42". A missing key,
  // a fraction or a boolean gives an empty text, which getRemotePlayerResult treats as absent.
  const auto found = object.find(key);
  if (found == object.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return std::to_string(found->get<int64_t>());
  return {};
}

// The reply as it may be logged: the key and the hashed social id (which names the player) left out,
// wherever they stand.
Json loggable(Json reply) {
  // Works on its own copy, so the reply itself keeps its values. Nested objects are handled by
  // recursion: in {"code": 0, "result": {"auth_key": "k"}} the code stays and the inner key
  // becomes "<hidden>".
  if (reply.is_object()) {
    for (auto& [key, value] : reply.items()) {
      value = key == "auth_key" || key == "fb_id" ? Json("<hidden>") : loggable(value);
    }
  }
  return reply;
}

}  // namespace

void TorvandaController::fbLoginViewTap() {
  services_.social->logIn({"public_profile", "user_friends"},
                          [weak = weakSelf()](const SocialLoginResult& result) {
                            if (std::shared_ptr<TorvandaController> self = weak.lock())
                              self->loginButtonDidComplete(result);
                          });
}

void TorvandaController::loginButtonDidComplete(const SocialLoginResult& result) {
  LOG("social login result: %s%s", result.cancelled ? "cancelled" : "done",
      result.error ? (", error: " + *result.error).c_str() : "");
  if (result.error) {
    TDPlayer::currentPlayer().setIsFacebookSignedIn(false);
    services_.center->postNotificationName(kFacebookUpdate);
    return;
  }
  // The token decides, not the cancelled flag: a dialog closed without an error still completes
  // the log-in if a token from earlier is present, and does nothing if there is none.
  if (services_.social->currentAccessToken()) facebookLogin();
}

void TorvandaController::loginButtonDidLogOut() { facebookLogout(); }

// Reached from the kit's logged-out handler, which also covers a registration the player skipped.
// The flag is cleared first, so that observers of the notification find the player signed out.
void TorvandaController::facebookLogout() {
  LOG("fb showing logged out...");
  TDPlayer& player = TDPlayer::currentPlayer();
  player.setIsFacebookSignedIn(false);
  player.playerDidSignOut();
  services_.center->postNotificationName(kFacebookUpdate);
}

void TorvandaController::facebookLogin() {
  LOG("fetched user info");
  TDPlayer& player = TDPlayer::currentPlayer();
  player.setIsFacebookSignedIn(true);
  player.checkNewFacebookUser();
  player.loadPlayerPicture();
  loadFacebookFriends();
  services_.center->postNotificationName(kFacebookUpdate);
  // Records kept back while signed out go now.
  checkUnsentRecords();
}

void TorvandaController::loadFacebookFriends() {
  services_.social->graphRequest(
      "me", Json{{"fields", "friends"}},
      [weak = weakSelf()](const Json& result, const std::optional<std::string>& error) {
        // The friends go to the shared player, not to the controller; the lock merely checks that
        // the controller still exists and drops a late answer otherwise.
        if (!weak.lock()) return;
        LOG("friends request: %s", error ? error->c_str() : "answered");
        if (error || !result.is_object()) return;
        const auto data = result.find("data");
        // An error, an odd shape or an empty list leaves the friends already held untouched.
        if (data == result.end() || !data->is_array() || data->empty()) return;
        TDPlayer::currentPlayer().facebook_friends() = *data;
      });
}

void TorvandaController::checkPlayerOnServer() {
  if (shell_->getNetworkReachable()) sendPlayerCheck();
}

// The loader goes up before the request, and both callbacks take it down; a new way out of this
// call must do so too, or the screen stays covered.
void TorvandaController::sendPlayerCheck() {
  showModalLoaderWithCaption(home_text(services_.bundle, "PlayerRegisterCheckingPlayer"));
  const ServerRequest request = TorvandaClient::checkPlayer(TDPlayer::currentPlayer().serverIdentity());
  // Just the names of the parameters are collected for the log, since their values identify the
  // player.
  std::string keys;
  for (const auto& [key, value] : request.params->items()) keys += (keys.empty() ? "" : ", ") + key;
  LOG("checking player on server with %s", keys.c_str());
  const std::weak_ptr<TorvandaController> weak = weakSelf();
  client().call(
      request, ServerReplyRule::CodeZero,
      [weak](const ServerReply& reply) {
        std::shared_ptr<TorvandaController> self = weak.lock();
        if (!self) return;
        self->hideModalLoader();
        self->getRemotePlayerResult(reply);
      },
      [weak](const HttpError& error) {
        std::shared_ptr<TorvandaController> self = weak.lock();
        if (!self) return;
        LOG("player check failed: %s", error.reason.c_str());
        self->showErrorMessage(home_text(self->services_.bundle, "PlayerRegistrationErrorOffline"));
        self->hideModalLoader();
      });
}

void TorvandaController::getRemotePlayerResult(const ServerReply& reply) {
  if (!reply.object) return;
  LOG("player check reply: %s", loggable(*reply.object).dump().c_str());
  // A reply without a code could otherwise be taken for one of the known codes, so it ends here.
  // Of the codes, 104 opens the registration, 0 goes on to the identity and others change nothing.
  if (reply.outcome == ServerOutcome::Ignored || !reply.object->contains("code")) return;
  if (reply.code == kCodeNotRegistered) {
    LOG("player not registered");
    showPlayerRegistration();
    return;
  }
  if (reply.code != kCodeRegistered) return;
  TDPlayer& player = TDPlayer::currentPlayer();
  // Taken whole or not at all: a partial or foreign identity must never replace the stored one.
  const auto found = reply.object->find("result");
  const Json* result = found != reply.object->end() && found->is_object() ? &*found : nullptr;
  const std::string serverId = result ? reply_text(*result, "server_id") : "";
  const std::string authKey = result ? reply_text(*result, "auth_key") : "";
  const std::string fbId = result ? reply_text(*result, "fb_id") : "";
  // The server id and the key must both be present, and the hashed social id must equal that of
  // the current player. If the account was switched while the request was under way, the answer
  // for the earlier one fails this test and nothing is stored.
  if (serverId.empty() || authKey.empty() || fbId != player.getHashedFacebookID()) {
    LOG("player check reply rejected: no complete identity of this account");
    return;
  }
  LOG("player already registered: %s", loggable(*result).dump().c_str());
  // An empty alias is none: the name the player has stays.
  if (const std::string alias = reply_text(*result, "alias"); !alias.empty()) player.setAlias(alias);
  player.setCountry(reply_text(*result, "country"));
  LOG("server_id: %s", serverId.c_str());
  player.setServerID(serverId);
  player.setServerAuth(authKey);
  // Saved once the id and the key are both set, so the stored data holds the pair together; the
  // player is told of the server sign-on after that.
  player.savePlayerDataAndSyncToCloud(false);
  player.playerDidSignOnServer();
  showAlert(std::make_shared<TDAlert>(TDAlert::Content{.message = "We have been getting worried...",
                                                       .caption = "WELCOME BACK",
                                                       .cancelLabel = "OK",
                                                       .figure = kForestManagerFigure}),
            kAlertNone);
  services_.center->postNotificationName(kFacebookUpdate);
}
