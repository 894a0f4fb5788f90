/*
 * Turns per-car statistics held as JSON into titled sections and lines of text. Values are read
 * through number, which gives 0 for whatever is missing or of another type, so a partial record
 * still yields a full set of lines. The sums from stats_overall are meant for stats_sections,
 * which pairs titles with pointers to statistics, and stats_rows then formats one such object. No
 * state is kept between calls, but the JSON passed to stats_sections must outlive its result.
 */
#include "app/career/game_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/json.h"
#include "platform/foundation/bundle.h"

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// A value that is not an object takes end() on both sides of the test below and so reads as 0.
double number(const Json& stats, const char* key) {
  auto it = stats.is_object() ? stats.find(key) : stats.end();
  return it != stats.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The cast cuts the fraction towards zero: 2.9 counts as 2.
long long whole(const Json& stats, const char* key) { return static_cast<long long>(number(stats, key)); }

// The unit's key for the count: "<unit>Singular" for 1, "<unit>4" for 2 to 4, else "<unit>Plural".
std::string unit_key(const char* unit, int count) {
  if (count == 1) return std::string(unit) + "Singular";
  if (count >= 2 && count <= 4) return std::string(unit) + "4";
  return std::string(unit) + "Plural";
}

void append_part(std::string& text, int count, const char* unit, const Bundle& bundle) {
  text += std::to_string(count) + " " + bundle.localizedStringForKey(unit_key(unit, count), "", "") + " ";
}

}  // namespace

std::string stats_format_number(double value) {
  // Converting NaN or an infinity to an integer is undefined, so they leave before the cast.
  if (!std::isfinite(value)) return "0";
  // Tenths, rounded away from zero; the products of decimal fractions (1.1 * 10) land a hair above
  // their whole number, which must not count as a further tenth.
  const double tenths = std::round(std::fabs(value) * 10.0 * 1e6) / 1e6;
  // 1.01 gives 10.1 tenths, raised to 11 and printed as "1.1"; 3.0 gives 30 and prints as "3".
  const long long rounded = static_cast<long long>(std::ceil(tenths));
  // Tested before the sign is chosen, so a tiny negative value reads "0" and not "-0".
  if (rounded == 0) return "0";
  const char* sign = value < 0 ? "-" : "";
  char text[48];
  if (rounded % 10 == 0) {
    std::snprintf(text, sizeof text, "%s%lld", sign, rounded / 10);
  } else {
    std::snprintf(text, sizeof text, "%s%lld.%lld", sign, rounded / 10, rounded % 10);
  }
  return text;
}

std::string stats_time_spent(double seconds, const Bundle& bundle) {
  // Only an exact 0 gives the dash; half a second goes on and reads as 0 minutes.
  if (seconds == 0) return "-";
  const long long total = static_cast<long long>(seconds);
  const int days = static_cast<int>(total / kSecondsPerDay);
  const long long rest = total % kSecondsPerDay;
  const int hours = static_cast<int>(rest / kSecondsPerHour);
  const int minutes = static_cast<int>((rest % kSecondsPerHour) / kSecondsPerMinute);
  std::string text;
  if (total >= kSecondsPerDay) append_part(text, days, "Days", bundle);
  // Once there are days the hours are shown even when 0: 86400 seconds read as 1 day, 0 hours, 0
  // minutes, while 1800 seconds show minutes alone.
  if (total >= kSecondsPerDay || rest >= kSecondsPerHour) append_part(text, hours, "Hours", bundle);
  append_part(text, minutes, "Minutes", bundle);
  return text;
}

Json stats_overall(const Json& statsForAllCars) {
  Json overall = Json::object();
  if (!statsForAllCars.is_object()) return overall;
  double dist = 0, time = 0;
  long long races = 0, totalTime = 0, restarts = 0;
  double speed = 0;
  for (const Json& car : statsForAllCars) {
    dist += number(car, "dist");
    time += number(car, "time");
    races += whole(car, "race_count");
    totalTime += whole(car, "total_time");
    restarts += whole(car, "race_restart_count");
    // Speeds are not summed; starting from 0 also keeps a negative one out.
    speed = std::max(speed, number(car, "speed"));
  }
  overall["dist"] = dist;
  overall["time"] = time;
  overall["race_count"] = races;
  overall["total_time"] = totalTime;
  overall["race_restart_count"] = restarts;
  if (speed > 0) overall["speed"] = speed;
  return overall;
}

std::vector<StatsSection> stats_sections(const Json& statsForAllCars, const Json& overall,
                                         const std::vector<const Json*>& fleetCars) {
  std::vector<StatsSection> sections = {{"OVERALL", &overall}};
  if (!statsForAllCars.is_object()) return sections;
  std::vector<std::string> listed;
  for (const Json* car : fleetCars) {
    const std::string key = car->value("car_key", "");
    auto it = statsForAllCars.find(key);
    if (key.empty() || it == statsForAllCars.end()) continue;
    // The section points at the element inside statsForAllCars, so changing or destroying that
    // object leaves the pointer dangling.
    sections.push_back({car->value("title", key), &*it});
    listed.push_back(key);
  }
  // The object keeps its keys sorted: the unknown cars come by key.
  for (auto it = statsForAllCars.begin(); it != statsForAllCars.end(); ++it) {
    // Skips the cars the fleet loop has already placed, so they do not appear a second time.
    if (std::find(listed.begin(), listed.end(), it.key()) == listed.end()) {
      sections.push_back({it.key(), &*it});
    }
  }
  return sections;
}

std::vector<StatsRow> stats_rows(const Json& stats, const Bundle& bundle) {
  const double km = number(stats, "dist") * 0.001;
  const double time = number(stats, "time");
  // A distance of 50000 over 1800 seconds is 50 km in 0.5 hours, thus 100; a time of 0 would
  // divide by zero.
  const double average = time == 0 ? 0.0 : km / (time / kSecondsPerHour);
  const std::string kph = bundle.localizedStringForKey("Unitskph", "", "");
  return {
      {"StatsDistance", stats_format_number(km) + " km"},
      {"StatsTime", stats_time_spent(time, bundle)},
      {"StatsAverageSpeed", stats_format_number(average) + " " + kph},
      {"StatsTopSpeed", stats_format_number(number(stats, "speed")) + " " + kph},
      {"StatsRaceCount", std::to_string(whole(stats, "race_count"))},
      {"StatsRestarts", std::to_string(whole(stats, "race_restart_count"))},
      {"StatsTotalTime", stats_time_spent(number(stats, "total_time"), bundle)},
  };
}
