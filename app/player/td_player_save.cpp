#include <algorithm>
#include <cmath>

#include "app/player/player_json.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"

namespace {

// Settings entries of the copies a load could not verify: the prefix, then the time of the load.
constexpr const char* kRejectedSavePrefix = "kTorvandaRejectedSave-";

// Settings the reset removes besides the paint marks.
constexpr const char* kResetSettingsKeys[] = {
    "challenges_season_0",    "challenges_season_1",    "challenges_season_2",
    "challenges_season_3",    "live_opponent_season_0", "live_opponent_season_1",
    "live_opponent_season_2", "live_opponent_season_3", "live_opponents_completed",
};
constexpr const char* kPaintMarkPrefix = "paintShow";

constexpr const char* kPlayerSaveFailedMessage =
    "Your progress could not be saved. Please free some space on the device.";
constexpr const char* kProgressUnreadableMessage =
    "Your saved progress could not be read, so the game starts afresh. The damaged copies are kept.";

void put_text(Json& record, const char* key, const std::optional<std::string>& value) {
  if (value) record[key] = *value;
}

void put_dictionary(Json& record, const char* key, const Json& value) {
  if (!value.is_null()) record[key] = value;
}

// The dictionary under `key`, or a new empty one.
Json dictionary_or_empty(const Json& record, const char* key) {
  const Json* value = json_member(record, key);
  return value && value->is_object() ? *value : Json::object();
}

// A saved balance; one below zero, which older versions could save, reads as 0.
int32_t balance_of(const Json& record, const char* key) {
  return std::max(0, json_int32(json_member(record, key)));
}

const char* cloud_change_text(int reason) {
  switch (reason) {
    case 0:
      return "Zmena na serveru";
    case 1:
      return "Dosud nedoslo k prvni synchronizaci";
    case 2:
      return "Doslo k prekroceni kvoty na uctu";
    case 3:
      return "Uzivatel zmenil iCloud account";
    default:
      return "...";
  }
}

}  // namespace

void TDPlayer::savePlayerDataAndSyncToCloud(bool) {
  if (shell_answer(&AppShell::isRaceInProgress)) {
    saveSkipped_ = true;
    return;
  }
  services_.loop->after(0.0, alive_, [this] { secureSavePlayerData(); });
}

void TDPlayer::saveSkippedPlayerData() {
  if (saveSkipped_) secureSavePlayerData();
}

Json TDPlayer::saveRecord(int32_t time) const {
  Json record = {
      {"kGameStateLastChange", time}, {"kGameStateCash", cash_},
      {"kGameStateCoins", coins_},    {"kGameStateFame", fame_},
      {"kGameStateTokens", tokens_},  {"kGameVersion", shell_answer(&AppShell::versionString)},
  };
  put_text(record, "kGamePlayerId", playerID_);
  put_text(record, "signedInPlayerId", serverID_);
  put_text(record, "signedInPlayerTeamId", teamID_);
  put_text(record, "signedInPlayerTeamName", teamName_);
  put_text(record, "signedInPlayerAuth", serverAuth_);
  put_text(record, "kGameStateActiveCar", activeCar_);
  put_dictionary(record, "kGameStateGarage", *garage_);
  put_dictionary(record, "kGameStateCareer", *career_);
  put_dictionary(record, "kGameStateStats", *stats_);
  put_text(record, "signedInFacebookAlias", alias_);
  put_text(record, "signedInFacebookCountry", country_);
  return record;
}

void TDPlayer::secureSavePlayerData() {
  saveSkipped_ = false;
  PlayerSaveCopy copy =
      player_save_copy_make(saveRecord(saturate_int32(std::floor(services_.clock()))), salts_.save);
  player_save_copy_write(*services_.settings, copy);
  player_save_copy_write(*services_.cloud, copy);
  // A save that returned is on disk. The cloud copy goes first and the settings, which also hold what
  // a reset removes, last: a stop between the two leaves the older state whole, because the load
  // prefers the local copy unless the cloud one has more fame or is newer.
  const bool cloudWritten = services_.cloud->synchronize();
  if (!cloudWritten) LOG("save: the cloud store could not be written");
  const bool settingsWritten = services_.settings->synchronize();
  if (!settingsWritten) LOG("save: the settings could not be written");
  if (cloudWritten && settingsWritten) {
    saveFailureTold_ = false;
    return;
  }
  tellSaveFailed();
}

