/*
 * Checks how Socializer chooses and fills the quotes drivers give after a stage. The placings of
 * driver and player give a pool of moods; one draw picks the mood, the next a quote of that mood,
 * and then places are filled and a hashtag may follow. Quotes, random numbers and names all come
 * in through the SocializerServices built by services(). The random source is shared by pointer
 * and moves on with each draw, so the order in which Socializer draws decides what a scripted test
 * gets.
 */
#include "app/player/socializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace {

// Each mood's quotes name their mood and number, so a quote shows which mood was drawn.
Json moodQuotes(int perMood, bool hashtags) {
  Json list = Json::object();
  for (const char* mood : {"disappointed", "happy", "neutral", "ecstatic", "player_mock", "player_praise"}) {
    // Made as an array even when perMood is 0, so each mood still has a "main" list, an empty one,
    // for a test to replace.
    Json main = Json::array();
    for (int i = 0; i < perMood; ++i) main.push_back(std::string(mood) + "#" + std::to_string(i));
    list[mood]["main"] = main;
    if (hashtags) list[mood]["hashtags"] = {"#tag"};
  }
  return list;
}

// Draws from a scripted sequence, then from a counter.
struct ScriptedRandom {
  std::vector<uint32_t> script;
  size_t next = 0;
  uint32_t counter = 7;
  uint32_t operator()() {
    if (next < script.size()) return script[next++];
    // Unsigned arithmetic wraps by definition, so the sequence is the same in each run. The shift
    // drops the lowest bits, which repeat in very short cycles in this kind of generator.
    counter = counter * 1103515245u + 12345u;
    return counter >> 8;
  }
};

SocializerServices services(Json quotes, std::shared_ptr<ScriptedRandom> random, std::string country = "de") {
  SocializerServices s;
  s.quoteList = [quotes] { return quotes; };
  // Captures the pointer, not the generator, so copies of this function advance one common
  // sequence and the test can hold on to it.
  s.random = [random] { return (*random)(); };
  s.playerAlias = [] { return std::string("Ana"); };
  s.playerCountry = [country] { return country; };
  s.countryName = [](const std::string& code) { return code == "de" ? "Germany" : ""; };
  s.eventTitle = [](const std::string& key) { return key == "ev1" ? "Dust Cup" : ""; };
  return s;
}

Json stage() { return {{"stage_key", "st2"}, {"event_key", "ev1"}, {"city", "Tora"}}; }

// The list is in finishing order and playerAt counts from 0: standings(3, 0) holds "player", "d1",
// "d2".
Json standings(int drivers, int playerAt) {
  Json list = Json::array();
  for (int i = 0; i < drivers; ++i)
    list.push_back({{"id", i == playerAt ? "player" : "d" + std::to_string(i)}});
  return {{"stage_standings", {{"st2", list}}}};
}

// Drops the order of the pool but keeps the repeats, which act as weights in the draw.
std::map<std::string, int> counted(const std::vector<std::string>& pool) {
  std::map<std::string, int> counts;
  for (const auto& mood : pool) ++counts[mood];
  return counts;
}

TEST(SocializerMoods, PoolsFitThePlacings) {
  struct Case {
    int driver, player;
    std::map<std::string, int> pool;
  };
  // Placings count from 0, lower being better. Driver 0 ahead of player 1 gives a pool of nine,
  // three of them "ecstatic"; with driver 6 behind player 0 that mood is missing altogether.
  const Case cases[] = {
      {0, 1, {{"happy", 1}, {"neutral", 1}, {"ecstatic", 3}, {"player_praise", 4}}},
      {6, 0, {{"disappointed", 1}, {"neutral", 1}, {"player_praise", 4}}},
      {2, 5, {{"happy", 1}, {"neutral", 1}, {"ecstatic", 1}, {"player_mock", 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counted(Socializer::moodPool(c.driver, c.player)), c.pool)
        << "driver " << c.driver << ", player " << c.player;
  }
}

TEST(SocializerQuotes, PlaceholdersAreFilledInAnyCase) {
  // Each mood gets the same text below, so the mood drawn cannot change the result.
  Json quotes = moodQuotes(0, false);
  for (auto& mood : quotes) {
    mood["main"] = {"{PLAYER} of {Player_Country} at {venue} in {location}, {player}!"};
  }
  auto random = std::make_shared<ScriptedRandom>();
  Socializer named(services(quotes, random, "de"));
  EXPECT_EQ(named.getQuoteForActor({{"id", "d1"}}, stage(), 1, 3)["quote"],
            "Ana of Germany at Dust Cup in Tora, Ana!");
  // The country lookup returns an empty name for "xx", which brings in the fallback "Dustrek
  // Nation".
  Socializer nationless(services(quotes, random, "xx"));
  EXPECT_EQ(nationless.getQuoteForActor({{"id", "d1"}}, stage(), 1, 3)["quote"],
            "Ana of Dustrek Nation at Dust Cup in Tora, Ana!");
}

TEST(SocializerQuotes, ThreeOtherDriversWithDifferentTexts) {
  // One quote per mood would force repeats if texts were not kept apart.
  for (int perMood : {1, 3}) {
    auto random = std::make_shared<ScriptedRandom>();
    Socializer socializer(services(moodQuotes(perMood, false), random));
    for (int round = 0; round < 50; ++round) {
      Json quotes = socializer.getQuotesForStage(stage(), standings(8, 3), 3);
      std::set<std::string> texts, actors;
      for (const Json& quote : quotes) {
        texts.insert(quote["quote"].get<std::string>());
        actors.insert(quote["actor"]["id"].get<std::string>());
      }
      EXPECT_EQ(texts.size(), quotes.size());
      EXPECT_EQ(actors.size(), quotes.size());
      EXPECT_FALSE(actors.count("player"));
      // Three quotes are sure only when moods have texts to spare. With one text per mood a quote
      // may be left out rather than repeated, so there the count is not checked.
      if (perMood == 3) {
        EXPECT_EQ(quotes.size(), 3u);
      }
    }
  }
}

TEST(SocializerQuotes, ShortStandingsGiveFewerQuotes) {
  auto random = std::make_shared<ScriptedRandom>();
  Socializer socializer(services(moodQuotes(3, false), random));
  // The player gives no quote, so three drivers leave two speakers and a lone player leaves none.
  // Standings without the stage count as no drivers.
  EXPECT_EQ(socializer.getQuotesForStage(stage(), standings(3, 0), 0).size(), 2u);
  EXPECT_EQ(socializer.getQuotesForStage(stage(), standings(1, 0), 0).size(), 0u);
  EXPECT_EQ(socializer.getQuotesForStage(stage(), Json::object(), 0).size(), 0u);
}

TEST(SocializerQuotes, HashtagFollowsTwoInThree) {
  // Draws: mood, quote, then the hashtag chance (0: none) and the hashtag.
  for (uint32_t chance : {0u, 1u, 2u}) {
    // A fresh script for each round, since draws use it up. Placings 6 and 0 put "disappointed"
    // first in the pool, so the first two zeros give "disappointed#0". With chance 1 or 2 the last
    // zero picks "#tag"; with 0 it is not needed.
    auto random = std::make_shared<ScriptedRandom>(ScriptedRandom{{0, 0, chance, 0}});
    Socializer socializer(services(moodQuotes(1, true), random));
    const std::string quote = socializer.getQuoteForActor({{"id", "d1"}}, stage(), 6, 0)["quote"];
    EXPECT_EQ(quote, chance == 0 ? "disappointed#0" : "disappointed#0 #tag") << chance;
  }
}

}  // namespace
