// The bundle's career played by a new profile through its own calls, earning only what the game's
// flows award. At gold: every event opens, every event's card shows gold, the stages keep no medal but
// each duel won, the podium achievement is won, and the money keeps the economy that the career source
// states as its rule. At the reference driver's pace, and in fourth and in sixth place of eight on
// every stage: the player wins every duel, buys a car of each event's class when the event opens and
// reaches every event and championship, in the middle of the field with at most a few replays a season.
// Always last: the career stops at the first duel and says why.
#include "tests/support/career_playthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "tests/support/bundle_files.h"
#include "tests/support/log_capture.h"

namespace {

// The achievements the profile keeps complete, by key.
std::set<std::string> completed_achievements(TDPlayer& player) {
  std::set<std::string> keys;
  const std::string prefix = player.getAchievementPrefix() + ".";
  const Json saved = player.getSavedAchievements();
  for (const auto& [identifier, percent] : saved.items()) {
    if (percent == 100.0 && identifier.rfind(prefix, 0) == 0) keys.insert(identifier.substr(prefix.size()));
  }
  return keys;
}

// What the garage charges for the whole fleet with every upgrade step: each car's price and each step's
// price, both in cash, the only currency the garage takes.
int fleet_cost() {
  const TDFleet& fleet = TDFleet::fleet();
  int total = 0;
  for (const auto& [key, car] : fleet.cars().items()) {
    total += car.value("price", Json::object()).value("cash", 0);
    const int steps = static_cast<int>(fleet.upgradeGroupsOnCar(key).size());
    for (int step = 0; step < steps; ++step) total += fleet.priceOfUpgradeGroup(step, key);
  }
  return total;
}

int cheapest_of_class(const std::string& car_class) {
  int cheapest = -1;
  for (const auto& [key, car] : TDFleet::fleet().cars().items()) {
    const int price = car.value("price", Json::object()).value("cash", 0);
    if (car.value("class", "") == car_class && (cheapest < 0 || price < cheapest)) cheapest = price;
  }
  return cheapest;
}

// The medals the profile holds on an event's stages: a won duel on each stage of a duel, none on a
// rally's or a championship's.
std::string stage_medals_of_a_won_event(const std::string& event_key, int stages) {
  return std::string(static_cast<size_t>(stages),
                     TDCareer::career().event(event_key)->at("type") == "D" ? 'D' : '-');
}

}  // namespace

TEST(CareerPlaythrough,
     AtGoldEveryEventOpensWithAGoldCardOnlyDuelsLeaveAStageMedalAndPodiumsAreAchievements) {
  CareerPlaythrough career;
  LogCapture log;
  career.play();
  std::printf("The career at gold:\n%s", career.table().c_str());
  EXPECT_EQ(career.stopped, "");
  EXPECT_EQ(career.played.size(), TDCareer::career().sorted_event_keys().size());
  for (const CareerPlaythrough::EventPay& pay : career.played) {
    EXPECT_EQ(pay.medal, "gold") << pay.event_key;
    EXPECT_EQ(pay.stage_medals, stage_medals_of_a_won_event(pay.event_key, pay.stages)) << pay.event_key;
  }

  const std::set<std::string> achievements = completed_achievements(*career.player);
  for (const char* key :
       {"PodiumCollector", "FirstGold", "RookieChampion", "ExpertChampion", "ExpertLicense"})
    EXPECT_TRUE(achievements.count(key)) << key;
}

