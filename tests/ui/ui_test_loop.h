#pragma once

#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "ui/ui_run_loop.h"

// A fixture whose view tree runs on its own run loop with a hand-driven clock.
class UiLoopTest : public ::testing::Test {
 protected:
  UiLoopTest() {
    loop.useManualClock(100.0);
    ui_set_run_loop(&loop);
  }
  // After the test's views are gone, so that they leave their last calls on this loop.
  ~UiLoopTest() override { ui_set_run_loop(nullptr); }

  // Steps the clock one display refresh at a time, as a window's loop does, so that every
  // frame of a GL view is drawn; one long advance() draws only its last.
  void advanceFrameByFrame(double seconds) {
    const double end = loop.now() + seconds;
    while (loop.now() + loop.refreshPeriod() <= end + 1e-9) loop.advance(loop.refreshPeriod());
    loop.advance(end - loop.now());
  }

  RunLoop loop;
};
