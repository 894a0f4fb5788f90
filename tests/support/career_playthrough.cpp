/*
 * Simulates a whole career by calling the profile, garage and career code in the order a player
 * would cause. A driver function supplies a time for each stage, and play() walks the sorted
 * events: check the lock, get a car, race, collect rewards, open new events, and race again while
 * the next event stays locked. The profile carries cash, level, records and unlocks from one event
 * to the next, so the order of these calls matters. Results gather in `played`, and `stopped`
 * holds the reason when the walk ends early.
 */
#include "tests/support/career_playthrough.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/career/career_race_options.h"
#include "app/garage/garage_car_list.h"
#include "app/garage/garage_car_purchase.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/results/place_ordinal.h"
#include "common/utils/text.h"

namespace {

// The seed cash of the garage's welcome alert.
constexpr int kWelcomeFunds = 105000;
// Seconds added to the world's clock after each drive, replays included.
constexpr double kBetweenEvents = 3 * 3600.0;
constexpr int kRallyStageRace = 8;
// In hundredths, so one second.
constexpr int kOpponentSlowerBy = 100;
// The stage records' medals above the race medals.
constexpr int kDuelWon = 6;
constexpr int kTimeTrial = 7;

// Reads whole and fractional numbers alike, cutting the fraction off; a null or other non-number
// gives 0, which lets callers pass a missing field's default straight in.
int integer(const Json& value) { return value.is_number() ? static_cast<int>(value.get<double>()) : 0; }

// A missing key gives an empty string, but a value of another type throws.
std::string text(const Json& record, const char* key) { return record.value(key, std::string()); }

// "1st", "2nd", "3rd", "4th" ...
std::string ordinal(int place) {
  // The tens digit is tested first because 11 to 13 take "th": 12 and 112 give "th", while 22
  // gives "nd".
  const char* suffix = place % 100 / 10 == 1 ? "th"
                       : place % 10 == 1     ? "st"
                       : place % 10 == 2     ? "nd"
                       : place % 10 == 3     ? "rd"
                                             : "th";
  return std::to_string(place) + suffix;
}

std::string event_name(const std::string& key) {
  const Json* event = TDCareer::career().event(key);
  return key + " " + (event ? text(*event, "title") : std::string());
}

}  // namespace

CareerPlaythrough::Driver CareerPlaythrough::goldTimes() {
  return [](const Json& stage, const Json&, int) {
    return integer(stage.at("target_times").at("gold").at("time"));
  };
}

CareerPlaythrough::Driver CareerPlaythrough::referenceTimes() {
  // The runs are parsed once, here, and copies of the driver share them through the pointer. A
  // file that cannot be read leaves empty text, which makes the parse throw.
  std::ifstream file(DUSTREK_REFERENCE_RUNS);
  std::stringstream read;
  read << file.rdbuf();
  auto runs = std::make_shared<const Json>(Json::parse(read.str()));
  return [runs](const Json& stage, const Json&, int) {
    return integer(runs->at(text(stage, "stage_key")).at("time"));
  };
}

CareerPlaythrough::Driver CareerPlaythrough::places(int place) {
  return [place](const Json&, const Json& opponentTimes, int replay) {
    // Starting from place 3, the first drive aims at 3, the first replay at 2 and later ones at 1,
    // where it stays.
    const int wanted = std::max(place - replay, 1);
    const int ahead = wanted - 1;  // opponents faster than the player
    const int count = static_cast<int>(opponentTimes.size());
    // First place has no faster opponent to sit behind, so the time is a second under the fastest.
    // The list must not be empty, or at() throws.
    if (ahead == 0) return integer(opponentTimes.at(0)) - kOpponentSlowerBy;
    // With seven opponents, place 8 has seven ahead and no one behind, so the time is a second
    // over the slowest.
    if (ahead >= count) return integer(opponentTimes.at(static_cast<size_t>(count - 1))) + kOpponentSlowerBy;
    // Halfway between the two neighbours: place 3 has two ahead, so times of 9000 and 9100 at
    // indexes 1 and 2 give 9050.
    return (integer(opponentTimes.at(static_cast<size_t>(ahead - 1))) +
            integer(opponentTimes.at(static_cast<size_t>(ahead)))) /
           2;
  };
}

