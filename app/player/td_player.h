#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/player/player_salts.h"
#include "app/player/player_save.h"
#include "platform/foundation/json_fwd.h"
#include "platform/net/http_request_handle.h"
#include "platform/services/game_center.h"

class Bundle;
class CloudRecordDatabase;
class HotSeatParty;
class KeyValueStore;
class NotificationCenter;
class PictureDownload;
class RunLoop;
class SocialSignIn;
class TorvandaClient;
struct PlayerIdentity;

// Posted by the profile on its centre with no sender. The three currency notifications carry
// {"amount": the change}; tokens post none.
inline constexpr const char* kGameCashAdjustNotification = "kGameCashAdjustNotification";
inline constexpr const char* kGameCoinsAdjustNotification = "kGameCoinsAdjustNotification";
inline constexpr const char* kGameXPAdjustNotification = "kGameXPAdjustNotification";
inline constexpr const char* kGameSaveLoaded = "kGameSaveLoaded";
inline constexpr const char* kGameEventUnlockedNotification = "kGameEventUnlockedNotification";
// Carries {"position", "event_key"}.
inline constexpr const char* kGameRallyFinishedNotification = "kGameRallyFinishedNotification";
inline constexpr const char* kGameCarChangedNotification = "kGameCarChangedNotification";
inline constexpr const char* kGameCarPurchasedNotification = "kGameCarPurchasedNotification";
inline constexpr const char* kGameCarPaintChangedNotification = "kGameCarPaintChangedNotification";
inline constexpr const char* kGameUpgradePurchasedNotification = "kGameUpgradePurchasedNotification";
// Carries {"upgrade_key", "car_key"}.
inline constexpr const char* kGameUpgradeDeliveredNotification = "kGameUpgradeDeliveredNotification";
inline constexpr const char* kGameUpgradeNewChangedNotification = "kGameUpgradeNewChangedNotification";
inline constexpr const char* kGamePerksChangedNotification = "kGamePerksChangedNotification";
inline constexpr const char* kGameTeamChangedNotification = "kGameTeamChangedNotification";
inline constexpr const char* kFacebookSessionStateChanged = "kFacebookSessionStateChanged";
// Carries the fetched ghost {"replay", "checkpoints", "car_data", "time"}.
inline constexpr const char* kPlayerGhostFetchedNotification = "playerGhostFetched";
inline constexpr const char* kGameLoadedAchievementsMetadata = "kGameLoadedAchievementsMetadata";
inline constexpr const char* kGameLoadedPlayerAchievements = "kGameLoadedPlayerAchievements";
// The bundle image shown for a player without a picture of their own.
inline constexpr const char* kDefaultPlayerPhoto = "opponent_showcase_0";
inline constexpr const char* kGameChallengeCompletedNotification = "kGameChallengeCompletedNotification";
inline constexpr const char* kServerLiveTimeForChallengeLoadedNotification =
    "kServerLiveTimeForChallengeLoadedNotification";

// The secret setting that hashes social user ids: 12 characters, "%@" at the fifth taking the id.
// Without a valid one the player counts as signed out of the social network.
inline constexpr const char* kSocialIdFormatKey = "kTorvandaSocialIdFormat";

// The car answered when the player has no usable active car.
inline constexpr const char* kFallbackCarKey = "T1C2";
// The settings entry (on the device only) of the upgrades marked new: car key -> upgrade keys.
inline constexpr const char* kGameNewUpgradesDictKey = "kGameNewUpgradesDict";

// The settings flag set when the cloud store reports a server change or its first synchronisation.
inline constexpr const char* kGameCloudInitSyncKey = "bGameCloudInitSync";

// What the profile works with. The standard set is the settings store, the cloud key-value store,
// the main loop and centre, the shared game-server client, the social sign-in service, the wall clock
// and the main bundle.
struct PlayerServices {
  KeyValueStore* settings = nullptr;
  KeyValueStore* cloud = nullptr;
  RunLoop* loop = nullptr;
  NotificationCenter* center = nullptr;
  TorvandaClient* client = nullptr;
  SocialSignIn* social = nullptr;               // none: nobody is signed in
  CloudRecordDatabase* cloudRecords = nullptr;  // none: no cloud account
  HotSeatParty* hotSeat = nullptr;              // none: no hot-seat session
  const Bundle* bundle = nullptr;               // ships the integrity salts the settings lack
  std::function<double()> clock;                // seconds since 1970
  GameCenter* gameCenter = nullptr;             // none: the stand-in that never signs in
  // Uniform random 32-bit integers for the challenge draws; none: a seeded engine of the profile's own.
  std::function<uint32_t()> random;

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

