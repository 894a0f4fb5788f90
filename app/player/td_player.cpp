/*
 * Creates and replaces the single player profile, changes its balances and registers it on the
 * game server. The first request for the profile builds it over the standard services, makes it
 * current and then loads the save. The balance adjusters share one routine that clamps, asks for a
 * save and notifies, in that order. Registration runs from a delayed call through a server request
 * to a reply that stores the identity and saves; its callbacks can outlive the profile, so they
 * are tied to alive_.
 */
#include "app/player/td_player.h"

#include <algorithm>

#include "app/multiplayer/party_play.h"
#include "app/player/online_services.h"
#include "app/player/picture_download.h"
#include "app/player/player_json.h"
#include "app/player/server_reply.h"
#include "app/player/td_fleet.h"
#include "app/player/torvanda_client.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "platform/foundation/date.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "platform/services/cloud_record_database.h"

namespace {

// The registration after a load without a server identity waits this long.
constexpr double kRegistrationDelay = 5.0;

// Handed out by reference so that install and the test reset can replace the profile. It is empty
// until the first install.
std::unique_ptr<TDPlayer>& shared_player() {
  static std::unique_ptr<TDPlayer> player;
  return player;
}

}  // namespace

// The pointers are borrowed, so the objects behind them must outlive the profile. `random` stays
// unset, which selects the profile's own engine.
PlayerServices PlayerServices::standard() {
  PlayerServices services;
  services.settings = &UserDefaults::standardUserDefaults();
  services.cloud = &CloudKeyValueStore::defaultStore();
  services.loop = &RunLoop::main();
  services.center = &NotificationCenter::defaultCenter();
  services.client = &TorvandaClient::sharedClient();
  services.social = &program_social_sign_in();
  services.gameCenter = &program_game_center();
  services.cloudRecords = &CloudRecordDatabase::privateDatabase();
  services.hotSeat = &PartyPlay::sharedInstance();
  services.bundle = &Bundle::mainBundle();
  services.clock = date_now;
  return services;
}

TDPlayer& TDPlayer::currentPlayer() {
  std::unique_ptr<TDPlayer>& player = shared_player();
  if (!player) install(PlayerServices::standard());
  return *player;
}

TDPlayer& TDPlayer::installCurrentPlayerForTesting(const PlayerServices& services) {
  return install(services);
}

TDPlayer& TDPlayer::install(PlayerServices services) {
  std::unique_ptr<TDPlayer>& player = shared_player();
  // Destroys the old profile before the new one is built, so two never exist together and the old
  // one's pending callbacks lapse. References to it are invalid from here on.
  player.reset();
  // The constructor is private, so std::make_unique can't reach it. The shared pointer is still
  // empty while the constructor runs, so nothing called there may ask for currentPlayer(), which
  // would start a second install.
  player.reset(new TDPlayer(std::move(services)));
  // Loaded once current: those told of the load (the career) ask the current player.
  player->loadPlayerData();
  return *player;
}

void TDPlayer::resetCurrentPlayerForTesting() { shared_player().reset(); }

// salts_ reads the services_ member because the parameter has already been moved from. This relies
// on services_ being declared before salts_ in the class. Settings and bundle are dereferenced
// here and must not be null.
TDPlayer::TDPlayer(PlayerServices services)
    : services_(std::move(services)),
      salts_(player_salts_from_settings(*services_.settings, *services_.bundle)),
      career_(std::make_unique<Json>(Json::object())),
      garage_(std::make_unique<Json>(Json::object())),
      stats_(std::make_unique<Json>(Json::object())),
      upgradesToInstall_(std::make_unique<Json>()),
      upgradesToReinstall_(std::make_unique<Json>()),
      liveAvailableForSeason_(std::make_unique<Json>()),
      leaderboard_setup_(std::make_unique<Json>()),
      facebook_friends_(std::make_unique<Json>()),
      facebook_friends_registered_(std::make_unique<Json>()),
      facebook_friends_pictures_(std::make_unique<Json>()),
      marked_affordable_upgrades_(std::make_unique<Json>()),
      pictures_to_load_(std::make_unique<Json>()) {
  resetSession();
  // The garage data the load reads refers to the car catalogue.
  TDFleet::fleet();
  *liveAvailableForSeason_ = Json::array({true, true, true, true, true});
}

// Defined here because the header only forward-declares PictureDownload, and destroying its
// unique_ptr needs the complete type.
TDPlayer::~TDPlayer() = default;