CareerPlaythrough::Driver CareerPlaythrough::lastPlaces() {
  return [](const Json&, const Json& opponentTimes, int) {
    // Looks through the whole list, so this driver does not depend on its order.
    int slowest = 0;
    for (const Json& time : opponentTimes) slowest = std::max(slowest, integer(time));
    return slowest + kOpponentSlowerBy;
  };
}

CareerPlaythrough::CareerPlaythrough(Driver driver) : driver_(std::move(driver)) {
  // The player is installed before the career because the career's services are taken from the
  // current player.
  TDFleet::installFleetForTesting();
  PlayerServices services = world.services();
  services.gameCenter = &game_center;
  player = &TDPlayer::installCurrentPlayerForTesting(services);
  CareerServices career = CareerServices::ofCurrentPlayer(*world.settings, world.center);
  // The fixed seed repeats the same random sequence in each playthrough. Sharing the engine by
  // pointer keeps copies of the function on one sequence instead of each restarting it.
  auto engine = std::make_shared<std::mt19937>(11);
  career.random = [engine] { return static_cast<uint32_t>((*engine)()); };
  TDCareer::installCareerForTesting(career);
}

CareerPlaythrough::~CareerPlaythrough() = default;

void CareerPlaythrough::play() {
  TDCareer& career = TDCareer::career();
  // The milestone is saved with the cash, so the welcome funds are paid once per profile.
  if (!player->hasCareerMilestone("gotFunds")) {
    player->adjustCash(kWelcomeFunds);
    player->saveCareerMilestone("gotFunds");
    welcome_funds = kWelcomeFunds;
  }
  const std::vector<std::string> keys = career.sorted_event_keys();
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    // An open event leaves `stopped` empty; otherwise the reason stays there for table() and play
    // ends.
    stopped = whyLocked(key);
    if (!stopped.empty()) return;
    EventPay pay{key, career.seasonIndexOfEvent(key),
                 static_cast<int>(career.sortedStagesForEventKey(key).size())};
    if (!takeCarFor(key, pay)) return;
    // Taken after the car is bought, so its price stays out of what the event paid.
    const int cash = player->getCash(), coins = player->getCoins();
    // Up to four drives: the first, then kMaxReplays more. Rewards from each go to the profile, so
    // the totals below cover them together.
    for (int replay = 0;; ++replay) {
      playRally(key, replay, pay);
      openWhatTheCareerUnlocks();
      loop.advance(0.0);
      world.now += kBetweenEvents;
      // The last event has no successor to open, and testing that first keeps keys[i + 1] in
      // range. If the next event is still locked after the last replay, the next turn of the outer
      // loop records why and stops.
      if (i + 1 == keys.size() || whyLocked(keys[i + 1]).empty() || replay == kMaxReplays) break;
      ++pay.replays;
    }
    readMedals(key, pay);
    pay.cash = player->getCash() - cash;
    pay.coins = player->getCoins() - coins;
    pay.cash_after = player->getCash();
    pay.fame_after = player->getFame();
    // The profile counts levels from 0, while the table shows them from 1.
    pay.level_after = player->getPlayerLevel() + 1;
    played.push_back(pay);
  }
}

bool CareerPlaythrough::takeCarFor(const std::string& event_key, EventPay& pay) {
  // The first stage stands for the whole event when cars are chosen, so the event needs at least
  // one stage.
  const Json& first = *TDCareer::career().sortedStagesForEventKey(event_key).front();
  std::vector<const Json*> cars = garage_cars_for_race(career_stage_race_options(first, kRallyStageRace));
  // An owned car wins over a purchase, even when a cheaper one is on sale; with several owned, the
  // first in the garage's list is taken.
  for (const Json* car : cars) {
    if (!player->hasPurchasedCar(text(*car, "car_key"))) continue;
    player->activateCar(text(*car, "car_key"));
    pay.car = text(*car, "title");
    return true;
  }
  const Json discount = player->getCarDiscount();
  // Prices are compared after the discount, and the stable sort keeps cars of equal price in the
  // garage's order.
  std::stable_sort(cars.begin(), cars.end(), [&discount](const Json* a, const Json* b) {
    return garage_car_price(*a, discount) < garage_car_price(*b, discount);
  });
  // A locked car or a refused purchase moves on to the next dearer one, so the first success is
  // the cheapest car the player can get.
  for (const Json* car : cars) {
    if (garage_car_locked(*car, *player) || garage_purchase_car(*player, *car) != GarageCarPurchase::kBought)
      continue;
    pay.car = text(*car, "title");
    pay.bought = true;
    return true;
  }
  const std::string car_class = text(*TDCareer::career().event(event_key), "car_class_allowed");
  stopped = utils_format_string("%s: no class %s car on sale to a player of level %d with $%d",
                                event_name(event_key).c_str(), car_class.c_str(),
                                player->getPlayerLevel() + 1, player->getCash());
  // The list is sorted by now, so its front is the cheapest car of the class, named to show how
  // much cash or level was lacking.
  if (!cars.empty()) {
    stopped += utils_format_string(" (the %s costs $%d from level %d)", text(*cars.front(), "title").c_str(),
                                   garage_car_price(*cars.front(), discount),
                                   integer(cars.front()->value("required_level", Json())));
  }
  return false;
}