  // The centre the profile posts its notifications on (the views showing its figures observe it).
  NotificationCenter& notificationCenter() const { return *services_.center; }

  // Currencies. The adjusters add the delta, keeping the balance between 0 and the 32-bit limit, ask
  // for a save when `saveState` is set, post the currency's notification with the delta asked for
  // (tokens: none) and return the new balance.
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

  // The stored active car key as it is (getActiveCar answers the usable one; activateCar sets it).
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
  // Achievements by identifier: the game centre's descriptions, their encoded pictures and the
  // player's progress.
  std::map<std::string, AchievementDescription>& achievement_descriptions() {
    return achievement_descriptions_;
  }
  std::map<std::string, std::string>& achievement_images() { return achievement_images_; }
  std::map<std::string, AchievementProgress>& player_achievements() { return player_achievements_; }
  Json& leaderboard_setup() { return *leaderboard_setup_; }
  Json& facebook_friends() { return *facebook_friends_; }
  Json& facebook_friends_pictures() { return *facebook_friends_pictures_; }
  Json& facebook_friends_registered() { return *facebook_friends_registered_; }

  // Save and load. A save request queues one save on the loop unless a race is in progress: then it
  // waits for saveSkippedPlayerData (or the next save). The flag has no effect.
  void savePlayerDataAndSyncToCloud(bool sync = true);
  // Writes at once the save a race held back, if there is one: the race's end and the game's quit.
  void saveSkippedPlayerData();
  // Writes the record with its checksum to both stores and writes both through to disk. The first
  // save that fails to reach the disk tells the player (once until a save succeeds again).
  void secureSavePlayerData();
  void loadPlayerData() { secureLoadPlayerData(); }
  // Takes the best copy of those that verify and writes it at once over the other copy when that one
  // is missing or does not verify; when copies are stored but none verifies, both are kept aside in
  // the settings and the profile keeps its values (a profile without a player id starts afresh with a
  // new one). When no copy reads and one was damaged (a copy that does not verify, or a store file set
  // aside), the player is told once that the damaged copies are kept.
  void secureLoadPlayerData();
  // An external change of the cloud store: its changed keys and the reason number.
  void iCloudChangedKeys(const std::vector<std::string>& keys, int reason);
  // Erases the progress and currencies, keeping the identities, saves at once and tells the player
  // through the shell.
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

  // Garage. A car counts as owned while its entry's "purchase" tag matches; lists of keys are Json
  // arrays, or null for none.
  // The owned active car; an unset one is the only car of a one-car garage (activated on the way),
  // otherwise "T1C2". A set but unowned one answers "T1C2" and is logged with the garage.
  std::string getActiveCar();
  bool hasPurchasedCar(const std::string& carKey) const;
  // Puts the upgrades a downgrade took off back first, then activates an owned car (sound, save,
  // notification); false for one not owned.
  bool activateCar(const std::string& carKey);
  // Adds the car with its delivery time (seconds since 1970); false, changing nothing, when owned.
  bool savePurchasedCarToGarage(const std::string& carKey, int64_t delivery);
  // True when every positive amount is covered by its balance and at least one amount is positive.
  bool canMakePurchase(int cash, int coins, int tokens) const;
  // Takes all the positive amounts when canMakePurchase allows and nothing otherwise, posting cash
  // and coins changes; the note is for the reader of the call only.
  bool makePurchase(int cash, int coins, int tokens, const std::string& note = "n/a");
  int getGarageSize() const;
  // The active car with its delivered mounted upgrades, condition curves applied.
  Json getActiveCarPerformance();
  // {"car": the catalogue car, "rating": with its delivered mounted upgrades} per garage entry.
  Json garageCarsSortedByRatingAscending(bool ascending) const;
  // No damage is kept: every car has 0 and additions are ignored.
  float damageForCar(const std::string& carKey) const;
  float normalizedDamageForCar(const std::string& carKey) const;
  static float normalizedDamageForDamage(float damage);
  void addDamage(float damage, const std::string& carKey);
  // Whether the active car may start the event ("car_class_allowed", "rating_minimum"); when not, an
  // alert offers a downgrade, another car or the shop. Null passes.
  bool checkCarForStage(const Json& stage);
  // A rally whose "car" is "ALL" passes; otherwise the stage check for that class.
  bool checkCarForCustomRally(const Json& rally);
  // Whether the active car is at most 100 above the duel's "from_car_rating". Null passes.
  bool checkCarForChallenge(const Json& duel);
  // Unmounts every mounted upgrade of the active car not in `keep`, remembering them for the next
  // activation.
  void mountUpgradesOnActiveCar(const Json& keep);
  void remountUpgradesOnActiveCar();
  void mountUpgrades(const Json& upgradeKeys, const std::string& carKey);
  static bool isKeyInUpgradesArray(const std::string& key, const Json& array);

