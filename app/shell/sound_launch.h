#pragma once

#include "platform/foundation/run_loop.h"

// Repeats update_sound_system every 1/30 s on the loop until the handle is cancelled.
RunLoopHandle start_sound_system_timer(RunLoop& loop);

// One tick of the sound: the event system's update, its result to sound_check_result.
void update_sound_system();
// Ticks so far in this run, for the run's closing log line.
long sound_system_updates();
