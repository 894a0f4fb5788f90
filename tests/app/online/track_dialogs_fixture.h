#pragma once

#include <memory>
#include <string>

#include "app/player/td_player.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/bundle.h"
#include "tests/app/shell/root_server_fixture.h"
#include "tests/support/online_player.h"

// The root controller at home whose game server is the test server, for the track's rating and
// problem dialogs: the player known to the server by id and key (signed out), or signed in with the
// social service; the home screen's own requests answered and forgotten.
class TrackDialogsTest : public RootServerTest {
 public:
  static constexpr const char* kServerId = "4242";
  static constexpr const char* kServerKey = "key-4242";
  static constexpr const char* kUserId = "1001";
  static constexpr const char* kToken = "tok-SECRET-1";

 protected:
  void SetUp() override {
    reachHome();
    settleRequests();
    world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
    server.addPlayer({.server_id = kServerId, .auth_key = kServerKey});
    TDPlayer& player = TDPlayer::currentPlayer();
    player.setServerID(kServerId);
    player.setServerAuth(kServerKey);
    server.clearRequests();
  }
  void signIn() {
    server.addPlayer({.server_id = kServerId, .fbid = test_hashed_social_id(kUserId), .token = kToken});
    world.social.signIn(kUserId, kToken);
    TDPlayer::currentPlayer().setIsFacebookSignedIn(true);
  }
  // The topmost alert of the kind, once its opening is through.
  template <typename Alert>
  std::shared_ptr<Alert> shown() {
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    if (!controller->alertsView() || controller->alertsView()->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<Alert>(controller->alertsView()->subviews().back());
  }
  std::shared_ptr<TDAlert> topAlert() const {
    if (!controller->alertsView() || controller->alertsView()->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<TDAlert>(controller->alertsView()->subviews().back());
  }
  bool nothingPending() const { return world.client->http().pendingCount() == 0; }
  static std::string tracksText(const char* key) {
    return Bundle::mainBundle().localizedStringForKey(key, "", "Tracks");
  }
};