  // Upgrades of owned cars: bought, mounted and delivered (times in seconds since 1970).
  Json purchasedUpgradesOnCar(const std::string& carKey) const;
  Json mountedUpgradesOnCar(const std::string& carKey, bool deliveredOnly) const;
  bool isUpgradePurchased(const std::string& upgradeKey, const std::string& carKey) const;
  // Delivery never holds a mount back.
  bool isUpgradeDelivered(const std::string& upgradeKey, const std::string& carKey) const;
  bool isUpgradeMounted(const std::string& upgradeKey, const std::string& carKey) const;
  int64_t deliveryDateForUpgrade(const std::string& upgradeKey, const std::string& carKey) const;
  // Whether a part bought for the car is still on its way (its delivery date not reached).
  bool hasUpgradeOnItsWayForCar(const std::string& carKey) const;
  // Stores the part, mounted unless its requirement is not (then with an alert); false without a
  // garage entry for the car.
  bool savePurchasedUpgrade(const std::string& upgradeKey, const std::string& carKey, int64_t deliveryDate);
  void deliverUpgrade(const std::string& upgradeKey, const std::string& carKey);
  // Unmounting also takes off whatever hangs on the part; mounting needs its requirement mounted.
  void setUpgradeMounted(const std::string& upgradeKey, bool mounted, const std::string& carKey);
  // True when the part's "required" part is mounted or it has none; else shows why not.
  bool checkRequiredUpgradeOnCar(const std::string& carKey, const std::string& upgradeKey);
  void unmountUpgradesOnCar(const std::string& carKey, const std::string& dependingOn);
  // Catalogue parts of the `activeCar` field not bought, within the level and payable; null for none.
  Json upgradesNotPurchasedButAffordableForActiveCar() const;
  // Keys of the car's parts not bought and within the level; null for none.
  Json upgradesNotPurchasedButAvailableForCar(const std::string& carKey) const;
  // The lowest required level among the parts not bought (a 0 is replaced by the next one seen).
  int levelOfNextUpgradesForCar(const std::string& carKey) const;
  void markUpgradesNotPurchasedButAffordableForActiveCar();
  const Json& getMarkedUpgradesNotPurchasedButAffordableForActiveCar() const;

  // Upgrade groups, by their position in the car's catalogue groups.
  bool isGroupPurchasedOnCar(int group, const std::string& carKey) const;
  bool isGroupMountedOnCar(int group, const std::string& carKey) const;
  // Records the group bought and mounted and buys its parts delivered now. The price is taken before.
  void savePurchasedGroup(int group, const std::string& carKey);
  void setGroup(int group, bool mounted, const std::string& carKey);
  void setAllGroupsUnmountedOnCar(const std::string& carKey);
  bool areNewGroupsAvailableForCar(const std::string& carKey) const;

  // Discounts {"type": "all" or a car key, "amount": per cent, "ch": tag}; a record whose type or
  // amount no longer matches its tag reads as none (null).
  void setUpgradeDiscount(int amount, const std::optional<std::string>& type);
  void setCarDiscount(int amount, const std::optional<std::string>& type);
  void removeUpgradeDiscount();
  void removeCarDiscount();
  Json getUpgradeDiscount() const;
  Json getCarDiscount() const;

  // Paints of owned cars; "default" needs no unlocking.
  std::string getActivePaintOnCar(const std::string& carKey) const;
  std::string getActivePaintOnActiveCar() const;
  void setActivePaint(const std::string& paintKey, const std::string& carKey);
  void unlockPaint(const std::string& paintKey, const std::string& carKey);
  bool isPaintUnlocked(const std::string& paintKey, const std::string& carKey) const;
  // Whether a paint with a higher xp multiplier than the active one is within the level.
  bool areUnlockedPaintsOnCar(const std::string& carKey) const;
  // Sets the settings flag "paintShow<car><paint>" of each such paint of the active car once.
  void checkUnlockedPaints();

