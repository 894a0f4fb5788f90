// Achievements: the evaluations after the profile's updates, reporting to the game centre or keeping
// progress for a later sign-in, and the loads at sign-in.
#include <algorithm>

#include "app/player/achievements.h"
#include "app/player/catalogue_values.h"
#include "app/player/hot_seat_party.h"
#include "app/player/picture_download.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"

namespace {

// Entry of career_ that holds one object mapping achievement identifiers to percents.
constexpr const char* kAchievementsKey = "achievements";
// The store build's bundle id: the settings entry, else the bundle's information dictionary.
constexpr const char* kStoreBundleIdentifierKey = "kGameStoreBundleIdentifier";
constexpr const char* kStoreBundleIdentifierInfoKey = "DustrekStoreBundleIdentifier";
// Percents run from 0 to 100. The evaluations below report only this value, so they never send
// partial progress.
constexpr double kComplete = 100.0;

// Shared by the completion callbacks of both reports. An empty error means success and logs
// nothing.
void logReportError(const GameCenterError& error) {
  if (error) LOG("Error in reporting achievements: %s", error->c_str());
}

// The first event key of each season, in season order.
std::vector<std::string> firstEventKeysOfSeasons() {
  std::vector<std::string> keys;
  for (const Json& season : TDCareer::career().seasons()) {
    const Json& events = catalogue_member(season, "events");
    // A season without events still adds an empty string, so the index in the result stays equal
    // to the season's index.
    keys.push_back(events.is_array() && !events.empty() ? catalogue_text(events[0]) : std::string());
  }
  return keys;
}

}  // namespace

// Returns a copy, and an empty object when the entry is missing or isn't an object, so callers can
// search it without checks. A change to the copy has to be written back to career_, as
// saveAchievement does.
Json TDPlayer::getSavedAchievements() const {
  auto it = career_->find(kAchievementsKey);
  return it != career_->end() && it->is_object() ? *it : Json::object();
}

void TDPlayer::saveAchievement(const std::string& identifier, double percent) {
  Json saved = getSavedAchievements();
  auto it = saved.find(identifier);
  // An unchanged percent ends here, which spares a save and a cloud sync each time the same
  // achievement is met again while signed out.
  if (it != saved.end() && it->is_number() && it->get<double>() == percent) return;
  saved[identifier] = percent;
  LOG("saving achievement %s", identifier.c_str());
  (*career_)[kAchievementsKey] = std::move(saved);
  savePlayerDataAndSyncToCloud();
}

// Looking up an unknown identifier also adds it to player_achievements_, so an entry there doesn't
// prove that anything was reported. The result refers to the stored entry, and changes through it
// take effect at once.
AchievementProgress& TDPlayer::getAchievementForIdentifier(const std::string& identifier) {
  auto [it, created] = player_achievements_.try_emplace(identifier);
  if (created) it->second.identifier = identifier;
  return it->second;
}

// Raises an achievement to the given percent. Signed out, the progress only goes into career_, and
// checkSavedAchievements sends it after a later load. Signed in, it is reported, saved as well and
// counted as a metrics event.
void TDPlayer::reportAchievementIdentifier(const std::string& identifier, double percent) {
  GameCenter& center = getLocalPlayer();
  if (!center.isAuthenticated()) return saveAchievement(identifier, percent);
  AchievementProgress& achievement = getAchievementForIdentifier(identifier);
  // Progress only goes up here: with 60 recorded, a call with 40 or 60 stops, while 100 goes on.
  if (achievement.percentComplete >= percent) return;
  achievement.percentComplete = percent;
  achievement.showsCompletionBanner = true;
  // The reply may come after this player is destroyed, so callbacks hold a weak reference to
  // alive_ and test it before they touch a member.
  std::weak_ptr<int> alive = alive_;
  // The capture copies the achievement, although the local name is a reference, so the callback
  // doesn't depend on the map entry.
  center.reportAchievements({achievement}, [this, alive, achievement](const GameCenterError& error) {
    logReportError(error);
    if (alive.lock()) player_achievements_[achievement.identifier] = achievement;
  });
  saveAchievement(identifier, percent);
  Json metrics = Json::object();
  // Both metrics are optional: a key absent from the settings is left out rather than sent as an
  // empty string.
  if (services_.settings->hasKey("kGameLastVisitedEventKey")) {
    metrics["cd4"] = services_.settings->stringForKey("kGameLastVisitedEventKey");
  }
  if (services_.settings->hasKey("kGameLastVisitedStageKey")) {
    metrics["cd5"] = services_.settings->stringForKey("kGameLastVisitedStageKey");
  }
  shell_answer(&AppShell::registerEventCategory, std::string("achievement"), identifier, metrics);
}

