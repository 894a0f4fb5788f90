#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/player/player_salts.h"
#include "app/player/player_save.h"
#include "platform/foundation/json_fwd.h"

class Bundle;
class KeyValueStore;
class NotificationCenter;
class RunLoop;
class TorvandaClient;

// Posted by the profile on its centre with no sender. The three currency notifications carry
// {"amount": the change}; tokens post none.
inline constexpr const char* kGameCashAdjustNotification = "kGameCashAdjustNotification";
inline constexpr const char* kGameCoinsAdjustNotification = "kGameCoinsAdjustNotification";
inline constexpr const char* kGameXPAdjustNotification = "kGameXPAdjustNotification";
inline constexpr const char* kGameSaveLoaded = "kGameSaveLoaded";

// The settings flag set when the cloud store reports a server change or its first synchronisation.
inline constexpr const char* kGameCloudInitSyncKey = "bGameCloudInitSync";

// What the profile works with. The standard set is the settings store, the cloud key-value store,
// the main loop and centre, the shared game-server client, the wall clock and the main bundle.
struct PlayerServices {
  KeyValueStore* settings = nullptr;
  KeyValueStore* cloud = nullptr;
  RunLoop* loop = nullptr;
  NotificationCenter* center = nullptr;
  TorvandaClient* client = nullptr;
  const Bundle* bundle = nullptr;  // ships the integrity salts the settings lack
  std::function<double()> clock;   // seconds since 1970

  static PlayerServices standard();
};

// The one local player's profile: currencies, identities, alias and country, team, the career
// progress, the garage and the statistics, saved with a checksum to the settings store and the cloud
// store. Every method runs on the loop's thread.
class TDPlayer {
 public:
  // The profile; the first call creates it over the standard services and loads the save.
  static TDPlayer& currentPlayer();
  // Tests only: replaces the profile by a new one created (and loaded) over `services`.
  static TDPlayer& installCurrentPlayerForTesting(const PlayerServices& services);
  // Tests only: drops the profile, so the next currentPlayer() creates one afresh.
  static void resetCurrentPlayerForTesting();

  ~TDPlayer();
  TDPlayer(const TDPlayer&) = delete;
  TDPlayer& operator=(const TDPlayer&) = delete;

  // Currencies. The adjusters add the delta, saturating at the 32-bit limits, ask for a save when
  // `saveState` is set, post the currency's notification (tokens: none) and return the new balance.
  int getCash() const { return cash_; }
  int getCoins() const { return coins_; }
  int getFame() const { return fame_; }
  int getTokens() const { return tokens_; }
  int adjustCash(int delta, bool saveState = true);
  int adjustCoins(int delta, bool saveState = true);
  int adjustFame(int delta, bool saveState = true);
  int adjustTokens(int delta, bool saveState = true);

  // Registers the installation on the game server unless it has a server id or an auth key.
  void addPlayerOnServer();
  // A new random UUID text (36 upper-case characters).
  static std::string generatePlayerId();
  // The server id with an en dash before every fourth character; absent without a server id.
  std::optional<std::string> getHumanReadableServerID() const;

  // Plain accessors: setters only store (no save, no notification).
  const std::optional<std::string>& playerID() const { return playerID_; }
  void setPlayerID(std::optional<std::string> value) { playerID_ = std::move(value); }
  const std::optional<std::string>& serverID() const { return serverID_; }
  void setServerID(std::optional<std::string> value) { serverID_ = std::move(value); }
  const std::optional<std::string>& serverAuth() const { return serverAuth_; }
  void setServerAuth(std::optional<std::string> value) { serverAuth_ = std::move(value); }
  const std::optional<std::string>& alias() const { return alias_; }
  void setAlias(std::optional<std::string> value) { alias_ = std::move(value); }
  const std::optional<std::string>& country() const { return country_; }
  void setCountry(std::optional<std::string> value) { country_ = std::move(value); }
  const std::optional<std::string>& teamID() const { return teamID_; }
  void setTeamID(std::optional<std::string> value) { teamID_ = std::move(value); }
  const std::optional<std::string>& teamName() const { return teamName_; }
  void setTeamName(std::optional<std::string> value) { teamName_ = std::move(value); }
  const std::optional<std::string>& carToSwitch() const { return carToSwitch_; }
  void setCarToSwitch(std::optional<std::string> value) { carToSwitch_ = std::move(value); }
  const std::optional<std::string>& playerGCID() const { return playerGCID_; }
  void setPlayerGCID(std::optional<std::string> value) { playerGCID_ = std::move(value); }
  // Seconds since 1970 of the save last loaded.
  std::optional<double> lastChange() const { return lastChange_; }
  void setLastChange(std::optional<double> value) { lastChange_ = value; }
  bool useiCloud() const { return useiCloud_; }
  void setUseiCloud(bool value) { useiCloud_ = value; }
  bool isFacebookSignedIn() const { return isFacebookSignedIn_; }
  void setIsFacebookSignedIn(bool value) { isFacebookSignedIn_ = value; }

  // The car key of the active car.
  const std::optional<std::string>& activeCar() const { return activeCar_; }
  void setActiveCar(std::optional<std::string> value) { activeCar_ = std::move(value); }

