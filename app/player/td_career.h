#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/utils/json_fwd.h"

class KeyValueStore;
class NotificationCenter;

// What the career reads of the player's progress, and where it finds the settings and
// notifications.
struct CareerServices {
  // Whether the save holds a valid unlock tag for the event.
  std::function<bool(const std::string& eventKey)> isEventUnlocked;
  // The medal code of the player's best result on the stage; 0 for none.
  std::function<int(const std::string& stageKey)> getMedalForStageKey;
  // The points of the player's best finished result of the event; none when it has none.
  std::function<std::optional<int>(const std::string& eventKey)> rallyBestPoints;
  KeyValueStore* settings = nullptr;
  NotificationCenter* center = nullptr;
  // Uniform random 32-bit integers for the opponent and time draws; none: a seeded engine of the
  // career's own.
  std::function<uint32_t()> random;

  // The progress of the current profile (TDPlayer::currentPlayer(), asked at each use) with these stores.
  static CareerServices ofCurrentPlayer(KeyValueStore& settings, NotificationCenter& center);
  // ofCurrentPlayer() with the program's settings store and default centre.
  static CareerServices standard();
};

// The career definition read from the bundle's "career.data": four seasons, their events, the
// events' stages and target times, the opponent drivers and the perks. Only each event's "unlocked"
// flag (false to true, never back) and each season's "stage_count" and "completion" change after
// loading. Entries are dictionaries handed out by reference; lookups with unknown keys answer null
// (or an empty list, or 0). Main thread only.
class TDCareer {
 public:
  // The career; the first call creates and loads it over the standard services.
  static TDCareer& career();
  // Tests only: replaces the career by one loaded over `services`.
  static TDCareer& installCareerForTesting(const CareerServices& services);
  // Tests only: drops the career, so the next career() loads one afresh.
  static void resetCareerForTesting();

  // Loads the bundle's "career.data" and follows "kGameSaveLoaded" with refreshEventsData().
  explicit TDCareer(CareerServices services);
  ~TDCareer();
  TDCareer(const TDCareer&) = delete;
  TDCareer& operator=(const TDCareer&) = delete;

  // Event key -> event; the seasons in order; opponent key -> driver; the file's "perks",
  // "fuel_upgrades" and "daily_bonuses"; the event keys of seasons 0 to 3 in play order.
  Json& events() { return *events_; }
  void setEvents(Json events);
  Json& seasons() { return *seasons_; }
  void setSeasons(Json seasons);
  const Json& opponents() const { return *opponents_; }
  Json& perks() { return *perks_; }
  void setPerks(Json perks);
  Json& fuel_upgrades() { return *fuel_upgrades_; }
  void setFuel_upgrades(Json fuel_upgrades);
  Json& daily_bonuses() { return *daily_bonuses_; }
  void setDaily_bonuses(Json daily_bonuses);
  const std::vector<std::string>& sorted_event_keys() const { return sorted_event_keys_; }
  void setSorted_event_keys(std::vector<std::string> keys) { sorted_event_keys_ = std::move(keys); }

  // The event of the key; null when there is none.
  const Json* event(const std::string& eventKey) const;

  // The event's stages by "index" ascending; none for an unknown key.
  std::vector<const Json*> sortedStagesForEventKey(const std::string& eventKey) const;
  // The first stage of any event whose "server_id" is the id; null when none.
  const Json* stageForServerId(int64_t serverId) const;
  // The stage after `stage` in its event; null after the last.
  const Json* nextStageForStage(const Json& stage) const;
  // The first season listing the event; 0 when none does.
  int seasonIndexOfEvent(const std::string& eventKey) const;
  // The championship event of the season; null for an unknown season or event.
  const Json* championshipsEventInSeason(int seasonIndex) const;
  static float lengthOfRallyStages(const std::vector<const Json*>& stages);

  // Opens every event whose unlock tag the save now holds, then refreshSeasonsCompletion().
  void refreshEventsData();
  void refreshSeasonsCompletion();
  // Opens the successors of finished events and the events whose tag the save holds (and "E1"),
  // returning each event opened (possibly twice) for the caller to record with saveEventUnlock.
  std::vector<const Json*> refreshEventsUnlock();

  // The event's missions by "index" ascending; none for an unknown key.
  std::vector<const Json*> sortedMissionsForEventKey(const std::string& eventKey) const;
  // The event's position, from 1, over every season's events in order; for an unlisted key (logged)
  // the number of listed events.
  int levelIndexForEventKey(const std::string& eventKey) const;
  // The event named by the stage's event's "next_event", else the next listed event; null after the
  // last.
  const Json* nextEventForStage(const Json& stage) const;
  std::vector<std::string> sortedEventKeys() const;
  // The title of the season listing the event; "Oops, not found" when none does.
  std::string seasonTitleForEventKey(const std::string& eventKey) const;
  // The season of the event the career screens showed last ("kGameLastVisitedEventKey"); 0 for none.
  int seasonIndexOfLastEvent() const;
  // i + 1 for the first season i whose events begin with the key; 0 otherwise.
  int isEventFirstInSeason(const std::string& eventKey) const;
  // The fuel of a rally or championship event: 0.8 x the class's energy cost x its stages; 0 for
  // other events.
  int fuelPriceOfRallyEvent(const std::string& eventKey) const;

  // The driver of the key; null when there is none.
  const Json* opponentForKey(const std::string& opponentKey) const;
  // One opponent key drawn from all but the last of the table's keys (the only one of a table of
  // one); empty for an empty table.
  std::string generateOpponent();
  // `count` different opponent keys; fewer (logged) when the table cannot offer that many.
  std::vector<std::string> generateOpponents(int count);
  // `count` integer times in hundredths for the stage, slot 0 fastest.
  Json generateTimesForStage(const Json& stage, int count);
  // {"stage_times": stage key -> times, "opponents", "total"} for the event's stages. With fewer
  // opponents than asked every list is as long as the opponents drawn.
  Json generateTimesForEvent(const std::string& eventKey, int count);
  static int calculateMedalTime(int time, const std::string& medalKey) {
    (void)medalKey;
    return time;
  }

  // The texts of the career screens. Positions are from 0, required places from 1.
  std::string requirementMessageForEvent(const Json& event, bool selfName = false) const;
  // None for season 0 (always open).
  std::optional<std::string> requirementMessageForSeason(int seasonIndex) const;
  std::string textForChampionshipMission(const Json& championship, bool inRace, int position,
                                         bool isCompleted) const;
  static bool championshipSuccessStatus(const Json& championship, int position);
  // The first objective's "value" of the "M1" mission: the required place, 1 = first.
  static int championshipObjectivePosition(const Json& championship);

 private:
  void loadCareerData();
  Json* mutableEvent(const std::string& eventKey);

  CareerServices services_;
  std::unique_ptr<Json> opponents_;
  std::unique_ptr<Json> events_;
  std::unique_ptr<Json> seasons_;
  std::unique_ptr<Json> perks_;
  std::unique_ptr<Json> fuel_upgrades_;
  std::unique_ptr<Json> daily_bonuses_;
  std::vector<std::string> sorted_event_keys_;

  // Owner of the "kGameSaveLoaded" observation: it ends with the career.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
