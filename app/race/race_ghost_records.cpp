/*
 * Supplies the opponents' side of a race from the track, stage and challenge data: a recorded run,
 * the time to beat, and the car and paint to show. recordFromTrackData picks a run, has timeAdjust
 * work out a factor, and multiplies the checkpoint times by it, so that one recording can serve
 * several target times. Missing or malformed data mostly ends in a null run, a factor of 1 or the
 * default car. The answers depend on the ghost kind g and the race kind r, compared with the enums
 * below.
 */
#include "app/race/race_ghost_records.h"

#include <cmath>
#include <string>

#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "common/utils/json.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

constexpr const char* kDefaultCar = "T1C1";
constexpr const char* kDefaultPaint = "default";

enum Ghost {
  kAuthor = 1,
  kGold = 2,
  kSilver = 3,
  kBronze = 4,
  kOwnBest = 6,
  kLive = 8,
  kLiveOther = 9,
  kDuelTarget = 10,
  kTimeTrial = 11,
  kChallengeTarget = 12
};
enum Race { kSingle = 2, kFame = 5, kChallenge = 7, kRally = 8 };

double number_of(const Json* value) { return value && value->is_number() ? value->get<double>() : 0; }

// A run kept as a dictionary or as its JSON text.
Json run_at(const Json* value) {
  if (!value) return nullptr;
  if (value->is_object()) return *value;
  if (const std::optional<std::string> text = json_text(value)) {
    Json parsed = utils_json_from_string(*text).value_or(Json());
    if (parsed.is_object()) return parsed;
  }
  return nullptr;
}

double run_time(const Json& run) { return number_of(json_member(run, "time")); }

// A quotient that can stretch a run: anything else (a divisor of 0, no number) stretches nothing.
double stretch(double time, double duration) {
  // 66 over 60 gives 1.1. The division comes before the checks, as a zero duration merely yields
  // infinity or NaN in floating point, which the next line turns into 1.
  const double factor = time / duration;
  return duration > 0 && std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

const Json* fleet_car(const std::string& model) {
  const Json* car = json_member(TDFleet::fleet().cars(), model);
  return car && car->is_object() ? car : nullptr;
}

}  // namespace

// Without the default car in the fleet, both the car and the rating are null, but the keys remain.
Json race_default_car_look() {
  const Json* car = fleet_car(kDefaultCar);
  return {{"car", car ? *car : Json()},
          {"active_paint", kDefaultPaint},
          {"rating", car ? car->value("rating", Json()) : Json()}};
}

double RaceGhostRecords::authorTime() const {
  return number_of(json_member(track_, "author_record") ? json_member(track_["author_record"], "time")
                                                        : nullptr);
}

Json RaceGhostRecords::authorRun() const {
  const Json* record = json_member(track_, "author_record");
  Json run = record ? run_at(json_member(*record, "ghost")) : Json();
  // A track published without a run carries none to race (once an empty one of time 0).
  const Json* replay = json_member(run, "replay");
  // A replay counts as empty both as an empty container and as an empty string, since JSON's
  // empty() is false for any string.
  if (authorTime() <= 0 || !replay || replay->empty() ||
      (replay->is_string() && replay->get_ref<const std::string&>().empty()))
    return nullptr;
  return run;
}

bool RaceGhostRecords::hasShippedRuns() const {
  const Json* ghosts = json_member(track_, "ghosts");
  return ghosts && ghosts->is_object();
}

Json RaceGhostRecords::shippedRun(const char* medal) const {
  const Json* ghosts = json_member(track_, "ghosts");
  return ghosts ? run_at(json_member(*ghosts, medal)) : Json();
}

// With a bronze run of 70 and an author time of 60, a time of 65 gets the author's run, as bronze
// would be too slow; a time of 75 gets bronze.
Json RaceGhostRecords::bronzeOrAuthorRun(int32_t time, bool log) const {
  Json bronze = shippedRun("bronze");
  const int32_t bronzeTime = json_int32(json_member(bronze, "time"));
  const auto author = static_cast<int32_t>(authorTime());
  if (log) {
    LOG("bronze time: %d", bronzeTime);
    LOG("author time: %d", author);
  }
  if (time < bronzeTime && author <= bronzeTime) return authorRun();
  return bronze;
}

