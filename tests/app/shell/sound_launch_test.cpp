#include "app/shell/sound_launch.h"

#include <gtest/gtest.h>

#include "common/sound/sound.h"
#include "tests/support/log_capture.h"

namespace {

TEST(SoundLaunch, TimerUpdatesTheSoundThirtyTimesASecond) {
  RunLoop loop;
  loop.useManualClock();
  sound_init();
  RunLoopHandle timer = start_sound_system_timer(loop);
  {
    LogCapture log;
    loop.advance(1.0);
    EXPECT_TRUE(log.lines().empty());
  }
  // Each tick reports the update's result: without an event system every one is logged.
  sound_destroy();
  LogCapture log;
  loop.advance(1.0 + 1e-9);
  EXPECT_EQ(log.lines().size(), 30u);
  EXPECT_TRUE(log.contains("FMOD error! (36) An invalid object handle was used. "));
  timer.cancel();
}

}  // namespace
