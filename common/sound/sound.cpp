/*
 * Runs the game's sound through one global bank of handles, which sound_init fills and the other
 * functions then use. Effects are indexed by enum value and music prompts by cue id. The stored
 * effects volume also acts as a switch, since at 0 no effect is started. Kit failures are mostly
 * logged and passed over, so a call may go on with a null handle.
 */
#include "common/sound/sound.h"

#include <optional>
#include <string>

#include "common/utils/files.h"
#include "platform/base/log.h"

// Log readers look for the kit's errors at this fixed place, whatever moves in this file.
constexpr int kSoundErrorLogLine = 68;

SoundBank sound_bank;

// The order must match SoundEffect, because sound_init stores the event of path i in slot i; a
// missing entry at the end would leave a null path.
const char* const sound_effect_paths[SOUND_EFFECT_COUNT] = {
    "dustrek_n/Race/Engine/surface",
    "dustrek_n/Race/TimerTick",
    "dustrek_n/Race/Checkpoint",
    "dustrek_n/Race/CheckpointBehind",
    "dustrek_n/Race/Start",
    "dustrek_n/Race/Crash",
    "dustrek_n/Race/HitWood",
    "dustrek_n/Race/HitTree",
    "dustrek_n/Race/HitRubber",
    "dustrek_n/Race/HitHay",
    "dustrek_n/Race/Shift",
    "dustrek_n/Race/ShiftDown",
    "dustrek_n/Race/Cheer",
    "dustrek_n/Race/Medal",
    "dustrek_n/Race/Ambience/rain",
    "dustrek_n/Race/Ambience/wind",
    "dustrek_n/UI/SmallButtonUp",
    "dustrek_n/UI/SmallButtonDown",
    "dustrek_n/UI/SlideSmall",
    "dustrek_n/UI/SlideBig",
    "dustrek_n/UI/SlideTiny",
    "dustrek_n/UI/Confirm",
    "dustrek_n/UI/ChallengeAlert",
    "dustrek_n/UI/GarageGears",
    "dustrek_n/UI/GarageDrill",
    "dustrek_n/UI/Passes",
    "dustrek_n/UI/Coins",
    "dustrek_n/UI/CarRev",
};

namespace {

constexpr int kSoundChannels = 32;
constexpr unsigned kSoundEventInitFlags = 32;
constexpr float kEngineIdleRpm = 1000;
// The cues prepared at start, in the order they are prepared.
constexpr int kPreparedCues[] = {1, 2, 3, 5, 7, 4};
// The cues the screens end before beginning their own, in the order they are ended.
constexpr int kScreenCues[] = {1, 2, 3, 7, 4};
constexpr int kLaunchCue = 5;

void sound_load_project(const char* name) {
  // The local keeps the string alive while the kit reads its pointer. A file not found in the
  // bundle is passed as null, and the resulting code goes to the log.
  std::optional<std::string> path = utils_bundle_path(name);
  sound_check_result(sound_bank.event_system.load(path ? path->c_str() : nullptr, nullptr, nullptr));
}

// Types outside 2 to 6, such as 0, 1 or 7, share the default engine.
const char* sound_engine_path(int32_t engine_type) {
  switch (engine_type) {
    case 2:
      return "dustrek_n/Race/Engine/engine2";
    case 3:
      return "dustrek_n/Race/Engine/engine3";
    case 4:
      return "dustrek_n/Race/Engine/engine4";
    case 5:
      return "dustrek_n/Race/Engine/engine5";
    case 6:
      return "dustrek_n/Race/Engine/engine6";
    default:
      return "dustrek_n/Race/Engine/engine";
  }
}

}  // namespace

void sound_check_result(AudioResult result) {
  if (result == AUDIO_OK) return;
  log_line_at(__FILE_NAME__, kSoundErrorLogLine, "FMOD error! (%d) %s", result, audio_error_string(result));
}