void CareerPlaythrough::saveStageRecord(const std::string& stage_key, int time) {
  // A record of 0 means no time yet. Against a record of 9000, a time of 8950 is saved and 9000 is
  // not. The stored medal is passed back in, so a faster time alone does not change it.
  const int record = player->getRecordForStageKey(stage_key);
  if (record == 0 || time < record)
    player->saveMedal(player->getMedalForStageKey(stage_key), time, stage_key);
}

void CareerPlaythrough::readMedals(const std::string& event_key, EventPay& pay) const {
  const Json best = player->getRallyBestResult(event_key);
  // "race_medal_gold_big" ... "race_medal_author_big"
  const std::string image = place_medal_image(integer(best.value("position", Json())));
  // The prefix is 11 characters long; in "race_medal_gold_big" the suffix starts at 15, so the 4
  // characters between them give "gold".
  const size_t from = std::string("race_medal_").size();
  pay.medal = image.substr(from, image.rfind("_big") - from);
  pay.stage_medals.clear();
  for (const Json* stage : TDCareer::career().sortedStagesForEventKey(event_key)) {
    const int medal = player->getMedalForStageKey(text(*stage, "stage_key"));
    // The two special medals are tested first, because the clamp would turn 6 and 7 into 3 and
    // show them as G.
    pay.stage_medals += medal == kDuelWon ? 'D' : medal == kTimeTrial ? 'T' : "-BSG"[std::clamp(medal, 0, 3)];
  }
}

// Drives the stages in order, then finishes the rally and claims its rewards. The rally has to be
// started first, since the opponents' times are read from the profile's record of it.
void CareerPlaythrough::playRally(const std::string& event_key, int replay, EventPay& pay) {
  const std::vector<const Json*> stages = TDCareer::career().sortedStagesForEventKey(event_key);
  player->startRallyEvent(event_key);
  int overall = 0;
  for (size_t i = 0; i < stages.size(); ++i) {
    const Json& stage = *stages[i];
    const std::string stage_key = text(stage, "stage_key");
    player->startRallyStage(stage_key);
    const int time =
        driver_(stage, player->loadRallyTimes(event_key).at("stage_times").at(stage_key), replay);
    saveStageRecord(stage_key, time);
    player->savePlayerTimeOnStageInProgress(stage_key, time);
    // The times are loaded again after the player's time is saved, so the standings include the
    // stage just driven.
    const Json standings = player->getRallyStandings(player->loadRallyTimes(event_key), false);
    // Positions count from 0, so the default of 7 means eighth place when the standings name none.
    const int position = integer(standings.at("player_positions").value(stage_key, Json(7)));
    overall = integer(standings.value("player_overall", Json(7)));
    const bool last = i + 1 == stages.size();
    // The finish is recorded before the achievements are evaluated, so on the last stage they see
    // the completed rally. Its place is the overall one after the final stage.
    if (last) player->finishRallyInProgressPosition(overall, true);
    player->evaluateAchievementsAfterRace(stage, kRallyStageRace, position, overall, last, 0, false);
  }
  pay.place = overall + 1;
  // The rally-completed view credits the rewards and marks the upgrades a new level opens.
  const Json claim = player->claimRewardsForFinishedRally(event_key);
  // The claim may be null when there is nothing to collect, so it is checked before its fields are
  // read.
  const Json levelup = claim.is_null() ? Json() : claim.value("levelup", Json());
  if (integer(levelup.value("levelBefore", Json())) < integer(levelup.value("levelAfter", Json())))
    player->markNewUpgradesForAllCarsWithLevel(integer(levelup["levelAfter"]));
}

