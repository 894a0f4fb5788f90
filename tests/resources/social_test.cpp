// The bundle's "social.json": the remarks the results screen draws for other drivers. A call draws
// up to three different quotes of one mood and has no way out when a mood runs short, and every
// "{...}" the socializer does not know would show as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/support/bundle_files.h"

namespace {

const std::vector<std::string> kMoods = {"disappointed", "happy",       "neutral",
                                         "ecstatic",     "player_mock", "player_praise"};
const std::set<std::string> kPlaceholders = {"{player}", "{location}", "{player_country}", "{venue}"};

nlohmann::json read_social() { return test_read_bundle_json("social.json"); }

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The placeholders of a quote, lower-cased as the socializer matches them; a brace without its
// partner comes back as it stands, so it fails the check against the four.
std::vector<std::string> placeholders_in(const std::string& quote) {
  std::vector<std::string> found;
  for (size_t at = quote.find_first_of("{}"); at != std::string::npos; at = quote.find_first_of("{}", at)) {
    const size_t close = quote.find_first_of("{}", at + 1);
    if (quote[at] == '}' || close == std::string::npos || quote[close] == '{') {
      found.push_back(quote.substr(at, 1));
      ++at;
      continue;
    }
    found.push_back(lower(quote.substr(at, close - at + 1)));
    at = close + 1;
  }
  return found;
}

TEST(SocialQuotes, PlaceholderScanFindsStrayBraces) {
  const struct {
    const char* quote;
    std::vector<std::string> expected;
  } cases[] = {
      {"no placeholder", {}},    {"{Player} at {VENUE}", {"{player}", "{venue}"}}, {"broken {player", {"{"}},
      {"broken player}", {"}"}}, {"nested {{player}}", {"{", "{player}", "}"}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeholders_in(c.quote), c.expected) << c.quote;
}

TEST(SocialQuotes, HoldsTheSixMoodsAndNothingElse) {
  const nlohmann::json social = read_social();
  ASSERT_TRUE(social.is_object());
  std::set<std::string> keys;
  for (const auto& [key, value] : social.items()) keys.insert(key);
  EXPECT_EQ(keys, std::set<std::string>(kMoods.begin(), kMoods.end()));
}

TEST(SocialQuotes, EveryMoodHasTenDifferentQuotesUsingTheFourPlaceholders) {
  const nlohmann::json social = read_social();
  for (const std::string& mood : kMoods) {
    SCOPED_TRACE(mood);
    ASSERT_TRUE(social.contains(mood) && social[mood].contains("main") && social[mood]["main"].is_array());
    std::set<std::string> quotes, used;
    for (const nlohmann::json& quote : social[mood]["main"]) {
      ASSERT_TRUE(quote.is_string());
      const std::string text = quote.get<std::string>();
      EXPECT_FALSE(text.empty());
      EXPECT_TRUE(quotes.insert(text).second) << "twice: " << text;
      for (const std::string& placeholder : placeholders_in(text)) {
        EXPECT_TRUE(kPlaceholders.contains(placeholder)) << placeholder << " in: " << text;
        used.insert(placeholder);
      }
    }
    EXPECT_GE(quotes.size(), 10u);
    EXPECT_EQ(used, kPlaceholders);
  }
}

TEST(SocialQuotes, EveryMoodHasHashtags) {
  const nlohmann::json social = read_social();
  for (const std::string& mood : kMoods) {
    SCOPED_TRACE(mood);
    ASSERT_TRUE(social.contains(mood) && social[mood].contains("hashtags"));
    const nlohmann::json& hashtags = social[mood]["hashtags"];
    ASSERT_TRUE(hashtags.is_array());
    EXPECT_FALSE(hashtags.empty());
    for (const nlohmann::json& tag : hashtags) {
      ASSERT_TRUE(tag.is_string());
      const std::string text = tag.get<std::string>();
      EXPECT_TRUE(text.size() > 1 && text[0] == '#') << text;
      EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isspace(c) || c == '{';
      })) << text;
    }
  }
}

}  // namespace
