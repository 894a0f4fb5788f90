/*
 * Builds the career catalogue from the bundled "career.data" and answers questions about its
 * events, stages and seasons. loadCareerData copies chosen fields of each event, works out whether
 * it is unlocked, amends its stages, and then walks the seasons to write each listed event's place
 * into it. The lookups return pointers into events_, so these hold only while the events are not
 * replaced. The order of events comes from the seasons' key lists, not from the events object.
 * Once loaded, the career observes kGameSaveLoaded to refresh its events, until it is destroyed.
 */
#include "app/player/td_career.h"

#include <algorithm>
#include <random>

#include "app/player/catalogue_file.h"
#include "app/player/catalogue_math/career_math.h"
#include "app/player/catalogue_values.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"

namespace {

constexpr const char* kFirstEventKey = "E1";

std::unique_ptr<TDCareer>& shared_career() {
  static std::unique_ptr<TDCareer> career;
  return career;
}

// Moves the member out of data, so each key can be taken once. A missing member, or one of another
// type than the fallback, gives the fallback; callers can therefore rely on the type they asked
// for.
Json take_member(Json& data, const char* key, Json fallback) {
  auto found = data.find(key);
  if (found == data.end() || found->type() != fallback.type()) return fallback;
  return std::move(*found);
}

void copy_member(const Json& from, Json& to, const char* key) {
  // A null value is not copied, so the target lacks the key instead of holding null.
  const Json& value = catalogue_member(from, key);
  if (!value.is_null()) to[key] = value;
}

// The stages of the file's event, each amended with its keys, class, limits and road text.
Json load_stages(const std::string& eventKey, const Json& fileEvent, int ratingMinimum) {
  // A copy, so the amendments below leave the file's data as it was read.
  Json stages = catalogue_member(fileEvent, "stages");
  for (auto& [stageKey, stage] : stages.items()) {
    // Replaced by an empty object so that the assignments below have something to write into.
    if (!stage.is_object()) stage = Json::object();
    if (!stage.contains("server_id")) LOG("!! stage %s nema server_id", stageKey.c_str());
    stage["event_key"] = eventKey;
    stage["stage_key"] = stageKey;
    // The road data is turned from JSON into its text, or into an empty text when that fails.
    if (stage.contains("road_data"))
      stage["road_data"] = utils_json_to_string(stage["road_data"]).value_or("");
    stage["car_class_allowed"] = catalogue_member(fileEvent, "car_class_allowed");
    const Json& requirements = catalogue_member(stage, "requirements");
    // A stage without requirements is open from the start; for one with requirements, the file's
    // own "unlocked" is left as it is.
    if (requirements.is_null() || requirements.empty()) stage["unlocked"] = true;
    // The event's minimum, when above 0, replaces any the stage has itself.
    if (ratingMinimum > 0) stage["rating_minimum"] = ratingMinimum;
  }
  return stages;
}

const Json& season_events(const Json& season) {
  // Static because the function returns a reference, which must outlive the call.
  static const Json none = Json::array();
  const Json& events = catalogue_member(season, "events");
  return events.is_array() ? events : none;
}

bool lists_event(const Json& season, const std::string& eventKey) {
  for (const Json& key : season_events(season)) {
    if (catalogue_text(key) == eventKey) return true;
  }
  return false;
}

}  // namespace

TDCareer& TDCareer::career() {
  if (!shared_career()) shared_career() = std::make_unique<TDCareer>(CareerServices::standard());
  return *shared_career();
}

TDCareer& TDCareer::installCareerForTesting(const CareerServices& services) {
  // The old career goes first, so its observer is removed before the new one loads and registers.
  shared_career().reset();
  shared_career() = std::make_unique<TDCareer>(services);
  return *shared_career();
}

void TDCareer::resetCareerForTesting() { shared_career().reset(); }

TDCareer::TDCareer(CareerServices services)
    : services_(std::move(services)),
      opponents_(std::make_unique<Json>(Json::object())),
      events_(std::make_unique<Json>(Json::object())),
      seasons_(std::make_unique<Json>(Json::array())),
      perks_(std::make_unique<Json>(Json::object())),
      fuel_upgrades_(std::make_unique<Json>(Json::array())),
      daily_bonuses_(std::make_unique<Json>(Json::array())) {
  // Only a missing generator is filled in; one passed by the caller is kept.
  if (!services_.random) {
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    services_.random = [engine] { return static_cast<uint32_t>((*engine)()); };
  }
  loadCareerData();
  // Registered after the first load, so a notification finds the catalogue in place. The callback
  // captures this, so the destructor has to remove it under the same alive_ key.
  services_.center->addObserver(alive_, kGameSaveLoaded, nullptr,
                                [this](const Notification&) { refreshEventsData(); });
}

TDCareer::~TDCareer() { services_.center->removeObserver(alive_); }

