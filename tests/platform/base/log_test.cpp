/*
 * Checks the text of a log line, that a fatal message ends the process, and that a handler which
 * throws can replace that ending.
 */
#include "platform/base/log.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

TEST(Log, LineCarriesFileAndLine) {
  LogCapture capture;
  // The expected text pins where this call stands in the file, so moving it means changing the
  // number there.
  LOG("value %d", 7);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "<log_test.cpp:9> value 7");
}

TEST(LogDeathTest, FatalStopsWithItsReason) {
  EXPECT_DEATH(FATAL("broken bundle file %s", "x.json"), "<log_test.cpp:[0-9]+> broken bundle file x.json");
}

namespace {

struct Stopped {};

[[noreturn]] void throw_stopped() { throw Stopped(); }

}  // namespace

TEST(Log, AFatalHandlerThatThrowsTakesOverFromTheAbort) {
  LogCapture log;
  log_set_fatal_handler(throw_stopped);
  EXPECT_THROW(FATAL("bundle file %s is damaged", "x.mlz"), Stopped);
  // Takes the handler out again, so it does not outlive this test.
  log_set_fatal_handler(nullptr);
  EXPECT_TRUE(log.contains("bundle file x.mlz is damaged"));
  // The capture still holds the sink afterwards.
  LOG("after");
  EXPECT_TRUE(log.contains("after"));
}
