#pragma once

#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "ui/ui_run_loop.h"

// A fixture whose view tree runs on its own run loop with a hand-driven clock.
class UiLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.useManualClock(100.0);
    ui_set_run_loop(&loop);
  }
  void TearDown() override { ui_set_run_loop(nullptr); }

  RunLoop loop;
};