void TDCareer::setEvents(Json events) { *events_ = std::move(events); }
void TDCareer::setSeasons(Json seasons) { *seasons_ = std::move(seasons); }
void TDCareer::setPerks(Json perks) { *perks_ = std::move(perks); }
void TDCareer::setFuel_upgrades(Json fuel_upgrades) { *fuel_upgrades_ = std::move(fuel_upgrades); }
void TDCareer::setDaily_bonuses(Json daily_bonuses) { *daily_bonuses_ = std::move(daily_bonuses); }

void TDCareer::loadCareerData() {
  Json data = catalogue_read_bundle_file("career.data");
  Json events = Json::object();
  // A named object rather than a temporary, so that fileEvents can refer to it throughout the
  // loop.
  static const Json noEvents = Json::object();
  const Json& fileEvents =
      catalogue_member(data, "events").is_object() ? catalogue_member(data, "events") : noEvents;
  for (const auto& [eventKey, file] : fileEvents.items()) {
    Json event = Json::object();
    event["event_key"] = eventKey;
    for (const char* key : {"title", "car_class_allowed", "difficulty", "theme", "type"})
      copy_member(file, event, key);
    // The qualifying points are carried over for type "CH" alone; other events lack the key even
    // if the file has it.
    if (catalogue_text(file, "type") == "CH") copy_member(file, event, "points_to_qualify");
    for (const char* key :
         {"city", "country", "missions", "map_x", "map_y", "next_event", "rating_minimum", "unlocked_from"}) {
      copy_member(file, event, key);
    }
    bool unlocked = catalogue_int(file, "unlocked") != 0;
    // The file's flag is enough to open an event. Otherwise the unlock service decides, except
    // that kFirstEventKey is open in any case, so a new player has somewhere to start.
    if (!unlocked) {
      unlocked = services_.isEventUnlocked(eventKey) || eventKey == kFirstEventKey;
      if (!file.contains("unlocked_from"))
        LOG("event je zamcen a nema nastaven ulocked_from! %s", eventKey.c_str());
    }
    event["unlocked"] = unlocked;
    const Json& stages = catalogue_member(file, "stages");
    // The minimum is read from the event, so this has to follow the copying of "rating_minimum"
    // above.
    if (stages.is_object())
      event["stages"] = load_stages(eventKey, file, catalogue_int(event, "rating_minimum"));
    // Three medals per stage: an event with 4 stages has 12, one without a stages object has 0.
    event["medals_total"] = 3 * static_cast<int>(stages.is_object() ? stages.size() : 0);
    event["medals_achieved"] = 0;
    events[eventKey] = std::move(event);
  }

  Json seasons = take_member(data, "seasons", Json::array());
  sorted_event_keys_.clear();
  for (size_t i = 0; i < seasons.size(); ++i) {
    if (!seasons[i].is_object()) seasons[i] = Json::object();
    seasons[i]["season_index"] = static_cast<int>(i);
    const Json& keys = season_events(seasons[i]);
    for (size_t j = 0; j < keys.size(); ++j) {
      const std::string key = catalogue_text(keys[j]);
      // Kept even when no event has this key, so the list has the same positions as the seasons'
      // own lists.
      sorted_event_keys_.push_back(key);
      auto event = events.find(key);
      // The place is written only into events that exist. An event listed in two seasons ends up
      // with the place from the later one, while seasonIndexOfEvent gives the earlier.
      if (event == events.end()) continue;
      (*event)["season_index"] = static_cast<int>(i);
      (*event)["season_event_index"] = static_cast<int>(j);
      (*event)["season_event_count"] = static_cast<int>(keys.size());
    }
  }

  // Stored only now, because the season loop above still writes into the local events.
  setEvents(std::move(events));
  setSeasons(std::move(seasons));
  *opponents_ = take_member(data, "opponents", Json::object());
  setPerks(take_member(data, "perks", Json::object()));
  setFuel_upgrades(take_member(data, "fuel_upgrades", Json::array()));
  setDaily_bonuses(take_member(data, "daily_bonuses", Json::array()));
}

// Null for an unknown key, so callers must check before they use the result.
const Json* TDCareer::event(const std::string& eventKey) const {
  auto found = events_->find(eventKey);
  return found == events_->end() ? nullptr : &*found;
}

Json* TDCareer::mutableEvent(const std::string& eventKey) {
  auto found = events_->find(eventKey);
  return found == events_->end() ? nullptr : &*found;
}

std::vector<const Json*> TDCareer::sortedStagesForEventKey(const std::string& eventKey) const {
  const Json* found = event(eventKey);
  return found ? catalogue_sorted_by_index(catalogue_records(catalogue_member(*found, "stages")))
               : std::vector<const Json*>{};
}

const Json* TDCareer::stageForServerId(int64_t serverId) const {
  for (const Json& event : *events_) {
    const Json& stages = catalogue_member(event, "stages");
    if (!stages.is_object()) continue;
    for (const Json& stage : stages) {
      const Json& id = catalogue_member(stage, "server_id");
      // Only integer ids match, and the first stage found with the id wins.
      if (id.is_number_integer() && id.get<int64_t>() == serverId) return &stage;
    }
  }
  return nullptr;
}