void TDPlayer::tellSaveFailed() {
  // Told once: every later save of the session would fail the same way. The progress stays in the
  // profile, and each later save tries again.
  if (saveFailureTold_) return;
  saveFailureTold_ = true;
  shell_answer(&AppShell::showAlert, ShellAlert{.message = kPlayerSaveFailedMessage,
                                                .caption = "Cannot save progress",
                                                .cancelLabel = "OK"});
}

void TDPlayer::tellProgressUnreadable() {
  if (progressUnreadableTold_) return;
  progressUnreadableTold_ = true;
  // After the load's task: the first load runs while the root controller is made, before it can show
  // anything.
  services_.loop->after(0.0, alive_, [] {
    shell_answer(&AppShell::showAlert, ShellAlert{.message = kProgressUnreadableMessage,
                                                  .caption = "Cannot read progress",
                                                  .cancelLabel = "OK"});
  });
}

void TDPlayer::secureLoadPlayerData() {
  std::optional<PlayerSaveCopy> cloud = player_save_copy_read(*services_.cloud);
  if (cloud) LOG("using icloud save");
  std::optional<PlayerSaveCopy> local = player_save_copy_read(*services_.settings);
  // A store file set aside as damaged may have held its copy.
  const bool storeDamaged =
      services_.cloud->damagedFileSetAside() || services_.settings->damagedFileSetAside();
  if (!cloud && !local) {
    takeRecord(Json::object());
    if (storeDamaged) tellProgressUnreadable();
    return;
  }
  std::optional<CheckedSaveCopy> checked_cloud, checked_local;
  if (cloud) checked_cloud = player_save_check(*cloud, salts_.save, "icloud");
  if (local) checked_local = player_save_check(*local, salts_.save, "local");
  const CheckedSaveCopy* chosen = player_save_choose(checked_cloud ? &*checked_cloud : nullptr,
                                                     checked_local ? &*checked_local : nullptr);
  if (chosen) {
    takeRecord(*chosen->record);
    const bool fromCloud = checked_cloud && chosen == &*checked_cloud;
    const std::optional<CheckedSaveCopy>& other = fromCloud ? checked_local : checked_cloud;
    // One copy alone would be lost with its store: the other is made whole again now.
    if (!other || !other->record) {
      writeBackRestoredCopy(fromCloud ? *cloud : *local, fromCloud ? *services_.settings : *services_.cloud);
    }
    return;
  }
  keepRejectedCopiesAside(cloud, local);
  // A profile that never had a player id starts afresh, so what it gains from now on is kept.
  if (!playerID_) playerID_ = generatePlayerId();
  tellProgressUnreadable();
}

void TDPlayer::writeBackRestoredCopy(const PlayerSaveCopy& copy, KeyValueStore& store) {
  // The copy as it was stored, so its checksum still holds.
  player_save_copy_write(store, copy);
  if (store.synchronize()) {
    LOG("the save was restored from the other copy and written back");
    return;
  }
  LOG("the save restored from the other copy could not be written back");
  // Told after the load's task, as a progress that cannot be read is.
  services_.loop->after(0.0, alive_, [this] { tellSaveFailed(); });
}

void TDPlayer::keepRejectedCopiesAside(const std::optional<PlayerSaveCopy>& cloud,
                                       const std::optional<PlayerSaveCopy>& local) {
  Json kept = Json::object();
  if (cloud) kept["icloud"] = {{"sgs", cloud->text}, {"sgch", cloud->checksum}};
  if (local) kept["local"] = {{"sgs", local->text}, {"sgch", local->checksum}};
  std::string key = kRejectedSavePrefix + std::to_string(static_cast<int64_t>(std::floor(services_.clock())));
  std::string unique = key;
  for (int n = 2; services_.settings->hasKey(unique); ++n) unique = key + "-" + std::to_string(n);
  services_.settings->setObject(kept, unique);
  // On disk before any save can replace the copies.
  services_.settings->synchronize();
  LOG("no stored save verifies; the stored copies are kept aside in the settings as %s", unique.c_str());
}

