#include "app/shell/sound_launch.h"

#include "common/sound/sound.h"

namespace {

constexpr float kLaunchMusicVolume = 0.6f;
constexpr float kLaunchSfxVolume = 1.0f;
constexpr double kSoundTickSeconds = 1.0 / 30.0;

long g_updates = 0;

}  // namespace

void launch_sound() {
  sound_init();
  sound_set_music_volume(kLaunchMusicVolume);
  sound_set_sfx_volume(kLaunchSfxVolume);
}

RunLoopHandle start_sound_system_timer(RunLoop& loop) {
  return loop.every(kSoundTickSeconds, {}, update_sound_system);
}

void update_sound_system() {
  ++g_updates;
  sound_check_result(sound_bank.event_system.update());
}

long sound_system_updates() { return g_updates; }