  // Statistics per car: a copy of the stored record (empty when none); only saveStats stores one.
  Json getStatsForCar(const std::string& carKey) const;
  Json getStatsForActiveCar();
  void saveStats(const Json& record, const std::string& carKey);
  void saveActiveCarStats(const Json& record);
  Json& getStatsForAllCars() { return *stats_; }

  // Upgrades marked new at a level, kept in the settings on this device only.
  Json getNewUpgradesDict();
  Json getNewUpgradesForCar(const std::string& carKey);
  // Marks the car's slots of the shown level not yet marked; the number newly marked.
  int markNewUpgradesForCar(const std::string& carKey, int level);
  int markNewUpgradesForActiveCarWithLevel(int level);
  int markNewUpgradesForAllCarsWithLevel(int level);
  // Viewed removes the mark; not viewed moves it to the end.
  void setNewUpgradeViewed(bool viewed, const std::string& upgradeKey, const std::string& carKey);

  // The rally in progress (one at most) and each rally event's times and results, in the career
  // dictionary. Positions count from 0; times are hundredths of a second.
  std::optional<std::string> getRallyEventInProgress() const;
  std::optional<std::string> getRallyStageInProgress() const;
  // The event's {"stage_times", "opponents", "total", "player"}; null when it was never started.
  Json loadRallyTimes(const std::string& eventKey) const;
  // Draws seven new opponents and their times and makes the event the rally in progress.
  void startRallyEvent(const std::string& eventKey);
  void startRallyStage(const std::string& stageKey);
  void savePlayerTimeOnStageInProgress(const std::string& stageKey, int time);
  // 0 when the rally in progress holds none.
  int getPlayerTimeOnStageInProgress(const std::string& stageKey) const;
  void restartStageInProgress();
  // {"stage_standings", "overall_standings", "player_positions", "player_overall"}. With
  // `firstStage` the opponents' totals cover every stage, otherwise only the stages the player drove.
  Json getRallyStandings(const Json& rallyTimes, bool firstStage) const;
  // Closes the rally in progress: unlocks, the rewards kept unclaimed, the history entry and the
  // leaderboard report.
  void finishRallyInProgressPosition(int position, bool unlockNext);
  // Abandons the rally in progress; results whose rewards were never claimed go with it.
  void quitRallyInProgress();
  // The event's finished results, oldest first; null when none.
  Json getRallyHistory(const std::string& eventKey) const;
  // Lowest total first, untimed results last; null when none.
  Json getRallyBestResult(const std::string& eventKey) const;
  // The first result whose rewards are not claimed yet (its place, points and rewards); null when none.
  Json unclaimedRallyResult(const std::string& eventKey) const;
  // The first career event with such a result whose rally is not under way again (a game that ended
  // between the rally's end and its credit); none when every rally is paid.
  std::optional<std::string> unpaidRallyEvent() const;
  // The rewards of the first unclaimed result; null when none.
  Json rewardsForFinishedRally(const std::string& eventKey) const;
  // Marks the unclaimed results claimed; whether the claimed one is the best position so far.
  bool setRewardsClaimedForFinishedRally(const std::string& eventKey);
  // Credits the first unclaimed result's rewards as the rally-completed view pays them (coins, cash,
  // then the fame with its level-up reward) and marks it claimed, the rewards and the mark stored in
  // one save. Answers {"improved": setRewardsClaimedForFinishedRally's answer, "levelup":
  // awardTokensWithAwardedFame's answer when fame was paid}; null when nothing is pending.
  Json claimRewardsForFinishedRally(const std::string& eventKey);
  // Sends the best total to the event's leaderboard while signed in to the game centre.
  void reportRallyResultToLeaderboard(const std::string& eventKey);

  // A season's progress towards its championship (season index from 0).
  int completedRalliesInSeason(int seasonIndex) const;
  int requiredRalliesInSeason(int seasonIndex) const;
  int pointsAwardedInSeason(int seasonIndex) const;
  // The season's championship is still locked, every other event of the season is done and its
  // points reach the championship's "points_to_qualify" (missing: 0).
  bool shouldUnlockChampionshipInSeason(int seasonIndex) const;
  // A won duel or a beaten time trial on the event's first stage.
  bool isDuelEventCompleted(const std::string& eventKey) const;
  // One row per event other than the championship, numbered from 0.
  Json getRalliesStandingsForSeason(int seasonIndex) const;

