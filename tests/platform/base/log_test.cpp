#include "platform/base/log.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

TEST(Log, LineCarriesFileAndLine) {
  LogCapture capture;
  LOG("value %d", 7);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "<log_test.cpp:9> value 7");
}

TEST(LogDeathTest, FatalStopsWithItsReason) {
  EXPECT_DEATH(FATAL("broken bundle file %s", "x.json"), "<log_test.cpp:[0-9]+> broken bundle file x.json");
}