void TDPlayer::takeRecord(const Json& record) {
  playerID_ = json_text(json_member(record, "kGamePlayerId"));
  if (playerID_) {
    LOG("PLAYER_ID: %s", playerID_->c_str());
  } else {
    playerID_ = generatePlayerId();
  }
  coins_ = balance_of(record, "kGameStateCoins");
  fame_ = balance_of(record, "kGameStateFame");
  tokens_ = balance_of(record, "kGameStateTokens");
  activeCar_ = json_text(json_member(record, "kGameStateActiveCar"));
  lastChange_ = json_int32(json_member(record, kPlayerSaveTimeKey));
  if (auto alias = json_text(json_member(record, "signedInFacebookAlias"))) alias_ = std::move(alias);
  if (auto country = json_text(json_member(record, "signedInFacebookCountry"))) country_ = std::move(country);
  serverID_ = json_id_text(json_member(record, "signedInPlayerId"));
  serverAuth_ = json_text(json_member(record, "signedInPlayerAuth"));
  if (!serverID_ && !serverAuth_) scheduleRegistration();
  teamID_ = json_text(json_member(record, "signedInPlayerTeamId"));
  teamName_ = json_text(json_member(record, "signedInPlayerTeamName"));
  *career_ = dictionary_or_empty(record, "kGameStateCareer");
  LOG("career: %s", career_->dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
  // Cash counts only when backed by the milestone recorded with the seed cash.
  cash_ = hasCareerMilestone("gotFunds") ? balance_of(record, "kGameStateCash") : 0;
  *garage_ = dictionary_or_empty(record, "kGameStateGarage");
  *stats_ = dictionary_or_empty(record, "kGameStateStats");
  services_.center->postNotificationName(kGameSaveLoaded, nullptr);
}

void TDPlayer::iCloudChangedKeys(const std::vector<std::string>& keys, int reason) {
  LOG("%s", cloud_change_text(reason));
  if (reason == 0 || reason == 1) services_.settings->setBool(true, kGameCloudInitSyncKey);
  bool text_changed = false;
  bool checksum_changed = false;
  for (const std::string& key : keys) {
    const Json stored = services_.cloud->objectForKey(key);
    std::optional<std::string> value = json_text(&stored);
    if (key == kPlayerSaveTextKey) text_changed = value.has_value();
    if (key == kPlayerSaveChecksumKey) checksum_changed = value.has_value();
    // A removed identity in the cloud does not erase the one the profile holds.
    if (key == "signedInPlayerId" && value) serverID_ = value;
    if (key == "signedInPlayerAuth" && value) serverAuth_ = value;
  }
  if (!text_changed || !checksum_changed) return;
  secureLoadPlayerData();
  shell_answer(&AppShell::gameSaveLoaded);
}

void TDPlayer::resetGame() {
  cash_ = coins_ = fame_ = tokens_ = 0;
  lastChange_.reset();
  activeCar_.reset();
  *career_ = Json::object();
  *garage_ = Json::object();
  *stats_ = Json::object();
  const Json settings = services_.settings->dictionaryRepresentation();
  for (const auto& [key, value] : settings.items()) {
    if (key.starts_with(kPaintMarkPrefix)) services_.settings->removeObjectForKey(key);
  }
  for (const char* key : kResetSettingsKeys) services_.settings->removeObjectForKey(key);
  // One save writes the emptied profile and the removals together, so a reset is whole or not done.
  secureSavePlayerData();
  shell_answer(&AppShell::showAlert,
               ShellAlert{"The game was reset. Please kill the app and start again", "", "", "", 1, 0});
}
