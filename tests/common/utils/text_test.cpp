/*
 * Checks race times, signed time differences, printf-style formatting and day names against fixed
 * texts. Race times and differences count hundredths of a second. The date tests pass in the
 * current moment and set TZ through a fixture, so their results depend neither on the clock nor on
 * the machine's time zone.
 */
#include "common/utils/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

TEST(TimeText, FormatsRaceTimes) {
  struct Case {
    int32_t time;
    const char* text;
  } cases[] = {
      {0, "00:00.00"},
      {6105, "01:01.05"},
      {123456, "20:34.56"},
      {359999, "59:59.99"},
      // from 100 minutes the ":" cuts the minutes to their first two digits
      {600000, "10:00.00"},
      {INT32_MAX, "35:56.47"},
      {-5, "00:00.00"},
  };
  for (const Case& c : cases) {
    char out[9];
    // The x filling makes a missing end mark show; eight characters and the zero byte use all nine
    // bytes.
    std::memset(out, 'x', sizeof out);
    // 123456 is 20 minutes (120000) and 3456 hundredths: 20:34.56. INT32_MAX is 357913 minutes and
    // 5647 hundredths, cut to 35:56.47.
    utils_format_time(out, c.time);
    EXPECT_STREQ(out, c.text) << c.time;
    EXPECT_EQ(utils_make_time_string(c.time), c.text) << c.time;
  }
}

TEST(TimeText, FormatsSignedDifferences) {
  struct Case {
    int32_t difference;
    const char* text;
  } cases[] = {
      // zero counts as not slower
      {0, "-00.00"},
      {1, "+00.01"},
      {520, "+05.20"},
      {5999, "+59.99"},
      {-5999, "-59.99"},
      // from one minute on
      {6000, "+01:00.00"},
      {-6000, "-01:00.00"},
      {-6203, "-01:02.03"},
  };
  // -6203 is one minute (6000) and 203 hundredths behind a minus sign: -01:02.03.
  for (const Case& c : cases) EXPECT_EQ(utils_make_time_diff_string(c.difference), c.text) << c.difference;
}

TEST(FormatString, FormatsLikePrintfAtAnyLength) {
  std::string name = "Dune Loop";
  EXPECT_EQ(utils_format_string("thumb-%s-%s.png", "desert", name.c_str()), "thumb-desert-Dune Loop.png");
  // around the size where formatting moves to the heap
  for (size_t size : {254, 255, 256, 5000}) {
    std::string long_text(size, 'q');
    // The added 7 makes the results 255, 256, 257 and 5001 characters long; 255 is the most that
    // fits 256 bytes with the end mark.
    EXPECT_EQ(utils_format_string("%s%d", long_text.c_str(), 7), long_text + "7") << size;
  }
  EXPECT_EQ(utils_format_string("%s", ""), "");
}

class DateText : public testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    saved_zone_ = zone ? zone : "";
    had_zone_ = zone != nullptr;
    use_zone("UTC0");
  }
  void TearDown() override {
    if (had_zone_) {
      setenv("TZ", saved_zone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void use_zone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; after setenv alone it may go on using the old zone.
    tzset();
  }

 private:
  std::string saved_zone_;
  bool had_zone_ = false;
};

TEST_F(DateText, NamesDaysRelativeToNow) {
  const int64_t now = 1797241020;  // Mon 14 Dec 2026 09:37:00 UTC
  // midnight is now less 9 h 37 min (34620 s). One second before it is under ten hours ago and
  // still "Yesterday": calendar days count, not spans of 24 hours.
  const int32_t day = 86400, midnight = 1797206400;
  struct Case {
    int32_t time;
    const char* text;
  } cases[] = {
      // today carries the short date and time
      {static_cast<int32_t>(now), "Today 12/14/26, 9:37 AM"},
      {midnight, "Today 12/14/26, 12:00 AM"},
      {midnight + 13 * 3600 + 5 * 60, "Today 12/14/26, 1:05 PM"},
      // neighbouring days are words
      {midnight - 1, "Yesterday"},
      {midnight - day, "Yesterday"},
      {midnight + day, "Tomorrow"},
      // anything further is the medium date
      {midnight - day - 1, "Dec 12, 2026"},
      {midnight + 18 * day, "Jan 1, 2027"},
      {0, "Jan 1, 1970"},
  };
  for (const Case& c : cases) EXPECT_EQ(utils_make_date_string_at(c.time, now), c.text) << c.time;
}

TEST_F(DateText, UsesTheLocalDay) {
  use_zone("EST-10");                                                             // ten hours east of UTC
  const int64_t now = 1797241020;                                                 // 19:37 local
  // 15:00 UTC is still 14 December in UTC, so only the local date makes this "Tomorrow".
  EXPECT_EQ(utils_make_date_string_at(1797206400 + 15 * 3600, now), "Tomorrow");  // 01:00 local, 15 Dec
  EXPECT_EQ(utils_make_date_string_at(static_cast<int32_t>(now), now), "Today 12/14/26, 7:37 PM");
}