int TDPlayer::adjust(int& balance, int delta, bool saveState, const char* notification) {
  // Adds in 64 bits so the sum can't overflow before it is clamped. A balance of 100 with a delta
  // of -250 becomes 0, while the notification still carries -250.
  balance = std::max(0, saturate_int32(static_cast<int64_t>(balance) + delta));
  if (saveState) savePlayerDataAndSyncToCloud(true);
  // Posted after the balance has changed, so an observer that reads it back gets the new value.
  if (notification) services_.center->postNotificationName(notification, nullptr, Json{{"amount", delta}});
  return balance;
}

int TDPlayer::adjustCash(int delta, bool saveState) {
  return adjust(cash_, delta, saveState, kGameCashAdjustNotification);
}

int TDPlayer::adjustCoins(int delta, bool saveState) {
  return adjust(coins_, delta, saveState, kGameCoinsAdjustNotification);
}

int TDPlayer::adjustFame(int delta, bool saveState) {
  return adjust(fame_, delta, saveState, kGameXPAdjustNotification);
}

int TDPlayer::adjustTokens(int delta, bool saveState) { return adjust(tokens_, delta, saveState, nullptr); }

void TDPlayer::addPlayerOnServer() {
  // Either value alone counts as registered.
  if (serverID_ || serverAuth_) return;
  // The reply can arrive after the profile is gone. The handlers must test this pointer before
  // they touch any member, which is why it comes first in their conditions.
  std::weak_ptr<int> alive = alive_;
  services_.client->call(
      TorvandaClient::addPlayer(), ServerReplyRule::CodeZero,
      [this, alive](const ServerReply& reply) {
        // An identity the profile got while the request was out (a restored account) wins.
        if (alive.expired() || serverID_ || serverAuth_) return;
        takeRegistrationReply(reply.object ? *reply.object : Json());
      },
      [alive](const HttpError& error) {
        // A failure is only logged. The identity stays unset, so a later call can try again.
        if (!alive.expired()) LOG("add player failed: %s", error.reason.c_str());
      });
}

void TDPlayer::takeRegistrationReply(const Json& reply) {
  // Each value is replaced only when the reply holds a readable one, so a partial reply doesn't
  // wipe the other.
  if (std::optional<std::string> id = json_id_text(json_member(reply, "server_id")))
    serverID_ = std::move(id);
  if (std::optional<std::string> key = json_text(json_member(reply, "auth_key")))
    serverAuth_ = std::move(key);
  LOG("add player answered, server id: %s", serverID_.value_or("(none)").c_str());
  savePlayerDataAndSyncToCloud(true);
}

void TDPlayer::scheduleRegistration() {
  // Whether registration is still needed is checked when the delay ends, so an identity gained
  // meanwhile makes the call do nothing. Passing alive_ as owner is what makes capturing a bare
  // `this` possible.
  services_.loop->after(kRegistrationDelay, alive_, [this] { addPlayerOnServer(); });
}

std::string TDPlayer::generatePlayerId() { return uuid_string(); }

// Groups by character, not by byte: "123456789" becomes "1234–5678–9". An empty id gives an empty
// text, not an absent one.
std::optional<std::string> TDPlayer::getHumanReadableServerID() const {
  if (!serverID_) return std::nullopt;
  std::string grouped;
  size_t index = 0;
  for (unsigned char c : *serverID_) {
    // UTF-8 continuation bytes have the top bits 10. In a two-byte character C3 A9, C3 starts it
    // and A9 doesn't, so the pair counts once and no dash can split it.
    bool starts_character = (c & 0xC0) != 0x80;
    if (starts_character) {
      // Index 0 is excluded to keep a dash off the front.
      if (index > 0 && index % 4 == 0) grouped += "\u2013";
      ++index;
    }
    grouped += static_cast<char>(c);
  }
  return grouped;
}

const Json& TDPlayer::tips() {
  // Built on the first call and shared afterwards, so the returned reference stays valid between
  // calls.
  static const Json table = Json::array({
      {{"npc", 1},
       {"message", "Cutting corners will save you valuable time. Yes, but until you hit a tree!"}},
      {{"npc", 1},
       {"message", "Jumps and bumps slow the car down. For best time, avoid jumping where you can."}},
      {{"npc", 1}, {"message", "Are you losing too often? Check if you can upgrade your car then."}},
      {{"npc", 4}, {"message", "Check your car paint often. Various paints boost XP you get from race."}},
      {{"npc", 5},
       {"message",
        "Use brakes only when you really have to. You'll save so much time. Also, it's good for the "
        "environment."}},
      {{"npc", 1},
       {"message",
        "There are multiple control options in Dustrek. Pick one that best fits you driving style."}},
      {{"npc", 5},
       {"message", "Straight line is usually the fastest one. Every change of direction slows you down."}},
  });
  return table;
}
