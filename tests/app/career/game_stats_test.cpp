// The statistics' arithmetic and texts: the number formatter, the time spans, the overall sums and
// the sections and rows shown.
#include "app/career/game_stats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/bundle.h"

namespace {

// The default string table's units (ours), for the texts the lines are made of.
std::string unit(const char* key) { return Bundle::mainBundle().localizedStringForKey(key, "", ""); }

TEST(GameStats, NumbersKeepOneDecimalRoundedAwayFromZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},       {1.01, "1.1"},   {1.1, "1.1"},
      {1.0, "1"},     {2.25, "2.3"},   {0.001, "0.1"},
      {99.99, "100"}, {-1.01, "-1.1"}, {123456.78, "123456.8"},
  };
  for (const auto& c : cases) EXPECT_EQ(stats_format_number(c.value), c.text) << c.value;
}

// Days and hours are left out until the first one that is not zero, and from there on every
// smaller unit is shown, even at 0. Seconds are dropped, not rounded, so 59 s reads as 0 minutes,
// and each unit is followed by a space. 93780 s is 86400 + 7200 + 180: 1 day, 2 hours, 3 minutes.
// Here 2 and 3 take the keys ending in 4, while 0 and 5 take the plural.
TEST(GameStats, TimeSpansShowDaysHoursAndMinutesWithTheirUnitKeys) {
  const Bundle& bundle = Bundle::mainBundle();
  // If a lookup merely gave its key back, the expected texts below would be made of keys as well
  // and could match without any table loaded, so the test stops here.
  ASSERT_NE(unit("MinutesPlural"), "MinutesPlural") << "the default table has the units";
  const struct {
    double seconds;
    std::string text;
  } cases[] = {
      {0, "-"},
      {59, "0 " + unit("MinutesPlural") + " "},
      {60, "1 " + unit("MinutesSingular") + " "},
      {3600, "1 " + unit("HoursSingular") + " 0 " + unit("MinutesPlural") + " "},
      {86400,
       "1 " + unit("DaysSingular") + " 0 " + unit("HoursPlural") + " 0 " + unit("MinutesPlural") + " "},
      {93780, "1 " + unit("DaysSingular") + " 2 " + unit("Hours4") + " 3 " + unit("Minutes4") + " "},
      {5 * 86400 + 5 * 3600 + 5 * 60 + 59.9,
       "5 " + unit("DaysPlural") + " 5 " + unit("HoursPlural") + " 5 " + unit("MinutesPlural") + " "},
  };
  for (const auto& c : cases) EXPECT_EQ(stats_time_spent(c.seconds, bundle), c.text) << c.seconds;
}

TEST(GameStats, TheOverallSumsAddEveryCar) {
  // The JSON library turns a braced list of pairs that each begin with a string into an object, so
  // this is an object of cars by key.
  const Json cars = {
      {"T1C1",
       {{"dist", 1500.5},
        {"time", 60.25},
        {"speed", 140.5},
        {"race_count", 3},
        {"race_restart_count", 1},
        {"total_time", 100}}},
      {"T1C2",
       {{"dist", 500.25},
        {"time", 30.5},
        {"speed", 180.0},
        {"race_count", 2},
        {"race_restart_count", 4},
        {"total_time", 50}}},
  };
  const Json overall = stats_overall(cars);
  EXPECT_DOUBLE_EQ(overall["dist"].get<double>(), 2000.75);
  EXPECT_DOUBLE_EQ(overall["time"].get<double>(), 90.75);
  // The type is checked apart from the value because the JSON library compares numbers across
  // types: a sum of 5.0 would also equal 5.
  EXPECT_TRUE(overall["race_count"].is_number_integer());
  EXPECT_EQ(overall["race_count"], 5);
  EXPECT_EQ(overall["race_restart_count"], 5);
  EXPECT_EQ(overall["total_time"], 150);
  // The top speed is the highest of the cars' speeds, not their sum: 140.5 and 180 give 180.
  EXPECT_DOUBLE_EQ(overall["speed"].get<double>(), 180.0);
  // No car with a top speed: none overall.
  EXPECT_FALSE(stats_overall({{"T1C1", {{"dist", 10}}}}).contains("speed"));
}