double RaceGhostRecords::timeAdjust(int g, int r, const Json* record, int32_t time) const {
  // Without an author record nothing is stretched, even where shipped runs exist.
  if (!json_member(track_, "author_record")) return 1.0;
  const double author = authorTime();
  if (g == kLive || g == kLiveOther || r == kSingle) {
    // A record with its own replay already runs at its true pace. Otherwise the target is the
    // given time, then the record's, then the author's, which makes the factor 1: a time of 66
    // against an author time of 60 gives 1.1.
    if (record && json_member(*record, "replay")) return 1.0;
    double target = time >= 1 ? time : (record ? number_of(json_member(*record, "time")) : 0);
    if (target == 0) target = author;
    return stretch(target, author);
  }
  if (r == kRally || r == kFame) {
    if (g == kOwnBest) return 1.0;
    if (!hasShippedRuns()) return stretch(time, author);
    double duration = 0;
    // For gold, silver, bronze, duel and time trial this must choose the same run as
    // recordFromTrackData, because the factor is applied to that run's checkpoints.
    if (g == kGold || g == kDuelTarget || g == kTimeTrial) {
      duration = run_time(shippedRun("gold"));
    } else if (g == kSilver) {
      duration = run_time(shippedRun("silver"));
    } else {
      // Logging is off because recordFromTrackData has already logged the same choice.
      duration = run_time(bronzeOrAuthorRun(time, false));
    }
    // A shipped run that is missing or has no time is measured by the author's time instead.
    if (duration == 0) duration = author;
    return stretch(time, duration);
  }
  if (r == kChallenge) {
    if (json_text(json_member(challenge_, "type")) == "speed") return 1.0;
    return stretch(officialOpponentTime(g), run_time(shippedRun("gold")));
  }
  // Other race kinds use fixed margins over the author: a time of 60 becomes 63 for gold, 66 for
  // silver and 75 for bronze.
  switch (g) {
    case kGold:
      return 1.05;
    case kSilver:
      return 1.1;
    case kBronze:
      return 1.25;
    default:
      return 1.0;
  }
}

Json RaceGhostRecords::recordFromTrackData(int g, int r, int32_t time) const {
  Json run;
  if ((r == kSingle || r == kFame || r == kRally) && hasShippedRuns()) {
    if (g == kSilver) {
      run = shippedRun("silver");
    } else if (g == kBronze) {
      run = bronzeOrAuthorRun(time, true);
    } else {
      run = shippedRun("gold");
    }
  } else {
    run = authorRun();
  }
  // Comes after the choice above because a challenge first lands in its else branch; shipped runs
  // then replace the author's run.
  if (r == kChallenge && hasShippedRuns()) {
    run = shippedRun(json_text(json_member(challenge_, "type")) == "speed" ? "bronze" : "gold");
  }
  if (!run.is_object()) return nullptr;
  const double factor = timeAdjust(g, r, nullptr, time);
  Json checkpoints = Json::array();
  if (const Json* times = json_member(run, "checkpoints"); times && times->is_array()) {
    for (const Json& t : *times) checkpoints.push_back(static_cast<double>(json_int32(&t)) * factor);
  }
  const Json* replay = json_member(run, "replay");
  std::string replayText;
  // The record holds its replay as text: a string is taken as it is, any other JSON is written
  // out, and a missing one becomes empty.
  if (replay && replay->is_string()) {
    replayText = replay->get<std::string>();
  } else if (replay) {
    replayText = utils_json_to_string(*replay).value_or("");
  }
  Json record = {{"checkpoints", std::move(checkpoints)}, {"replay", replayText}, {"uploaded", false}};
  // Fame and rally know their exact target time. Elsewhere it is derived: an author time of 60.9
  // is cut to 60, and a factor of 1.05 makes it 63.
  if (r == kFame) {
    record["time"] = officialOpponentTime(g);
  } else if (r == kRally) {
    record["time"] = time;
  } else {
    record["time"] = factor * static_cast<double>(static_cast<int32_t>(authorTime()));
  }
  if (const Json* carData = json_member(run, "car_data")) record["car_data"] = *carData;
  return record;
}

