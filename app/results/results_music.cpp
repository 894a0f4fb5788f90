/*
 * Stops the music prompts, then sets the tune parameter before the results cue begins.
 */
#include "app/results/results_music.h"

#include "common/sound/sound.h"

namespace {

constexpr int kResultsCue = 4;
constexpr int kTuneParameter = 1;

}  // namespace

void results_music_begin() {
  sound_stop_music_prompts();
  if (sound_bank.music_system) {
    sound_check_result(sound_bank.music_system.setParameterValue(kTuneParameter, 1.0f));
  }
  // An empty prompt slot is skipped, so no cue starts.
  if (const MusicPrompt& prompt = sound_bank.music_prompts[kResultsCue]) sound_check_result(prompt.begin());
}