// Sends the saved progress that the game centre's list doesn't show as complete. It runs at the
// end of loadPlayerAchievements, because the comparison needs the loaded entries in
// player_achievements_.
void TDPlayer::checkSavedAchievements() {
  std::vector<AchievementProgress> missed;
  const Json saved = getSavedAchievements();
  for (const auto& [identifier, value] : saved.items()) {
    const double percent = value.is_number() ? value.get<double>() : 0.0;
    // A saved value that isn't a number counts as 0 and is skipped along with real zeros.
    if (percent <= 0.0) continue;
    AchievementProgress& achievement = getAchievementForIdentifier(identifier);
    // Only a completed entry with the same percent is left out. One at 50 in both places is sent
    // again.
    if (achievement.completed() && achievement.percentComplete == percent) continue;
    achievement.percentComplete = percent;
    achievement.showsCompletionBanner = true;
    missed.push_back(achievement);
  }
  if (missed.empty()) return;
  // The pointer is fetched now so that the callback needs no access to this object.
  NotificationCenter* notifications = services_.center;
  std::weak_ptr<int> alive = alive_;
  getLocalPlayer().reportAchievements(missed, [notifications, alive](const GameCenterError& error) {
    logReportError(error);
    if (alive.lock()) notifications->postNotificationName(kGameLoadedPlayerAchievements);
  });
}

std::string TDPlayer::getAchievementPrefix() const {
  const std::string bundleId =
      services_.bundle ? services_.bundle->objectForInfoDictionaryKey("CFBundleIdentifier") : std::string();
  std::string storeId;
  // The settings entry wins over the bundle's own value. With neither, storeId stays empty and
  // achievement_prefix receives it that way.
  if (services_.settings->hasKey(kStoreBundleIdentifierKey)) {
    storeId = services_.settings->stringForKey(kStoreBundleIdentifierKey);
  } else if (services_.bundle) {
    storeId = services_.bundle->objectForInfoDictionaryKey(kStoreBundleIdentifierInfoKey);
  }
  return achievement_prefix(bundleId, storeId);
}

// Runs the rule on a later turn of the run loop, so met reads the state as it is then, not at the
// call. Only the category pointer is kept, so it must outlive the wait; the callers pass string
// literals. An id returned by met counts only if the category has an entry with that id.
void TDPlayer::evaluateAchievementsLater(const char* category, std::function<std::vector<int>()> met) {
  services_.loop->after(0.0, alive_, [this, category, met = std::move(met)] {
    const std::vector<int> ids = met();
    const std::string prefix = getAchievementPrefix();
    for (const AchievementEntry& entry : achievements_in_category(category)) {
      // A prefix "a.b" and an entry key "c" give the identifier "a.b.c".
      const std::string identifier = prefix + "." + entry.key;
      if (getAchievementForIdentifier(identifier).completed()) continue;
      if (std::find(ids.begin(), ids.end(), entry.id) != ids.end())
        reportAchievementIdentifier(identifier, kComplete);
    }
  });
}

void TDPlayer::evaluateAchievementsAfterRace(const Json& stage, int raceType, int position, int rallyPosition,
                                             bool rallyCompleted, int restartCount, bool /*firstRide*/) {
  // Built before the delay, so the deferred work doesn't hold on to the caller's stage.
  StageOutcome outcome{raceType,       position,     rallyPosition,
                       rallyCompleted, restartCount, catalogue_text(stage, "event_key")};
  evaluateAchievementsLater("race", [this, outcome] {
    TDCareer& career = TDCareer::career();
    CareerFacts facts;
    // A season without a championship adds an empty key, so position 2 in the list always means
    // season 2.
    for (int season = 0; season < 4; ++season) {
      const Json* championship = career.championshipsEventInSeason(season);
      facts.championshipEventKeys.push_back(championship ? catalogue_text(*championship, "event_key")
                                                         : std::string());
    }
    // Duels and time trials end in no rally result: the podium count passes over them.
    for (const std::string& eventKey : career.sorted_event_keys()) {
      const Json* event = career.event(eventKey);
      const std::string type = event ? catalogue_text(*event, "type") : std::string();
      if (type == "R" || type == "CH") facts.rallyEventKeys.push_back(eventKey);
    }
    facts.bestRallyResult = [this](const std::string& eventKey) { return getRallyBestResult(eventKey); };
    return achievements_met_after_stage(outcome, facts);
  });
}

// Uses the "race" category too, so unlocks and finished stages draw on the same entries through
// different rules.
void TDPlayer::evaluateAchievementsAfterEventUnlock(const std::string& eventKey) {
  evaluateAchievementsLater(
      "race", [eventKey] { return achievements_met_after_unlock(eventKey, firstEventKeysOfSeasons()); });
}