void sound_init() {
  SoundBank& bank = sound_bank;
  if (bank.started) return;
  sound_check_result(EventSystem_Create(&bank.event_system));
  sound_check_result(bank.event_system.init(kSoundChannels, 0, nullptr, kSoundEventInitFlags));

  // Events are looked up by path in a loaded project, so this load must come before the getEvent
  // calls below; likewise the music project is loaded before its cues are prepared.
  sound_load_project("dustrek.fev");
  for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) {
    sound_check_result(bank.event_system.getEvent(sound_effect_paths[i], 0, &bank.effects[i]));
  }
  sound_check_result(bank.event_system.getCategory("master", &bank.master_category));
  // Refers to the slot filled by the loop above, so the parameters can be fetched only after it.
  const Event& surface = bank.effects[SOUND_SURFACE];
  sound_check_result(surface.getParameter("drift_dirt", &bank.drift_dirt));
  sound_check_result(bank.drift_dirt.setValue(0));
  sound_check_result(surface.getParameter("drift_asphalt", &bank.drift_asphalt));
  sound_check_result(bank.drift_asphalt.setValue(0));

  sound_load_project("dustrek_music.fev");
  sound_check_result(bank.event_system.getMusicSystem(&bank.music_system));
  // A fresh bank holds volume 0, so the music begins silent until sound_set_music_volume raises
  // it.
  sound_check_result(bank.music_system.setVolume(bank.music_volume));
  for (int cue : kPreparedCues)
    sound_check_result(bank.music_system.prepareCue(cue, &bank.music_prompts[cue]));

  // No engine is selected yet, so the first request for a type from 0 up differs from this and
  // fetches its event.
  bank.engine_type = -1;
  // Set even when steps above failed, so a later call does not try again until sound_destroy
  // clears it.
  bank.started = true;
  sound_check_result(bank.music_prompts[kLaunchCue].begin());
}

void sound_set_engine_event(int32_t engine_type) {
  SoundBank& bank = sound_bank;
  // Only the fetch depends on a change of type; the reset below runs on every call, so asking for
  // the same type again returns the engine to idle.
  if (engine_type != bank.engine_type) {
    bank.engine_type = engine_type;
    // A failed fetch leaves no handle rather than the engine of the previous type.
    bank.engine_event = Event{};
    sound_check_result(bank.event_system.getEvent(sound_engine_path(engine_type), 0, &bank.engine_event));
  }
  bank.engine_event.setVolume(bank.sfx_volume);
  // Cleared before the lookup, so a failed one cannot leave a parameter of the previous engine
  // behind.
  bank.load = EventParameter{};
  sound_check_result(bank.engine_event.getParameter("load", &bank.load));
  float minimum = 0, maximum = 0;
  sound_check_result(bank.load.getRange(&minimum, &maximum));
  sound_check_result(bank.load.setValue(minimum));
  bank.rpm = EventParameter{};
  sound_check_result(bank.engine_event.getParameter("rpm", &bank.rpm));
  sound_check_result(bank.rpm.setValue(kEngineIdleRpm));
}

void sound_set_sfx_volume(float volume) {
  SoundBank& bank = sound_bank;
  bank.sfx_volume = volume;
  if (bank.engine_event) bank.engine_event.setVolume(volume);
  for (const Event& effect : bank.effects) effect.setVolume(volume);
}

void sound_set_music_volume(float volume) {
  // The stored volume starts at 0, the value sound_init applies, so a first call with 0 has
  // nothing to do.
  if (volume == sound_bank.music_volume) return;
  sound_bank.music_volume = volume;
  sound_check_result(sound_bank.music_system.setVolume(volume));
}

void sound_stop_music_prompts() {
  for (int cue : kScreenCues) {
    // Reset for each cue, so a query that writes nothing counts as inactive and does not inherit
    // the previous answer.
    bool active = false;
    sound_bank.music_prompts[cue].isActive(&active);
    if (active) sound_bank.music_prompts[cue].end();
  }
}

void sound_start_effect(SoundEffect effect) {
  if (sound_bank.sfx_volume == 0) return;
  // Counted before the start is tried, so a start that fails is included.
  ++sound_bank.effect_starts[effect];
  sound_check_result(sound_bank.effects[effect].start());
}

void sound_start_effect_at_sfx_volume(SoundEffect effect) {
  if (sound_bank.sfx_volume == 0) return;
  // Callers can reach the event directly and change its volume, so it is put back before this
  // start.
  sound_check_result(sound_bank.effects[effect].setVolume(sound_bank.sfx_volume));
  sound_start_effect(effect);
}

void sound_begin_music_cue(int cue) {
  // The cue indexes music_prompts, so 8 or -1 must stop here. Ids 0 and 6 pass the test although
  // no prompt is prepared for them.
  if (cue < 0 || cue >= SOUND_MUSIC_CUE_SLOTS) {
    LOG("no music cue %d", cue);
    return;
  }
  bool active = false;
  sound_bank.music_prompts[cue].isActive(&active);
  // This must come before the stop below, which also ends the requested cue if it is active;
  // otherwise reopening a screen would restart its tune.
  if (active) return;
  sound_stop_music_prompts();
  sound_check_result(sound_bank.music_prompts[cue].begin());
}

void sound_destroy() {
  sound_bank.event_system.release();
  // This also clears started, so sound_init can run again, and sets both volumes and the start
  // counts to 0; the volumes have to be set anew.
  sound_bank = SoundBank{};
}
