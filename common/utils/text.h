#pragma once

#include <cstdint>
#include <string>

// printf-style formatting into a new string; "%s" takes the C string of a std::string.
std::string utils_format_string(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes a race time in hundredths of a second as "MM:SS.hh" and a terminating 0 into the 9 bytes
// at `out`. From 100 minutes on only the first two minute digits are kept (600000 gives 10:00.00);
// a negative time is written as 00:00.00.
void utils_format_time(char* out, int32_t time);

// utils_format_time as a string.
std::string utils_make_time_string(int32_t time);

// A signed difference of race times in hundredths: "+05.20" below a minute, "-01:02.03" from one
// minute on. Zero reads "-00.00": only differences of at least one hundredth are "+".
std::string utils_make_time_diff_string(int32_t difference);

// The day of a Unix time in English, relative to the current local day: "Yesterday",
// "Tomorrow" or "Dec 4, 2026"; a time from today reads "Today 12/14/26, 9:37 AM".
std::string utils_make_date_string(int32_t unix_seconds);

// utils_make_date_string with `now_seconds` as the current moment.
std::string utils_make_date_string_at(int32_t unix_seconds, int64_t now_seconds);

// A text to draw with extra space of `kerning` points between its letters over its whole length.
struct KernedString {
  std::string text;
  float kerning;
};

KernedString utils_make_kerned_string(const std::string& text, float kerning);
