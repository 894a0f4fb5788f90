/*
 * Drives the sound event system from a repeating loop timer, counting each tick before its update
 * so that failed updates count too.
 */
#include "app/shell/sound_launch.h"

#include "common/sound/sound.h"

namespace {

constexpr double kSoundTickSeconds = 1.0 / 30.0;

long g_updates = 0;

}  // namespace

RunLoopHandle start_sound_system_timer(RunLoop& loop) {
  return loop.everyOffScreen(kSoundTickSeconds, {}, update_sound_system);
}

void update_sound_system() {
  ++g_updates;
  sound_check_result(sound_bank.event_system.update());
}

long sound_system_updates() { return g_updates; }
