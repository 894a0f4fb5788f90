// The bundle's quotes on the bundle's career: every quote, drawn for every stage, fills each of its
// places with a name, so no quote prints an empty field.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/socializer.h"
#include "app/player/td_career.h"
#include "tests/support/bundle_career.h"
#include "tests/support/bundle_files.h"

namespace {

const char* const kMoods[] = {"disappointed", "happy", "neutral", "ecstatic", "player_mock", "player_praise"};

// A quote list in which every mood holds only this quote.
Json only(const std::string& quote) {
  Json list = Json::object();
  // Filling every mood alike makes the result independent of the mood that is drawn.
  for (const char* mood : kMoods) list[mood]["main"] = {quote};
  return list;
}

}  // namespace

TEST(SocialQuotesContent, EveryQuoteOnEveryStageNamesThePlaceTheEventThePlayerAndTheCountry) {
  const Json quotes = test_read_bundle_json("social.json");
  const Json countries = test_read_bundle_json("countries.json");
  BundleCareer bundle;
  TDCareer& career = bundle.career();

  std::vector<std::string> texts;
  for (const char* mood : kMoods) {
    for (const Json& quote : quotes.at(mood).at("main")) texts.push_back(quote);
  }
  // Guards against a nearly empty quote file, with which the loops below would pass while checking
  // next to nothing.
  ASSERT_GT(texts.size(), 50u);
  int stages = 0;
  for (const std::string& event_key : career.sorted_event_keys()) {
    const std::string title = career.event(event_key)->at("title");
    for (const Json* stage : career.sortedStagesForEventKey(event_key)) {
      ++stages;
      const std::string city = stage->value("city", "");
      SCOPED_TRACE(stage->at("stage_key").get<std::string>());
      // An empty city or title would make the searches below meaningless, because find("")
      // succeeds in any text.
      EXPECT_FALSE(city.empty());
      EXPECT_FALSE(title.empty());
      for (const std::string& text : texts) {
        SocializerServices services;
        services.quoteList = [text] { return only(text); };
        // Drawing 0 each time is enough, as each mood holds a single quote.
        services.random = [] { return 0u; };
        services.playerAlias = [] { return std::string("Ace"); };
        services.playerCountry = [] { return std::string("NZ"); };
        services.countryName = [&](const std::string& code) { return countries.value(code, ""); };
        services.eventTitle = [&](const std::string& key) { return career.event(key)->value("title", ""); };
        Socializer socializer(services);
        // The two placings, 3 and 3, have no bearing on the text, because all moods carry the same
        // one.
        const std::string quote = socializer.getQuoteForActor({{"id", "aled"}}, *stage, 3, 3).at("quote");
        // A brace left in the result means a place that was not filled, whatever its name or
        // spelling.
        EXPECT_EQ(quote.find_first_of("{}"), std::string::npos) << quote;
        // This search is case-sensitive, so the value is checked for places written in lower case;
        // others rest on the brace check above.
        if (text.find("{location}") != std::string::npos) {
          EXPECT_NE(quote.find(city), std::string::npos) << quote;
        }
        if (text.find("{venue}") != std::string::npos) {
          EXPECT_NE(quote.find(title), std::string::npos) << quote;
        }
        // "NZ" has to pass through countries.json to become "New Zealand", so this covers the
        // country lookup as well as the filling.
        if (text.find("{player_country}") != std::string::npos) {
          EXPECT_NE(quote.find("New Zealand"), std::string::npos) << quote;
        }
      }
    }
  }
  // An exact count, so a stage that drops out of the sorted lists is noticed. Adding or removing
  // stages in the bundle means changing it.
  EXPECT_EQ(stages, 57);
}

TEST(SocialQuotesContent, EveryEventLiesInAKnownCountryAndEveryStageInAPlace) {
  const Json countries = test_read_bundle_json("countries.json");
  BundleCareer bundle;
  TDCareer& career = bundle.career();
  for (const std::string& event_key : career.sorted_event_keys()) {
    const Json& event = *career.event(event_key);
    const std::string country = event.at("country");
    // The code must be two characters long and also a key of countries.json, where its name is
    // looked up.
    EXPECT_EQ(country.size(), 2u) << event_key;
    EXPECT_TRUE(countries.contains(country)) << event_key << " " << country;
    EXPECT_FALSE(event.at("city").get<std::string>().empty()) << event_key;
    for (const Json* stage : career.sortedStagesForEventKey(event_key))
      EXPECT_FALSE(stage->value("city", "").empty()) << stage->at("stage_key");
  }
}