  // The saved dictionaries and the containers of the other parts of the profile, changed in place by
  // their callers; the next save stores the changes.
  Json& career() { return *career_; }
  Json& garage() { return *garage_; }
  Json& stats() { return *stats_; }
  Json& upgradesToInstall() { return *upgradesToInstall_; }
  Json& upgradesToReinstall() { return *upgradesToReinstall_; }
  Json& liveAvailableForSeason() { return *liveAvailableForSeason_; }
  Json& achievement_descriptions() { return *achievement_descriptions_; }
  Json& achievement_images() { return *achievement_images_; }
  Json& achievement_setup() { return *achievement_setup_; }
  Json& player_achievements() { return *player_achievements_; }
  Json& leaderboard_setup() { return *leaderboard_setup_; }
  Json& facebook_friends() { return *facebook_friends_; }
  Json& facebook_friends_pictures() { return *facebook_friends_pictures_; }
  Json& facebook_friends_registered() { return *facebook_friends_registered_; }

  // Save and load. A save request queues one save on the loop unless a race is in progress (the first
  // save after the race then stores the changes); the flag has no effect.
  void savePlayerDataAndSyncToCloud(bool sync = true);
  // Writes the record with its checksum to both stores now.
  void secureSavePlayerData();
  void loadPlayerData() { secureLoadPlayerData(); }
  // Takes the best copy of those that verify; when copies are stored but none verifies, both are kept
  // aside in the settings and the profile keeps its values (a profile without a player id starts
  // afresh with a new one).
  void secureLoadPlayerData();
  // An external change of the cloud store: its changed keys and the reason number.
  void iCloudChangedKeys(const std::vector<std::string>& keys, int reason);
  // Erases the progress and currencies, keeping the identities, and tells the player through the shell.
  void resetGame();
  // The record a save at `time` (seconds since 1970) writes.
  Json saveRecord(int32_t time) const;

  // Stage records and medals: medal 1 bronze, 2 silver, 3 gold, 4 and 5 count as gold and below, 6 a
  // won duel, 7 a completed time trial (counts as every medal).
  int getRecordForStageKey(const std::string& stageKey) const;
  int getMedalForStageKey(const std::string& stageKey) const;
  // `medal`: "bronze", "silver", "gold", "duel" or "time_trial".
  bool hasMedalForStageKey(const std::string& stageKey, const std::string& medal) const;
  // Overwrites the stage's time and medal without comparing; no save.
  void saveMedal(int medal, int time, const std::string& stageKey);

  // Unlocks and milestones. Event unlocks and milestones count only while their progress tag matches.
  bool isStageUnlocked(const std::string& stageKey) const;
  // Whether every "stage" requirement of the stage dictionary has at least bronze.
  bool shouldStageUnlock(const Json& stage) const;
  void saveStageUnlock(const std::string& stageKey);
  bool isEventUnlocked(const std::string& eventKey) const;
  void saveEventUnlock(const std::string& eventKey);
  // Whether the first stage of the career's event has no record (also when the event has no stages).
  bool isEventNew(const std::string& eventKey) const;
  // Whether the first event of the career's season is unlocked; false for a season the career lacks.
  bool isSeasonUnlocked(int seasonIndex) const;
  bool hasCareerMilestone(const std::string& name) const;
  void saveCareerMilestone(const std::string& name);
  // The progress tag of `key`: 12 hexadecimal digits of a salted MD5 over the player id and the key.
  std::string unlockCodeForEventKey(const std::string& key) const;

  // Rewards; times in hundredths of a second, stages as dictionaries with "cash_limit" and
  // "cash_for_medals".
  static int cashForTime(int time, const Json& stage);
  static int cashForNewMedal(int medal, int medalBefore, const Json& stage);
  static int coinsForNewMedal(int medal, int medalBefore);
  static int cashForNewRecord(int record, int recordBefore);

  // The seven tips: each {"npc": the speaking character, "message": the text}.
  static const Json& tips();

 private:
  explicit TDPlayer(PlayerServices services);

  int adjust(int& balance, int delta, bool saveState, const char* notification);
  void takeRecord(const Json& record);
  void keepRejectedCopiesAside(const std::optional<PlayerSaveCopy>& cloud,
                               const std::optional<PlayerSaveCopy>& local);
  void scheduleRegistration();
  void takeRegistrationReply(const Json& reply);
  const Json* stageRecord(const std::string& stageKey) const;

  PlayerServices services_;
  PlayerSalts salts_;

  int32_t cash_ = 0;
  int32_t coins_ = 0;
  int32_t fame_ = 0;
  int32_t tokens_ = 0;
  std::optional<std::string> activeCar_;
  std::unique_ptr<Json> career_;
  std::unique_ptr<Json> garage_;
  std::unique_ptr<Json> stats_;
  bool useiCloud_ = true;
  bool isFacebookSignedIn_ = false;
  std::optional<std::string> playerID_;
  std::optional<std::string> serverID_;
  std::optional<double> lastChange_;
  std::optional<std::string> alias_ = "Player 1";
  std::optional<std::string> country_ = "xx";
  std::optional<std::string> serverAuth_;
  std::unique_ptr<Json> upgradesToInstall_;
  std::unique_ptr<Json> upgradesToReinstall_;
  std::optional<std::string> carToSwitch_;
  std::optional<std::string> teamID_;
  std::optional<std::string> teamName_;
  std::unique_ptr<Json> liveAvailableForSeason_;
  std::unique_ptr<Json> achievement_descriptions_;
  std::unique_ptr<Json> achievement_images_;
  std::unique_ptr<Json> achievement_setup_;
  std::unique_ptr<Json> player_achievements_;
  std::unique_ptr<Json> leaderboard_setup_;
  std::unique_ptr<Json> facebook_friends_;
  std::unique_ptr<Json> facebook_friends_registered_;
  std::unique_ptr<Json> facebook_friends_pictures_;
  std::optional<std::string> playerGCID_;

  // Owner of the profile's scheduled calls and request handlers: they end with it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
