/*
 * Checks the text that date_format and date_format_at make from a time in seconds since 1970, by
 * style, by pattern or as a day relative to now. The formats set utc, so the results do not depend
 * on the machine's time zone. The expected texts are worked out from one fixed moment, except for
 * the last check, which reads the real clock.
 */
#include "platform/foundation/date.h"

#include <gtest/gtest.h>

namespace {

// Monday 5 January 2026, 15:04:05 UTC.
constexpr double kMoment = 1767625445.0;
constexpr double kDay = 86400.0;

TEST(Date, FormatsStylesAndPatterns) {
  struct Case {
    DateStyle date;
    DateStyle time;
    const char* pattern;
    const char* expected;
  };
  // In the last pattern, a doubled quote inside quoted text gives one apostrophe (o'clock), and so
  // does a doubled quote outside it. The h field turns hour 15 into 3.
  const Case cases[] = {
      {DateStyle::Short, DateStyle::None, "", "1/5/26"},
      {DateStyle::Medium, DateStyle::None, "", "Jan 5, 2026"},
      {DateStyle::Long, DateStyle::None, "", "January 5, 2026"},
      {DateStyle::None, DateStyle::Short, "", "3:04 PM"},
      {DateStyle::Short, DateStyle::Short, "", "1/5/26, 3:04 PM"},
      {DateStyle::None, DateStyle::Medium, "", "3:04:05 PM"},
      // patterns win over styles
      {DateStyle::Medium, DateStyle::None, "yyyyMMdd_HHmmss", "20260105_150405"},
      {DateStyle::None, DateStyle::None, "EEEE d MMMM yy 'at' h 'o''clock' a, ''",
       "Monday 5 January 26 at 3 o'clock PM, '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    DateFormat format;
    format.date_style = c.date;
    format.time_style = c.time;
    format.pattern = c.pattern;
    format.utc = true;
    EXPECT_EQ(date_format(format, kMoment), c.expected);
  }
}

TEST(Date, RelativeDatesNameTheNeighbouringDays) {
  DateFormat format;
  format.date_style = DateStyle::Medium;
  format.relative = true;
  format.utc = true;
  struct Case {
    double days_from_now;
    const char* expected;
  };
  const Case cases[] = {{0, "Today"}, {-1, "Yesterday"}, {1, "Tomorrow"}, {-2, "Jan 3, 2026"}};
  // Two days back has no relative name, so the format falls back to its Medium style and gives Jan
  // 3, 2026.
  for (const auto& c : cases) {
    EXPECT_EQ(date_format_at(format, kMoment + c.days_from_now * kDay, kMoment), c.expected);
  }
  // The calendar day counts, not 24 hours: late yesterday is yesterday.
  EXPECT_EQ(date_format_at(format, kMoment - 15.5 * 3600, kMoment), "Yesterday");
  EXPECT_EQ(date_format(format, date_now()), "Today");
}

}  // namespace
