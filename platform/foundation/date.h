#pragma once

#include <string>

// Moments are seconds since 1 January 1970 UTC (Unix time), as the game stores them.

// The wall-clock time now.
double date_now();

enum class DateStyle { None, Short, Medium, Long };

// How a date formatter writes a moment, in US English. With a pattern the styles are ignored.
struct DateFormat {
  DateStyle date_style = DateStyle::None;  // Short "1/5/26", Medium "Jan 5, 2026", Long "January 5, 2026"
  DateStyle time_style = DateStyle::None;  // Short "3:04 PM", Medium "3:04:05 PM", Long "3:04:05 PM UTC"
  // The day before, of and after today read "Yesterday", "Today" and "Tomorrow".
  bool relative = false;
  // Universal time instead of the local time zone.
  bool utc = false;
  // Unicode date pattern ("yyyyMMdd_HHmmss"): y yy yyyy, M MM MMM MMMM, d dd, E EEEE, H HH, h hh,
  // m mm, s ss, a, z, 'quoted text'. Other letters are written as they are.
  std::string pattern;
};

std::string date_format(const DateFormat& format, double moment);
// The same, with `now` deciding what "today" is.
std::string date_format_at(const DateFormat& format, double moment, double now);
