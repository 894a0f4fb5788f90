/*
 * Writes Unix moments as US English text. A moment is first split into calendar fields, in UTC or
 * local time, and then a pattern, the caller's own or the one belonging to a style, is expanded
 * run by run. Relative wording replaces only the date part and is the only use of the second
 * moment, `now`; date_format supplies the clock for it, while date_format_at gives repeatable
 * results.
 */
#include "platform/foundation/date.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// Starts with Sunday because tm_wday counts from Sunday as 0.
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

std::tm broken_down(double moment, bool utc) {
  // Rounds down before the cast, which alone would cut toward zero: -0.5 has to become -1, the
  // last second of 1969, not 0.
  std::time_t seconds = static_cast<std::time_t>(std::floor(moment));
  std::tm parts{};
  if (utc) {
    gmtime_r(&seconds, &parts);
  } else {
    localtime_r(&seconds, &parts);
  }
  return parts;
}

// Pads with zeros on the left but never shortens: 7 at width 2 gives "07", 2026 at width 1 stays
// "2026".
std::string number(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// One run of a pattern letter, e.g. 'M' three times.
std::string field(char letter, size_t count, const std::tm& t) {
  // Hours 0 and 12 both read 12, and 15 reads 3.
  int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  switch (letter) {
    case 'y':
      // tm_year counts from 1900, so 126 is 2026; two letters give "26", any other count the full
      // year.
      return count == 2 ? number((t.tm_year + 1900) % 100, 2) : number(t.tm_year + 1900, count);
    case 'M':
      if (count >= 4) return kMonths[t.tm_mon];
      if (count == 3) return std::string(kMonths[t.tm_mon], 3);
      return number(t.tm_mon + 1, count);
    case 'd':
      return number(t.tm_mday, count);
    case 'E':
      return count >= 4 ? std::string(kWeekdays[t.tm_wday]) : std::string(kWeekdays[t.tm_wday], 3);
    case 'H':
      return number(t.tm_hour, count);
    case 'h':
      return number(hour12, count);
    case 'm':
      return number(t.tm_min, count);
    case 's':
      return number(t.tm_sec, count);
    case 'a':
      return t.tm_hour < 12 ? "AM" : "PM";
    case 'z':
      return t.tm_zone ? t.tm_zone : "";
    default:
      return std::string(count, letter);
  }
}

// Copies the pattern, replacing letter runs with fields and unwrapping quotes. At 15:00, "h
// 'o''clock' a" gives "3 o'clock PM".
std::string apply_pattern(const std::string& pattern, const std::tm& t) {
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '\'') {
      // '' is a quote, in quoted text too; 'text' is literal text.
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      for (++i; i < pattern.size(); ++i) {
        if (pattern[i] != '\'') {
          out += pattern[i];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
          out += '\'';
          ++i;
        } else {
          break;
        }
      }
      // Steps over the closing quote. Without one the literal runs to the end of the pattern, and
      // the outer loop stops there.
      ++i;
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      // A field ends where the letter changes, so "yyyyMMdd" needs no separators and splits into
      // three runs.
      size_t run = i;
      while (run < pattern.size() && pattern[run] == c) ++run;
      out += field(c, run - i, t);
      i = run;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// Patterns of each style, in the order of DateStyle (None first).
constexpr const char* kDatePatterns[] = {"", "M/d/yy", "MMM d, y", "MMMM d, y"};
constexpr const char* kTimePatterns[] = {"", "h:mm a", "h:mm:ss a", "h:mm:ss a z"};

// Calendar days from `now`'s day to `moment`'s day.
long day_difference(const std::tm& moment, const std::tm& now) {
  // Whole day numbers leave out the time of day and the length of a day: 23:59 to 00:01 is one day
  // apart, also across a month or year end.
  auto day_number = [](const std::tm& t) {
    std::chrono::year_month_day day{std::chrono::year(t.tm_year + 1900), std::chrono::month(t.tm_mon + 1),
                                    std::chrono::day(t.tm_mday)};
    return std::chrono::sys_days(day).time_since_epoch().count();
  };
  return static_cast<long>(day_number(moment) - day_number(now));
}

}  // namespace

double date_now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string date_format(const DateFormat& format, double moment) {
  return date_format_at(format, moment, date_now());
}

std::string date_format_at(const DateFormat& format, double moment, double now) {
  std::tm t = broken_down(moment, format.utc);
  if (!format.pattern.empty()) return apply_pattern(format.pattern, t);

  std::string date_text;
  if (format.date_style != DateStyle::None) {
    // Both moments are split in the same zone, or the day boundary would differ. Without relative
    // wording, 2 stands in as a distance that has no word and so leads to the pattern.
    long days = format.relative ? day_difference(t, broken_down(now, format.utc)) : 2;
    if (days == 0) {
      date_text = "Today";
    } else if (days == -1) {
      date_text = "Yesterday";
    } else if (days == 1) {
      date_text = "Tomorrow";
    } else {
      date_text = apply_pattern(kDatePatterns[static_cast<int>(format.date_style)], t);
    }
  }
  std::string time_text = apply_pattern(kTimePatterns[static_cast<int>(format.time_style)], t);
  // Style None has an empty pattern and so an empty text; the comma appears only when both parts
  // exist.
  if (date_text.empty()) return time_text;
  if (time_text.empty()) return date_text;
  return date_text + ", " + time_text;
}
