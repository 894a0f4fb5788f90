// Game centre sign-in, the event leaderboards, the friends and the rally score reports.
#include "app/player/catalogue_values.h"
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/social_sign_in.h"

namespace {

// Serves as the fallback name and as a marker: an alias equal to it is replaced by the game
// centre's after sign-in.
constexpr const char* kDefaultAlias = "Player 1";
// An alias of 24 characters stays whole, while one of 25 is cut to 23.
constexpr size_t kAliasCutFrom = 25;
constexpr size_t kAliasKept = 23;

// The first `count` characters of a UTF-8 text, never cutting one in two.
std::string utf8_prefix(const std::string& text, size_t count, size_t* characters) {
  size_t seen = 0;
  size_t end = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted. For a
    // two-byte letter, seen rises by one and the inner loop moves end past both bytes.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == count) break;
    ++seen;
    end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  if (characters) *characters = seen;
  return text.substr(0, end);
}

size_t utf8_length(const std::string& text) {
  size_t length = 0;
  // A text never has more characters than bytes, so this limit cannot stop the count early.
  utf8_prefix(text, text.size(), &length);
  return length;
}

// The part after the last dot; the whole identifier when it has none.
std::string last_component(const std::string& identifier) {
  size_t dot = identifier.rfind('.');
  // An identifier ending in a dot gives an empty text, which loadLeaderboards skips.
  return dot == std::string::npos ? identifier : identifier.substr(dot + 1);
}

}  // namespace

GameCenter& TDPlayer::getLocalPlayer() const {
  // Without a game centre service one shared signed-out object answers, so callers can use the
  // reference without a null test.
  static SignedOutGameCenter none;
  return services_.gameCenter ? *services_.gameCenter : none;
}

void TDPlayer::initGameCenter() {
  // The home screen may ask again; one observation is enough.
  services_.center->removeObserver(alive_, kGameCenterAuthenticationDidChange);
  // Registered before authentication starts, so that a change posted during sign-in is already
  // observed.
  services_.center->addObserver(alive_, kGameCenterAuthenticationDidChange, nullptr,
                                [this](const Notification&) { authenticationChanged(); });
  authenticateLocalPlayer();
}

void TDPlayer::authenticateLocalPlayer() {
  LOG("authenticate local player");
  // The handler may run after the player is gone. The weak pointer tells it so before it touches
  // `this`, and the other loaders here use the same guard.
  std::weak_ptr<int> alive = alive_;
  getLocalPlayer().setAuthenticateHandler([this, alive](const GameCenterError& error) {
    if (alive.expired()) return;
    GameCenter& center = getLocalPlayer();
    LOG("local player handler: %s", center.describeLocalPlayer().c_str());
    if (!center.isAuthenticated()) {
      if (error) LOG("%s", error->c_str());
      LOG("game center disabled");
      return;
    }
    // Cleared before the reloads, because a failed friends request returns without changing the
    // list and would otherwise leave the previous account's friends in place.
    playerFriends_.clear();
    player_achievements_.clear();
    achievement_images_.clear();
    loadFriendsForLocalPlayer();
    loadAchievementsMetadata();
    loadLeaderboards();
    // An unset alias does not equal the default and stays unset; playerAlias then asks the game
    // centre on each call.
    if (alias_ == kDefaultAlias) alias_ = center.alias();
    bool socialToken = services_.social && services_.social->currentAccessToken();
    // The signed-in flag follows the token both ways, so a missing token also resets it.
    setIsFacebookSignedIn(socialToken);
    if (socialToken) shell_answer(&AppShell::facebookLogin);
  });
}

void TDPlayer::loadLeaderboards() {
  std::weak_ptr<int> alive = alive_;
  getLocalPlayer().loadLeaderboards(
      [this, alive](const std::vector<std::string>& identifiers, const GameCenterError& error) {
        if (alive.expired()) return;
        if (error) LOG("%s", error->c_str());
        // Built aside and moved in whole, so boards missing from the latest answer do not linger.
        Json boards = Json::object();
        TDCareer& career = TDCareer::career();
        for (const std::string& identifier : identifiers) {
          std::string eventKey = last_component(identifier);
          // Keyed by event so that a rally report can look up the full identifier. Identifiers
          // whose last part is no career event are left out.
          if (!eventKey.empty() && career.event(eventKey)) boards[eventKey] = identifier;
        }
        leaderboard_setup() = std::move(boards);
      });
}

std::optional<std::string> TDPlayer::gameCenterAlias() const {
  GameCenter& center = getLocalPlayer();
  if (!center.isAuthenticated()) return std::nullopt;
  return center.alias();
}

size_t TDPlayer::aliasLength(const std::string& alias) { return utf8_length(alias); }

std::string TDPlayer::playerAlias() const {
  // An alias the player has set is returned at full length; only the game centre's name or the
  // default goes through the cut.
  if (alias_) return *alias_;
  std::string alias = gameCenterAlias().value_or(kDefaultAlias);
  if (utf8_length(alias) >= kAliasCutFrom) return utf8_prefix(alias, kAliasKept, nullptr);
  return alias;
}

void TDPlayer::loadFriendsForLocalPlayer() {
  std::weak_ptr<int> alive = alive_;
  getLocalPlayer().loadFriendPlayers(
      [this, alive](const std::vector<GameCenterPlayer>& friends, const GameCenterError& error) {
        if (alive.expired()) return;
        if (error) {
          LOG("%s", error->c_str());
          return;
        }
        friendsLoaded(friends);
      });
}

void TDPlayer::friendsLoaded(const std::vector<GameCenterPlayer>& friends) {
  playerFriends_ = friends;
  std::string names;
  for (const GameCenterPlayer& player : friends) names += (names.empty() ? "" : ", ") + player.alias;
  LOG("friends: (%s)", names.c_str());
}

void TDPlayer::reportRallyResultToLeaderboard(const std::string& eventKey) {
  GameCenter& center = getLocalPlayer();
  if (!center.isAuthenticated()) return;
  LOG("reporting rally result");
  Json best = getRallyBestResult(eventKey);
  LOG("best: %s", best.dump().c_str());
  int totalTime = json_int32(json_member(best, "total_time"));
  std::optional<std::string> leaderboard = json_text(json_member(*leaderboard_setup_, eventKey));
  // Nothing is sent unless the total time is positive and the event has a known leaderboard.
  if (totalTime <= 0 || !leaderboard) return;
  LOG("leaderboard: %s", leaderboard->c_str());
  LOG("score: %d", totalTime);
  // This callback captures nothing, so unlike the others it needs no check that the player still
  // exists.
  center.reportScore(*leaderboard, totalTime, [](const GameCenterError&) { LOG("score reported"); });
}