TEST(CareerPlaythrough, TheMoneyOfACareerWonAtGoldKeepsTheEconomyOfTheCareerSource) {
  CareerPlaythrough career;
  LogCapture log;
  career.play();
  const Json rule = test_read_bundle_json("career.json").at("economy");
  ASSERT_FALSE(career.played.empty());

  // The welcome funds of the garage's first visit count in the rule and stay what the alert grants.
  EXPECT_EQ(rule.at("welcome_funds"), 105000);
  EXPECT_EQ(career.welcome_funds, rule.at("welcome_funds"));

  // With them, the first rally won at gold buys one of the cheapest cars of the next class, not two.
  TDCareer& model = TDCareer::career();
  const std::string first_class = model.event(career.played[0].event_key)->at("car_class_allowed");
  std::string next_class;
  for (const std::string& key : model.sorted_event_keys()) {
    const std::string car_class = model.event(key)->at("car_class_allowed");
    if (car_class != first_class) {
      next_class = car_class;
      break;
    }
  }
  const int first_rally = career.welcome_funds + career.played[0].cash;
  const int next_car = cheapest_of_class(next_class);
  EXPECT_GE(first_rally, next_car);
  EXPECT_LT(first_rally, 2 * next_car);

  // The fleet with every upgrade step costs more than the career pays: a whole garage takes more.
  int cash = career.welcome_funds, coins = 0;
  for (const CareerPlaythrough::EventPay& pay : career.played) {
    cash += pay.cash;
    coins += pay.coins;
  }
  const double low = rule.at("fleet_share").at(0), high = rule.at("fleet_share").at(1);
  const int fleet_cash = fleet_cost();
  EXPECT_GE(fleet_cash, low * cash);
  EXPECT_LE(fleet_cash, high * cash);

  // Each season's rallies pay more a stage than the season before.
  std::vector<double> per_stage(4, 0.0), stages(4, 0.0);
  for (const CareerPlaythrough::EventPay& pay : career.played) {
    if (model.event(pay.event_key)->at("type") == "D") continue;
    per_stage[static_cast<size_t>(pay.season)] += pay.cash;
    stages[static_cast<size_t>(pay.season)] += pay.stages;
  }
  for (size_t season = 0; season < 4; ++season) per_stage[season] /= std::max(stages[season], 1.0);
  for (size_t season = 1; season < 4; ++season)
    EXPECT_GT(per_stage[season], per_stage[season - 1]) << "season " << season;

  std::printf(
      "career at gold: %d cash (welcome %d, first rally %d), %d coins; fleet and upgrade steps %d cash;"
      " a stage pays %.0f, %.0f, %.0f, %.0f by season\n",
      cash, career.welcome_funds, career.played[0].cash, coins, fleet_cash, per_stage[0], per_stage[1],
      per_stage[2], per_stage[3]);
}

TEST(CareerPlaythrough,
     AtTheReferencePaceAndInTheMiddleOfTheFieldThePlayerBuysEachEventsCarAndReachesEveryEvent) {
  constexpr int kFewReplaysASeason = 2;
  struct Pace {
    const char* name;
    CareerPlaythrough::Driver driver;
    int best_place, worst_place;  // overall, of every event's last drive: the totals mix the places
  };
  const Pace paces[] = {{"at the reference driver's pace", CareerPlaythrough::referenceTimes(), 1, 3},
                        {"in fourth place", CareerPlaythrough::places(4), 3, 5},
                        {"in sixth place", CareerPlaythrough::places(6), 4, 7}};
  for (const Pace& pace : paces) {
    SCOPED_TRACE(pace.name);
    CareerPlaythrough career(pace.driver);
    LogCapture log;
    career.play();
    std::printf("The career %s:\n%s", pace.name, career.table().c_str());
    EXPECT_EQ(career.stopped, "");
    EXPECT_EQ(career.played.size(), TDCareer::career().sorted_event_keys().size());
    std::set<std::string> classes;
    for (const CareerPlaythrough::EventPay& pay : career.played) {
      EXPECT_GE(pay.place, pace.best_place) << pay.event_key;
      EXPECT_LE(pay.place, pace.worst_place) << pay.event_key;
      EXPECT_EQ(pay.stage_medals, stage_medals_of_a_won_event(pay.event_key, pay.stages)) << pay.event_key;
      if (pay.bought) classes.insert(TDCareer::career().event(pay.event_key)->at("car_class_allowed"));
    }
    EXPECT_EQ(classes, (std::set<std::string>{"A", "B", "C", "D", "R"})) << "one car bought for each class";
    for (int replays : career.replaysBySeason()) EXPECT_LE(replays, kFewReplaysASeason);
  }
}

TEST(CareerPlaythrough, APlayerAlwaysLastStopsAtTheFirstDuelAndSaysWhy) {
  CareerPlaythrough career(CareerPlaythrough::lastPlaces());
  LogCapture log;
  career.play();
  std::printf("The career always last:\n%s", career.table().c_str());
  ASSERT_EQ(career.played.size(), 2u);
  for (const CareerPlaythrough::EventPay& pay : career.played) EXPECT_EQ(pay.place, 8) << pay.event_key;
  EXPECT_EQ(
      career.stopped,
      "E3 Red Plains Rally stays locked: the duel of E2 Birch Hollow Duel was not beaten on every stage");
}