void TDPlayer::evaluateAchievementsAfterCarUpgrade(const std::string& carKey) {
  evaluateAchievementsLater("car_upgrade", [this, carKey] {
    const int groups = static_cast<int>(TDFleet::fleet().upgradeGroupsOnCar(carKey).size());
    bool everyGroupBought = true;
    // One group not bought makes the result false for good. A car without groups leaves it true.
    for (int group = 0; group < groups; ++group) everyGroupBought &= isGroupPurchasedOnCar(group, carKey);
    return achievements_met_after_upgrade(everyGroupBought);
  });
}

void TDPlayer::evaluateAchievementsAfterCarPurchase(const std::string& carKey) {
  evaluateAchievementsLater("car_purchase", [this, carKey] {
    return achievements_met_after_purchase(TDFleet::fleet().car(carKey),
                                           [this](const std::string& key) { return hasPurchasedCar(key); });
  });
}

// The arguments aren't used: the rule works on the totals of all cars, read when the deferred call
// runs.
void TDPlayer::evaluateAchievementsAfterStatsChange(double /*length*/, double /*topSpeed*/) {
  evaluateAchievementsLater("stats", [this] { return achievements_met_after_stats(getStatsForAllCars()); });
}

void TDPlayer::evaluateAchievementsAfterHotSeatRace() {
  evaluateAchievementsLater("hotseat", [this] {
    // Without a hot seat party the player count is 0.
    const Json players = services_.hotSeat ? services_.hotSeat->getPlayers() : Json::array();
    return achievements_met_after_hot_seat(players.is_array() ? static_cast<int>(players.size()) : 0);
  });
}

// First step of the loads: descriptions, then pictures and the player's progress, then the saved
// progress that still has to be sent.
void TDPlayer::loadAchievementsMetadata() {
  std::weak_ptr<int> alive = alive_;
  getLocalPlayer().loadAchievementDescriptions(
      [this, alive](const std::vector<AchievementDescription>& descriptions, const GameCenterError& error) {
        if (alive.expired()) return;
        if (error) {
          LOG("Failed to load achievement descriptions because of error: %s", error->c_str());
          // An error may still come with some descriptions, and those are used. With none, the
          // earlier ones are kept, since the clearing comes after this check.
          if (descriptions.empty()) return;
        }
        achievement_descriptions_.clear();
        for (const AchievementDescription& description : descriptions) {
          achievement_descriptions_[description.identifier] = description;
        }
        for (const AchievementDescription& description : descriptions) {
          loadAchievementImageForAchievementDescription(description);
        }
        // Posted without waiting for the picture callbacks, so listeners may find
        // achievement_images_ incomplete.
        services_.center->postNotificationName(kGameLoadedAchievementsMetadata);
        loadPlayerAchievements();
      });
}

void TDPlayer::loadAchievementImageForAchievementDescription(const AchievementDescription& description) {
  std::weak_ptr<int> alive = alive_;
  // The identifier is copied into the callback because the description is only borrowed from the
  // caller.
  getLocalPlayer().loadAchievementImage(
      description, [this, alive, identifier = description.identifier](
                       const std::optional<std::string>& picture, const GameCenterError& error) {
        if (alive.expired()) return;
        if (error) LOG("error: %s", error->c_str());
        if (picture) achievement_images_[identifier] = *picture;
      });
}

void TDPlayer::loadPlayerAchievements() {
  std::weak_ptr<int> alive = alive_;
  getLocalPlayer().loadAchievements(
      [this, alive](const std::vector<AchievementProgress>& achievements, const GameCenterError& error) {
        // On an error nothing changes: no notification is posted and saved progress isn't sent.
        if (alive.expired() || error) return;
        for (const AchievementProgress& achievement : achievements) {
          // Merges into the map: entries the game centre doesn't list stay as they were.
          player_achievements_[achievement.identifier] = achievement;
        }
        services_.center->postNotificationName(kGameLoadedPlayerAchievements);
        checkSavedAchievements();
      });
}

void TDPlayer::resetAchievements() {
  std::weak_ptr<int> alive = alive_;
  getLocalPlayer().resetAchievements([this, alive](const GameCenterError& error) {
    if (alive.expired()) return;
    if (error) LOG("Could not reset achievements due to %s", error->c_str());
    // Needed before the reload, which only merges and would leave old progress in place.
    player_achievements_.clear();
    loadPlayerAchievements();
  });
}

// The cached picture is used only while signed in to Facebook and if its file exists. Otherwise
// the default is returned, and no download starts here.
std::string TDPlayer::getPlayerPhoto() const {
  if (isFacebookSignedIn_) {
    std::optional<std::string> file = picture_cache_file(getHashedFacebookID());
    if (file && path_exists(*file)) return *file;
  }
  return kDefaultPlayerPhoto;
}