int32_t RaceGhostRecords::officialOpponentTime(int g) const {
  const Json* targets = json_member(stage_, "target_times");
  auto target = [&](const char* key) -> const Json* {
    const Json* entry = targets ? json_member(*targets, key) : nullptr;
    return entry ? json_member(*entry, "time") : nullptr;
  };
  auto medal = [&](const char* key, const char* medalKey) {
    // The first key picks the stage's target and the second the medal rule applied to it, so duel
    // and time trial targets are worked out as gold.
    return TDCareer::calculateMedalTime(json_int32(target(key)), medalKey);
  };
  switch (g) {
    case kChallengeTarget:
      // Challenges other than speed carry their target in "value". A speed challenge takes it from
      // the stage: duel first, then time trial, then bronze.
      if (json_text(json_member(challenge_, "type")) != "speed")
        return json_int32(json_member(challenge_, "value"));
      if (target("duel")) return medal("duel", "gold");
      if (target("time_trial")) return medal("time_trial", "gold");
      return medal("bronze", "bronze");
    case kGold:
      return medal("gold", "gold");
    case kSilver:
      return medal("silver", "silver");
    case kBronze:
      return medal("bronze", "bronze");
    case kDuelTarget:
      return medal("duel", "gold");
    case kTimeTrial:
      return medal("time_trial", "gold");
    default:
      return 0;
  }
}

const Json* RaceGhostRecords::officialOpponent(int g) const {
  const char* key = g == kGold         ? "gold"
                    : g == kSilver     ? "silver"
                    : g == kBronze     ? "bronze"
                    : g == kDuelTarget ? "duel"
                                       : nullptr;
  // Time trial and the remaining kinds have no named opponent, so callers must expect null.
  if (!key) return nullptr;
  const Json* targets = json_member(stage_, "target_times");
  const Json* target = targets ? json_member(*targets, key) : nullptr;
  const std::optional<std::string> driver = target ? json_text(json_member(*target, "driver")) : std::nullopt;
  return driver ? TDCareer::career().opponentForKey(*driver) : nullptr;
}

Json RaceGhostRecords::carModelAndPaintOfEntry(const Json& entry, int g, int r) const {
  const Json* carData = json_member(entry, "car_data");
  // A run recorded without car data gets the car chosen for its ghost and race kinds.
  if (!carData) return carModelAndPaint(g, r);
  // A recorded car the fleet does not know, or without paint or rating, drives the default car.
  const Json* car = fleet_car(json_text(json_member(*carData, "model")).value_or(""));
  const std::optional<std::string> paint = json_text(json_member(*carData, "paint"));
  const Json* rating = json_member(*carData, "rating");
  if (!car || !paint || !rating || !rating->is_number()) return race_default_car_look();
  return {{"car", *car}, {"active_paint", *paint}, {"rating", *rating}};
}

Json RaceGhostRecords::carModelAndPaint(int g, int r) const {
  // Just fame races look up an opponent's car, by the stage's allowed class. A missing model or
  // paint is replaced on its own, but a model the fleet lacks gives the whole default look, paint
  // included.
  const Json* opponent = r == kFame ? officialOpponent(g) : nullptr;
  if (!opponent) return race_default_car_look();
  const Json* cars = json_member(*opponent, "cars");
  const std::string carClass = json_id_text(json_member(stage_, "car_class_allowed")).value_or("");
  const Json* car = cars ? json_member(*cars, carClass) : nullptr;
  const std::string model = car ? json_text(json_member(*car, "model")).value_or(kDefaultCar) : kDefaultCar;
  const std::string paint =
      car ? json_text(json_member(*car, "paint")).value_or(kDefaultPaint) : kDefaultPaint;
  const Json* definition = fleet_car(model);
  if (!definition) return race_default_car_look();
  return {{"car", *definition}, {"active_paint", paint}};
}