const Json* TDCareer::nextStageForStage(const Json& stage) const {
  const std::vector<const Json*> stages = sortedStagesForEventKey(catalogue_text(stage, "event_key"));
  // The stage's index is taken as its position in the sorted list, which holds when indexes run
  // from 0 without gaps. Index 2 leads to slot 3, and any negative index leads to slot 0, the
  // first stage.
  const size_t next = static_cast<size_t>(std::max(catalogue_int(stage, "index"), -1) + 1);
  return next < stages.size() ? stages[next] : nullptr;
}

int TDCareer::seasonIndexOfEvent(const std::string& eventKey) const {
  for (size_t i = 0; i < seasons_->size(); ++i) {
    if (lists_event((*seasons_)[i], eventKey)) return static_cast<int>(i);
  }
  // An event in no season gives 0 as well, the same answer as for the first season.
  return 0;
}

const Json* TDCareer::championshipsEventInSeason(int seasonIndex) const {
  // The range is checked before the index is used; a season whose championships text names no
  // known event also gives null.
  if (seasonIndex < 0 || static_cast<size_t>(seasonIndex) >= seasons_->size()) return nullptr;
  return event(catalogue_text((*seasons_)[static_cast<size_t>(seasonIndex)], "championships"));
}

float TDCareer::lengthOfRallyStages(const std::vector<const Json*>& stages) {
  float length = 0.0f;
  for (const Json* stage : stages) length += catalogue_float(*stage, "length");
  return length;
}

std::vector<const Json*> TDCareer::sortedMissionsForEventKey(const std::string& eventKey) const {
  const Json* found = event(eventKey);
  return found ? catalogue_sorted_by_index(catalogue_records(catalogue_member(*found, "missions")))
               : std::vector<const Json*>{};
}

int TDCareer::levelIndexForEventKey(const std::string& eventKey) const {
  const std::vector<std::string> keys = sortedEventKeys();
  auto found = std::find(keys.begin(), keys.end(), eventKey);
  // Levels count from 1, so the third key is level 3. An unknown key falls back to the last level:
  // 20 when there are 20 keys.
  if (found != keys.end()) return static_cast<int>(found - keys.begin()) + 1;
  LOG("nebyl nalezen level pro event key: %s", eventKey.c_str());
  return static_cast<int>(keys.size());
}

const Json* TDCareer::nextEventForStage(const Json& stage) const {
  const std::string eventKey = catalogue_text(stage, "event_key");
  const Json* current = event(eventKey);
  const std::string named = current ? catalogue_text(*current, "next_event") : "";
  // The event's own "next_event" goes first, but only when it names a known event; otherwise the
  // following key in season order is taken. The last event, or one in no season, has no successor
  // there and gives null.
  if (!named.empty()) {
    if (const Json* next = event(named)) return next;
  }
  auto found = std::find(sorted_event_keys_.begin(), sorted_event_keys_.end(), eventKey);
  if (found == sorted_event_keys_.end() || found + 1 == sorted_event_keys_.end()) return nullptr;
  return event(*(found + 1));
}

// Built anew from seasons_ on each call, while nextEventForStage walks the order that
// loadCareerData kept.
std::vector<std::string> TDCareer::sortedEventKeys() const {
  std::vector<std::string> keys;
  for (const Json& season : *seasons_) {
    for (const Json& key : season_events(season)) keys.push_back(catalogue_text(key));
  }
  return keys;
}

std::string TDCareer::seasonTitleForEventKey(const std::string& eventKey) const {
  for (const Json& season : *seasons_) {
    if (lists_event(season, eventKey)) return catalogue_text(season, "title");
  }
  return "Oops, not found";
}

int TDCareer::seasonIndexOfLastEvent() const {
  // Without a remembered event the first season is the answer.
  if (!services_.settings->hasKey("kGameLastVisitedEventKey")) return 0;
  return seasonIndexOfEvent(services_.settings->stringForKey("kGameLastVisitedEventKey"));
}

// The result is the season's number counted from 1, so 0 is free to mean that the event opens no
// season. The first event of season index 0 gives 1.
int TDCareer::isEventFirstInSeason(const std::string& eventKey) const {
  for (size_t i = 0; i < seasons_->size(); ++i) {
    const Json& keys = season_events((*seasons_)[i]);
    if (!keys.empty() && catalogue_text(keys[0]) == eventKey) return static_cast<int>(i) + 1;
  }
  return 0;
}

int TDCareer::fuelPriceOfRallyEvent(const std::string& eventKey) const {
  const Json* found = event(eventKey);
  if (!found) return 0;
  const std::string type = catalogue_text(*found, "type");
  // Only the types "R" and "CH" have a price here; other types cost 0, as does an unknown event.
  if (type != "R" && type != "CH") return 0;
  const Json& stages = catalogue_member(*found, "stages");
  const int count = stages.is_object() ? static_cast<int>(stages.size()) : 0;
  return career_rally_fuel_price(TDFleet::energyCostForCarClass(catalogue_text(*found, "car_class_allowed")),
                                 count);
}