  // Game centre: sign-in, the event leaderboards and the friends.
  void initGameCenter();
  void authenticationChanged() { authenticateLocalPlayer(); }
  void authenticateLocalPlayer();
  void loadLeaderboards();
  // The signed-in player's game centre name; none while not signed in.
  std::optional<std::string> gameCenterAlias() const;
  // The stored alias; without one the game centre name (or "Player 1"), shortened to 23 characters
  // from 25 on.
  std::string playerAlias() const;
  // The length of an alias in characters (Unicode code points), as its limits count it.
  static size_t aliasLength(const std::string& alias);
  void loadFriendsForLocalPlayer();
  void friendsLoaded(const std::vector<GameCenterPlayer>& friends);
  const std::vector<GameCenterPlayer>& getPlayerFriends() const { return playerFriends_; }
  GameCenter& getLocalPlayer() const;

  // Levels from fame, counted from 0 (shown plus one); fame needed: 0, 50, then 80·n more per step.
  int getPlayerLevel() const { return levelForFame(fame_); }
  static int levelForFame(int fame);
  static int requiredXpForLevel(int level);
  float progressToNextLevel() const { return progressToNextFromLevel(getPlayerLevel()); }
  float progressToNextFromLevel(int level) const { return progressToNextFromLevel(level, fame_); }
  static float progressToNextFromLevel(int level, int fame);
  // Fame for a better medal or a better stage time (hundredths), scaled by the stage's "fame".
  static int fameForMedal(int medal, int medalBefore, const Json& stage);
  static int fameForNewRecord(int time, int recordBefore, const Json& stage);
  // After `fame` was added: pays the level-up reward (saving unless the caller saves afterwards) and
  // answers {"rewards", "levelBefore", "levelAfter"} with shown levels.
  Json awardTokensWithAwardedFame(int fame, bool saveState = true);
  // {"coins", "tokens", "energy"} for the steps between two levels counted from 0.
  static Json rewardsForLevelup(int levelBefore, int levelAfter);
  static float fameMultiplierForCar(const std::string&) { return 1.0f; }
  // Rally rewards and championship points by position (0 is the winner).
  static int coinsForStagePosition(int position);
  static int coinsForRallyPosition(int position);
  static int xpForRallyStagePosition(int position, const Json& stage);
  static int xpForOverallRallyPosition(int position);
  static int pointsForPosition(int position);
  // A copy of the rewards with the perks "agent" (cash, coins) and "manager" (xp) doubling and the
  // active paint's xp multiplier applied.
  Json applyPerksOnRewards(const Json& rewards) const;

  // Perks: an expiry (seconds since 1970) with a tag bound to the key, the expiry and the player.
  std::string codeForPerkKey(const std::string& perkKey, int32_t expiry) const;
  bool isPerkActive(const std::string& perkKey) const;
  void setPerkActive(const std::string& perkKey, int32_t expiryDate);
  int32_t expiryDateForPerk(const std::string& perkKey) const;

  // Session (in memory) and the career counters and launch count (saved with the career).
  void resetSession();
  // Whole seconds since the session started, never negative: a clock put back restarts the count.
  int getSessionLength() const;
  void addSessionRace() { ++sessionRaceCount_; }
  int getSessionRaceCount() const { return sessionRaceCount_; }
  Json getCareerCounters() const;
  // Stores the counters and saves; the flag has no effect.
  void saveCareerCounters(const Json& counters, bool submit);
  void countEventStart(const std::string& eventKey);
  int getEventStartsCount(const std::string& eventKey) const;
  void countRallyCompleted();
  int getRalliesCompletedCount() const;
  void countTrackCreated();
  int getTracksCreatedCount() const;
  void countTrackPublished();
  int getTracksPublishedCount() const;
  // Counts a launch more than 15 minutes away from the last counted one, either way (and tells the
  // analytics).
  void markRetentionLaunch();
  void resetRetention();
  int getRetentionTotal() const;
  // A random tip, never the one given last.
  Json getTip();
  bool isDeveloper() const;
  // Community tracks the player reported, kept in the settings as id texts.
  void blockTrackId(const std::string& trackId);
  bool isTrackBlocked(const std::string& trackId) const;
  // The id texts, or null.
  Json getBlockedTracks() const;
  void resetBlockedTracks();
  // The track lists' server filters ("length_min", "length_max", "type", "difficulty", "theme"), kept
  // in the settings; an empty object when none are stored.
  Json trackFilterOptions() const;

