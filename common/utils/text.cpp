/*
 * Turns printf arguments, times in hundredths of a second and Unix times into display strings.
 * Times are split by integer division, 6000 hundredths to the minute, while dates go through the
 * platform's date formatter.
 */
#include "common/utils/text.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "platform/foundation/date.h"

std::string utils_format_string(const char* format, ...) {
  // Most texts are short: format once on the stack and only go to the heap for long ones.
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so a second pass for a long text needs its own copy.
  va_copy(again, args);
  int size = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  // A result of 256 characters already counts as long, because the terminating 0 needs a byte too.
  // A size of 0 or an error (negative) leaves the text empty.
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
  // Writing from the third byte replaces the terminator or further minute digits: 6543 first gives
  // "01", then "01:05.43".
  std::snprintf(out + 2, 7, ":%02d.%02d", time / 100 % 60, time % 100);
}

std::string utils_make_time_string(int32_t time) {
  char text[9];
  utils_format_time(text, time);
  return text;
}

std::string utils_make_time_diff_string(int32_t difference) {
  char sign = difference < 1 ? '-' : '+';
  // Widened before negating, since the lowest int32_t has no positive counterpart.
  int64_t b = difference < 0 ? -int64_t{difference} : difference;
  if (b < 6000) return utils_format_string("%c%02d.%02d", sign, int(b / 100), int(b % 100));
  return utils_format_string("%c%02d:%02d.%02d", sign, int(b / 6000), int(b / 100 % 60), int(b % 100));
}

std::string utils_make_date_string(int32_t unix_seconds) {
  return utils_make_date_string_at(unix_seconds, std::time(nullptr));
}

std::string utils_make_date_string_at(int32_t unix_seconds, int64_t now_seconds) {
  DateFormat relative_medium;
  relative_medium.date_style = DateStyle::Medium;
  relative_medium.relative = true;
  double now = static_cast<double>(now_seconds);
  std::string text = date_format_at(relative_medium, unix_seconds, now);
  // Formatting the current moment yields the word for today, so a differing text means another day
  // and needs no clock time.
  if (text != date_format_at(relative_medium, now, now)) return text;
  DateFormat short_date_time;
  short_date_time.date_style = DateStyle::Short;
  short_date_time.time_style = DateStyle::Short;
  return text + " " + date_format_at(short_date_time, unix_seconds, now);
}

KernedString utils_make_kerned_string(const std::string& text, float kerning) { return {text, kerning}; }
