#include "common/utils/text.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::tm local_time(int64_t unix_seconds) {
  std::time_t time = static_cast<std::time_t>(unix_seconds);
  std::tm parts = {};
  localtime_r(&time, &parts);
  return parts;
}

// Days since 1 January 1970 of a calendar date (proleptic Gregorian).
int64_t days_from_civil(int64_t year, int month, int day) {
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t year_of_era = year - era * 400;
  int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

int64_t local_day(const std::tm& parts) {
  return days_from_civil(parts.tm_year + int64_t{1900}, parts.tm_mon + 1, parts.tm_mday);
}

}  // namespace

std::string utils_format_string(const char* format, ...) {
  // Most texts are short: format once on the stack and only go to the heap for long ones.
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int size = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  if (size > 0 && static_cast<size_t>(size) < sizeof small) {
    text.assign(small, size);
  } else if (size > 0) {
    text.resize(size);
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  va_end(args);
  return text;
}

void utils_format_time(char* out, int32_t time) {
  if (time < 0) time = 0;
  // Up to six minute digits fit; the ":" then cuts the text at two.
  std::snprintf(out, 9, "%02d", time / 6000);
  std::snprintf(out + 2, 7, ":%02d.%02d", time / 100 % 60, time % 100);
}

std::string utils_make_time_string(int32_t time) {
  char text[9];
  utils_format_time(text, time);
  return text;
}

std::string utils_make_time_diff_string(int32_t difference) {
  char sign = difference < 1 ? '-' : '+';
  int64_t b = difference < 0 ? -int64_t{difference} : difference;
  if (b < 6000) return utils_format_string("%c%02d.%02d", sign, int(b / 100), int(b % 100));
  return utils_format_string("%c%02d:%02d.%02d", sign, int(b / 6000), int(b / 100 % 60), int(b % 100));
}

std::string utils_make_date_string(int32_t unix_seconds) {
  return utils_make_date_string_at(unix_seconds, std::time(nullptr));
}

std::string utils_make_date_string_at(int32_t unix_seconds, int64_t now_seconds) {
  std::tm date = local_time(unix_seconds);
  int64_t days_ahead = local_day(date) - local_day(local_time(now_seconds));
  if (days_ahead == -1) return "Yesterday";
  if (days_ahead == 1) return "Tomorrow";
  if (days_ahead != 0) {
    return utils_format_string("%s %d, %d", kMonthNames[date.tm_mon], date.tm_mday, date.tm_year + 1900);
  }
  int hour = date.tm_hour % 12 == 0 ? 12 : date.tm_hour % 12;
  return utils_format_string("Today %d/%d/%02d, %d:%02d %s", date.tm_mon + 1, date.tm_mday,
                             date.tm_year % 100, hour, date.tm_min, date.tm_hour < 12 ? "AM" : "PM");
}

KernedString utils_make_kerned_string(const std::string& text, float kerning) { return {text, kerning}; }
