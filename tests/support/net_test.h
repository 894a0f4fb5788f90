#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "tests/support/log_capture.h"

// Base of the network tests: a run loop of their own, and every log line captured over the whole
// test and checked at its end for secrets, addresses and query strings, which must never be logged.
class NetTest : public testing::Test {
 protected:
  void TearDown() override;

  // Turns the loop until `done` answers true; false when it still does not after a generous wall-clock
  // guard (a hung transfer must fail the test, not hang it).
  bool spinUntil(const std::function<bool()>& done);
  // Turns the loop while transfers of the moment settle (a late answer has its chance to arrive).
  void spinFor(double seconds);
  // A text that must not reach the log.
  void addSecret(const std::string& secret) { secrets_.push_back(secret); }

  RunLoop loop;
  LogCapture log;

 private:
  std::vector<std::string> secrets_;
};
