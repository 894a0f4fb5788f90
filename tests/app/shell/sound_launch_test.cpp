#include "app/shell/sound_launch.h"

#include <gtest/gtest.h>

#include "common/sound/sound.h"
#include "tests/support/log_capture.h"

namespace {

TEST(SoundLaunch, StartsTheSoundThenSetsTheVolumes) {
  LogCapture log;
  launch_sound();
  // Any step out of order (a volume before the music system exists) would log a kit error.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  float music = 0, effect = 0;
  ASSERT_EQ(sound_bank.music_system.getVolume(&music), AUDIO_OK);
  EXPECT_EQ(sound_bank.music_volume, 0.6f);
  EXPECT_EQ(music, 0.6f);
  EXPECT_EQ(sound_bank.sfx_volume, 1.0f);
  ASSERT_EQ(sound_bank.effects[SOUND_UI_CONFIRM].getVolume(&effect), AUDIO_OK);
  EXPECT_EQ(effect, 1.0f);
  bool launch_music = false;
  ASSERT_EQ(sound_bank.music_prompts[5].isActive(&launch_music), AUDIO_OK);
  EXPECT_TRUE(launch_music);
  sound_destroy();
}

TEST(SoundLaunch, TimerUpdatesTheSoundThirtyTimesASecond) {
  RunLoop loop;
  loop.useManualClock();
  launch_sound();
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