TEST(GameStats, EverySectionHasItsSevenRowsAndAMissingSumReadsZero) {
  const Bundle& bundle = Bundle::mainBundle();
  const std::string kph = unit("Unitskph");
  const std::vector<StatsRow> empty = stats_rows(Json::object(), bundle);
  // Stops the test on a wrong size, since the loop below indexes seven rows.
  ASSERT_EQ(empty.size(), 7u);
  const std::vector<std::string> keys = {"StatsDistance", "StatsTime",      "StatsAverageSpeed",
                                         "StatsTopSpeed", "StatsRaceCount", "StatsRestarts",
                                         "StatsTotalTime"};
  const std::vector<std::string> zeros = {"0 km", "-", "0 " + kph, "0 " + kph, "0", "0", "-"};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(empty[i].captionKey, keys[i]);
    EXPECT_EQ(empty[i].value, zeros[i]) << keys[i];
  }
  // 1.01 km in 0 s: no average; an hour for 36.5 km: 36.5 km/h.
  const std::vector<StatsRow> noTime =
      stats_rows({{"dist", 1010}, {"time", 0}, {"total_time", 7200}}, bundle);
  EXPECT_EQ(noTime[0].value, "1.1 km");
  // A time of zero gives an average of 0 and not the result of a division by zero.
  EXPECT_EQ(noTime[2].value, "0 " + kph);
  EXPECT_EQ(noTime[6].value, "2 " + unit("Hours4") + " 0 " + unit("MinutesPlural") + " ");
  const std::vector<StatsRow> hour = stats_rows(
      {{"dist", 36500}, {"time", 3600}, {"speed", 171.04}, {"race_count", 12}, {"race_restart_count", 3}},
      bundle);
  EXPECT_EQ(hour[2].value, "36.5 " + kph);
  // The top speed is already in km/h, so it is rounded up to the next tenth but not converted.
  EXPECT_EQ(hour[3].value, "171.1 " + kph);
  EXPECT_EQ(hour[4].value, "12");
  EXPECT_EQ(hour[5].value, "3");
}

TEST(GameStats, SectionsComeOverallFirstThenCarsByFleetIndex) {
  const Json b = {{"car_key", "B"}, {"title", "Bravo"}};
  const Json a = {{"car_key", "A"}, {"title", "Alpha"}};
  const Json c = {{"car_key", "C"}, {"title", "Charlie"}};
  // The fleet by index: B, A, C; C has no statistics; Z is unknown to the fleet.
  const Json stats = {{"A", {{"dist", 1}}}, {"B", {{"dist", 2}}}, {"Z", {{"dist", 3}}}};
  const Json overall = stats_overall(stats);
  // JSON object keys are sorted, so the statistics hold A before B; Bravo coming first shows that
  // the order is taken from the fleet list. A car the fleet lacks follows at the end with its key
  // as the title.
  const std::vector<StatsSection> sections = stats_sections(stats, overall, {&b, &a, &c});
  std::vector<std::string> titles;
  for (const StatsSection& section : sections) titles.push_back(section.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"OVERALL", "Bravo", "Alpha", "Z"}));
  // Comparing addresses shows that a section points into the caller's JSON and holds no copy, so
  // the statistics and the overall sums have to outlive the sections.
  EXPECT_EQ(sections[1].stats, &stats["B"]);
  EXPECT_EQ(sections[0].stats, &overall);
  // No statistics: the overall section alone.
  const Json none = Json::object();
  const Json zero = stats_overall(none);
  EXPECT_EQ(stats_sections(none, zero, {&b}).size(), 1u);
}

}  // namespace