void CareerPlaythrough::openWhatTheCareerUnlocks() {
  TDCareer& career = TDCareer::career();
  // As the application delegate at launch and the career screens after an event.
  for (const Json* event : career.refreshEventsUnlock()) {
    player->saveEventUnlock(event->at("event_key"));
    player->evaluateAchievementsAfterEventUnlock(event->at("event_key"));
  }
  // Championships are opened separately from the events above, by a test on each season's results.
  for (int season = 0; season < static_cast<int>(career.seasons().size()); ++season) {
    if (!player->shouldUnlockChampionshipInSeason(season)) continue;
    const std::string key = career.championshipsEventInSeason(season)->at("event_key");
    // The unlock is saved before the career data is refreshed, and the achievements are evaluated
    // after both.
    player->saveEventUnlock(key);
    career.refreshEventsData();
    player->evaluateAchievementsAfterEventUnlock(key);
  }
}

std::string CareerPlaythrough::whyLocked(const std::string& event_key) const {
  TDCareer& career = TDCareer::career();
  const Json& event = *career.event(event_key);
  // Either sign is enough: the career's own flag or an unlock saved on the profile.
  if (event.value("unlocked", false) || player->isEventUnlocked(event_key)) return {};
  const std::string locked = event_name(event_key) + " stays locked: ";
  // A championship depends on its season's results; other events depend on the one event named in
  // "unlocked_from".
  if (text(event, "type") == "CH") {
    const int season = career.seasonIndexOfEvent(event_key);
    const int completed = player->completedRalliesInSeason(season);
    const int required = player->requiredRalliesInSeason(season);
    // The event count is checked first, so the points are given as the reason once enough rallies
    // are completed.
    if (completed < required)
      return locked + utils_format_string("%d of the season's %d events completed", completed, required);
    return locked + utils_format_string("the season's rallies won %d of the %d points it asks",
                                        player->pointsAwardedInSeason(season),
                                        integer(event.value("points_to_qualify", Json())));
  }
  const std::string from = event.value("unlocked_from", Json::object()).value("event_key", std::string());
  // The lookup may find nothing, in which case the type stays empty and the last message is used.
  const Json* previous = career.event(from);
  const std::string type = previous ? text(*previous, "type") : std::string();
  if (type == "D") return locked + "the duel of " + event_name(from) + " was not beaten on every stage";
  if (type == "CH") {
    const Json best = player->getRallyBestResult(from);
    const int position = best.is_object() ? integer(best.value("position", Json())) : 0;
    return locked + event_name(from) + " finished " + ordinal(position + 1) +
           utils_format_string(", the championship asks for the top %d",
                               TDCareer::championshipObjectivePosition(*previous));
  }
  return locked + event_name(from) + " was not finished";
}

std::string CareerPlaythrough::table() const {
  // The column widths here and in the row format below must change together, or the headings drift
  // from their values.
  std::string lines =
      utils_format_string("%-4s %-24s %-5s %-21s %-5s %-6s %-6s %7s %8s %8s %5s %5s\n", "", "event", "class",
                          "car", "place", "medal", "stages", "replays", "paid", "cash", "fame", "level");
  for (const EventPay& pay : played) {
    const Json& event = *TDCareer::career().event(pay.event_key);
    const std::string car = (pay.bought ? "bought " : "") + pay.car;
    lines += utils_format_string("%-4s %-24s %-5s %-21s %-5s %-6s %-6s %7d %8d %8d %5d %5d\n",
                                 pay.event_key.c_str(), text(event, "title").c_str(),
                                 text(event, "car_class_allowed").c_str(), car.c_str(),
                                 ordinal(pay.place).c_str(), pay.medal.c_str(), pay.stage_medals.c_str(),
                                 pay.replays, pay.cash, pay.cash_after, pay.fame_after, pay.level_after);
  }
  lines += stopped.empty() ? "every event played\n" : "stopped: " + stopped + "\n";
  return lines;
}

std::vector<int> CareerPlaythrough::replaysBySeason() const {
  // Seasons without replays keep a 0, so the result has one entry per season. An event with an
  // index outside the career's seasons makes at() throw.
  std::vector<int> replays(TDCareer::career().seasons().size(), 0);
  for (const EventPay& pay : played) replays.at(static_cast<size_t>(pay.season)) += pay.replays;
  return replays;
}