  // Social sign-in. The hashed id of the signed-in user, "unsigned" when nobody is (or the hashing
  // format is not configured).
  std::string getHashedFacebookID() const;
  // The hashed form of any user id; empty without the hashing format.
  std::string getHashedFacebookID(const std::string& userId) const;
  // The identity server requests carry: the social values only while signed in.
  PlayerIdentity serverIdentity() const;
  // The game-server client the profile talks through; null without one.
  TorvandaClient* serverClient() const { return services_.client; }
  // A social account not yet signed on here is checked on the game server; a known one only
  // refreshes its registered friends and server rewards.
  void checkNewFacebookUser();
  void playerDidSignOnServer();
  void playerDidSignOut();
  void checkRegisteredFriends();
  void parseRegisteredFriends(const Json& friends);
  // The hashed ids of the registered friends known in memory.
  std::vector<std::string> registeredFriendIds() const;
  void loadFriendsPictures();
  void loadNextFacebookPicture();
  // Fetches the signed-in account's large picture into the picture cache; `done` runs when the
  // download has ended, well or not (never when nothing was fetched).
  void loadPlayerPicture(std::function<void()> done = {});
  void playerPictureRequestCompleted(const Json& reply);
  // The first social friend whose "id" hashes to `hashedId`; null when none.
  Json friendForHashedFacebookID(const std::string& hashedId) const;
  Json& pictures_to_load() { return *pictures_to_load_; }

  // Rewards kept by the server (duels, track creation, online rallies, refunds) and the team.
  void checkRewardsOnServer();
  void rewardsOnServerLoaded(const Json& reply);

  // Stage challenges. Completed indices are kept as the third element of the stage record; the open
  // challenges offered per season are kept in the settings ("challenges_season_<s>"), whose records
  // are read as outside input: malformed ones are skipped with a log line.
  bool isChallengeCompleted(int index, const std::string& stageKey) const;
  void setChallengeCompleted(int index, const std::string& stageKey, bool saveState);
  // At most `amount` open challenges of the season's unlocked events, shuffled.
  Json getIncompleteChallengesInSeason(int seasonIndex, int amount);
  Json loadChallengesForSeason(int seasonIndex);
  static bool isChallengeInArray(const Json& challenge, const Json& array);
  void markChallengeAsNew(const Json& challenge, bool isNew);

  // Live opponents: per season one stage of its unlocked events, with another player's recorded time
  // on it from the game server as the opponent. The records are kept in the settings
  // ("live_opponent_season_<s>", beaten record ids under "live_opponents_completed") and read as
  // outside input: one that names no season 0 to 3 or no stage of the career is skipped with a log line.
  // New records ("new", "is_loaded" false) for the stages of the season's unlocked events, at most `amount`.
  Json getStagesForLiveChallengeInSeason(int seasonIndex, int amount) const;
  // The stored record, asking again for its opponent while it has none; else a new one on a random stage
  // (stored and asked for) when the unlocked events hold six stages or more; null otherwise.
  Json getRandomStageForLiveOpponentInSeason(int seasonIndex);
  // Cancels every live-times request under way, then asks for opponents near the player's record.
  void loadLiveOpponent(const Json& challenge);
  // Stores the first time not yet beaten as the opponent of the record under `key`; with none the
  // season is given up. Dropped when the record is gone.
  void liveLoaded(const Json& times, const std::string& key);
  // Remembers the opponent as beaten and clears the season's record.
  void setLiveChallengeCompleted(const Json& challenge);
  // A copy of the season's stored record; null when none.
  Json reloadLiveChallengeForSeason(int seasonIndex) const;
  // Stores "new" false in the season's record whatever the flag.
  void markLiveChallenge(const Json& challenge, bool isNew);

  // Missions of career events: per mission an array of flags in the save (0 completed, 1 rewards paid,
  // 2 + i objective i met), created at the first write with one element per objective.
  bool getMissionObjectiveValue(int element, const std::string& missionKey,
                                const std::string& eventKey) const;
  void setMissionObjectiveValue(int value, int element, const std::string& missionKey,
                                const std::string& eventKey, bool saveState);
  bool isMissionCompleted(const std::string& missionKey, const std::string& eventKey) const;
  void setMissionCompleted(const std::string& missionKey, const std::string& eventKey, bool saveState);
  bool areRewardsCompletedForMission(const std::string& missionKey, const std::string& eventKey) const;
  void setRewardsCompletedForMission(const std::string& missionKey, const std::string& eventKey,
                                     bool saveState);
  bool isMissionObjectiveCompleted(int objective, const std::string& missionKey,
                                   const std::string& eventKey) const;
  void setMissionObjectiveCompleted(int objective, const std::string& missionKey, const std::string& eventKey,
                                    bool saveState);
  // Marks the event-wide medal objectives ("medal_count", "medal_min") now met.
  void evaluateOverallObjectivesOnEvent(const std::string& eventKey, bool saveState);
  // "medal_count": the medals held on the event's stages (up to three a stage: a gold holds all
  // three); "medal_min": the event's stages with at least the objective's medal; others 0.
  int getOverallObjectiveCompletion(const Json& objective, const std::string& eventKey) const;
  // The missions this call found completed.
  Json refreshMissionCompletionOnEvent(const std::string& eventKey, bool saveState);
  // Pays the mission's rewards in order and saves once; false (with an error shown) for an unknown
  // mission or one already paid outside developer mode.
  bool claimRewardsOnMission(const std::string& missionKey, const std::string& eventKey);
  // Career-stage ghosts in the player's private cloud database, one record per stage.
  // "tr" + event key + stage key.
  static std::string ghostKeyForStage(const Json& stage);
  // Creates or replaces the stage's record; completes later, failures only logged.
  void setGhost(const Json& ghost, const Json& stage);
  // Posts kPlayerGhostFetchedNotification on the loop when the stage has a record.
  void loadGhostForStage(const Json& stage);
  // Fills the record's nine fields from the stage and the ghost and saves it.
  void saveGhostRecord(const Json& record, const Json& stage, const Json& ghost);
  // The settings' object under the stage's ghost key; null when none.
  Json getGhostForStage(const Json& stage) const;

  // Achievements: reported to the game centre while signed in, kept in the career's "achievements"
  // (identifier -> percent) in every case so the next sign-in can report what was missed.
  void reportAchievementIdentifier(const std::string& identifier, double percent);
  void saveAchievement(const std::string& identifier, double percent);
  Json getSavedAchievements() const;
  // The player's progress, created at 0 percent and kept when missing.
  AchievementProgress& getAchievementForIdentifier(const std::string& identifier);
  // Reports saved progress the game centre lacks.
  void checkSavedAchievements();
  // The identifiers' prefix: the bundle id, "grp." and the id in lower case for the store build.
  std::string getAchievementPrefix() const;
  // Each evaluation runs as a task on the loop, so it sees the caller's whole update, and reports
  // every achievement of its category that is met and not yet completed. Positions count from 0.
  void evaluateAchievementsAfterRace(const Json& stage, int raceType, int position, int rallyPosition,
                                     bool rallyCompleted, int restartCount, bool firstRide);
  void evaluateAchievementsAfterEventUnlock(const std::string& eventKey);
  void evaluateAchievementsAfterCarUpgrade(const std::string& carKey);
  void evaluateAchievementsAfterCarPurchase(const std::string& carKey);
  // The totals come from the statistics of all cars; the arguments are the race's own figures.
  void evaluateAchievementsAfterStatsChange(double length, double topSpeed);
  void evaluateAchievementsAfterHotSeatRace();
  // At game centre sign-in: the descriptions with their pictures, then the player's progress, each
  // announced when loaded.
  void loadAchievementsMetadata();
  void loadAchievementImageForAchievementDescription(const AchievementDescription& description);
  void loadPlayerAchievements();
  // Asks the game centre to forget the player's progress and loads it again; the saved progress stays.
  void resetAchievements();
  // The player's picture: the cached picture file of the signed-in social account, else the name of
  // the bundle image kDefaultPlayerPhoto.
  std::string getPlayerPhoto() const;

 private:
  explicit TDPlayer(PlayerServices services);
  // Replaces the profile by one over `services` and loads it once it is the current one.
  static TDPlayer& install(PlayerServices services);

  int adjust(int& balance, int delta, bool saveState, const char* notification);
  void takeRecord(const Json& record);
  void keepRejectedCopiesAside(const std::optional<PlayerSaveCopy>& cloud,
                               const std::optional<PlayerSaveCopy>& local);
  // Writes the copy a load took into the store whose own copy was missing or damaged.
  void writeBackRestoredCopy(const PlayerSaveCopy& copy, KeyValueStore& store);
  // The alerts of a save that did not reach the disk and of a progress that could not be read, each
  // told once.
  void tellSaveFailed();
  void tellProgressUnreadable();
  void scheduleRegistration();
  void takeRegistrationReply(const Json& reply);
  const Json* stageRecord(const std::string& stageKey) const;
  // Seconds since 1970 on the profile's clock.
  int64_t now() const;
  void postNotification(const char* name);
  void postNotification(const char* name, const Json& userInfo);
  Json* garageEntry(const std::string& carKey);
  const Json* garageEntry(const std::string& carKey) const;
  Json* upgradeEntry(const std::string& carKey, const std::string& upgradeKey);
  const Json* upgradeEntry(const std::string& carKey, const std::string& upgradeKey) const;
  // The upgrade-entry queries' lookup, logging a car without a garage entry.
  const Json* queriedUpgradeEntry(const std::string& upgradeKey, const std::string& carKey) const;
  void logUnmountableUpgrade(const std::string& carKey, const std::string& upgradeKey) const;
  Json performanceWithMountedUpgrades(const std::string& carKey) const;
  // The catalogue paints of the car that beat `activePaint` and are within the level.
  std::vector<std::string> betterPaintsOnCar(const std::string& carKey, const std::string& activePaint) const;
  // Keys of the car's catalogue upgrade slots not bought whose level is reached.
  std::vector<std::string> upgradesWithinLevel(const std::string& carKey) const;
  void setDiscount(const char* key, int amount, const std::optional<std::string>& type);
  Json validDiscount(const char* key) const;
  void storeNewUpgradesDict(const Json& marks);
  int counter(const char* key) const;
  void count(const char* key);
  PictureDownload& pictureDownload();
  void creditServerRewards(int cash, int xp, int coins);
  void takeServerTeam(const Json& reply);
  uint32_t randomNumber();
  // Pays the level-up reward of `fame` just added and shows the level-up alert when a level was gained.
  void awardLevelupForFame(int fame, bool saveState = true);
  void applyMissionReward(const Json& reward);
  // Runs `met` on the loop and reports the ids it answers among the category's open achievements.
  void evaluateAchievementsLater(const char* category, std::function<std::vector<int>()> met);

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
  bool saveSkipped_ = false;
  bool saveFailureTold_ = false;
  bool progressUnreadableTold_ = false;
  bool isFacebookSignedIn_ = false;
  std::optional<std::string> playerID_;
  std::optional<std::string> serverID_;
  std::optional<double> lastChange_;
  std::optional<std::string> alias_ = "Player 1";
  std::vector<GameCenterPlayer> playerFriends_;
  std::optional<std::string> country_ = "xx";
  std::optional<std::string> serverAuth_;
  std::unique_ptr<Json> upgradesToInstall_;
  std::unique_ptr<Json> upgradesToReinstall_;
  std::optional<std::string> carToSwitch_;
  std::optional<std::string> teamID_;
  std::optional<std::string> teamName_;
  std::unique_ptr<Json> liveAvailableForSeason_;
  std::map<std::string, AchievementDescription> achievement_descriptions_;
  std::map<std::string, std::string> achievement_images_;
  std::map<std::string, AchievementProgress> player_achievements_;
  std::unique_ptr<Json> leaderboard_setup_;
  std::unique_ptr<Json> facebook_friends_;
  std::unique_ptr<Json> facebook_friends_registered_;
  std::unique_ptr<Json> facebook_friends_pictures_;
  std::optional<std::string> playerGCID_;
  std::unique_ptr<Json> marked_affordable_upgrades_;
  // Moved to the clock's time when the clock goes back past it.
  mutable double sessionStartDate_ = 0.0;
  int sessionRaceCount_ = 0;
  int last_tip_ = -1;
  std::unique_ptr<Json> pictures_to_load_;
  std::unique_ptr<PictureDownload> pictureDownload_;
  bool pictureLoading_ = false;
  // The live opponents' request of times, cancelled when another replaces it.
  HttpRequestHandle liveOpponentRequest_;

  // Owner of the profile's scheduled calls and request handlers: they end with it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
