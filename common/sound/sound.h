#pragma once

#include <cstdint>

#include "platform/audio/event_system.h"

// The game's sound: the event system with the effects project "dustrek.fev" and the music project
// "dustrek_music.fev" of the bundle. The race and the screens use the handles in sound_bank
// directly: they start an effect only while the effects volume is not 0, and hand the result of
// every call into the kit to sound_check_result.

// The effect events fetched at start, in fetch order (sound_effect_paths gives their paths).
enum SoundEffect : int {
  SOUND_SURFACE,
  SOUND_TIMER_TICK,
  SOUND_CHECKPOINT,
  SOUND_CHECKPOINT_BEHIND,
  SOUND_START,
  SOUND_CRASH,
  SOUND_HIT_WOOD,
  SOUND_HIT_TREE,
  SOUND_HIT_RUBBER,
  SOUND_HIT_HAY,
  SOUND_SHIFT,
  SOUND_SHIFT_DOWN,
  SOUND_CHEER,
  SOUND_MEDAL,
  SOUND_AMBIENCE_RAIN,
  SOUND_AMBIENCE_WIND,
  SOUND_UI_SMALL_BUTTON_UP,
  SOUND_UI_SMALL_BUTTON_DOWN,
  SOUND_UI_SLIDE_SMALL,
  SOUND_UI_SLIDE_BIG,
  SOUND_UI_SLIDE_TINY,
  SOUND_UI_CONFIRM,
  SOUND_UI_CHALLENGE_ALERT,
  SOUND_UI_GARAGE_GEARS,
  SOUND_UI_GARAGE_DRILL,
  SOUND_UI_PASSES,
  SOUND_UI_COINS,
  SOUND_UI_CAR_REV,
  SOUND_EFFECT_COUNT
};

extern const char* const sound_effect_paths[SOUND_EFFECT_COUNT];

// The music cues: 5 plays at start and is never ended here; 1 menu, home and multiplayer; 3 career
// and tracks; 7 garage; 4 results (music parameter 1 picks the winner's or the other tune); 2 is
// prepared but unused.
constexpr int SOUND_MUSIC_CUE_SLOTS = 8;

struct SoundBank {
  EventSystem event_system;
  EventCategory master_category;
  Event effects[SOUND_EFFECT_COUNT];
  // The engine sound of the player's car; null until the first sound_set_engine_event.
  Event engine_event;
  int32_t engine_type = -1;
  EventParameter load;
  EventParameter rpm;
  // Of the surface event (SOUND_SURFACE).
  EventParameter drift_dirt;
  EventParameter drift_asphalt;
  MusicSystem music_system;
  // By cue id; cues 1, 2, 3, 4, 5 and 7 are prepared, the others stay null.
  MusicPrompt music_prompts[SOUND_MUSIC_CUE_SLOTS];
  float sfx_volume = 0;
  // How often each effect was started (while the effects volume was not 0): the headless race
  // reports them.
  uint32_t effect_starts[SOUND_EFFECT_COUNT] = {};
  float music_volume = 0;
  bool started = false;
};

extern SoundBank sound_bank;

// Starts the kit, loads both projects, fetches the effects, the master category and the surface
// parameters (both set to 0), applies the music volume, prepares the cues and begins cue 5. Every
// failure is logged and the start goes on with that handle null. A second call does nothing.
void sound_init();

// 0 passes silently; any other code logs "FMOD error! (<code>) <text of the code>" and returns.
void sound_check_result(AudioResult result);

// Makes the engine sound the one of the engine type ("engine2" to "engine6", any other type the
// plain "engine"), fetching it only when the type changes, and resets it: effects volume, "load"
// at its minimum, "rpm" 1000.
void sound_set_engine_event(int32_t engine_type);

// Stores the effects volume and sets it on the engine sound (when one is selected) and on every
// effect event; those results are not reported.
void sound_set_sfx_volume(float volume);

// Stores the music volume and applies it to the music system, only when it differs from the stored
// one.
void sound_set_music_volume(float volume);

// Ends each active prompt of cues 1, 2, 3, 7 and 4 (cue 5 is left alone); results not reported.
void sound_stop_music_prompts();

// Starts the effect when the effects volume is not 0, reporting the result.
void sound_start_effect(SoundEffect effect);

// The same, with the event's own volume set to the effects volume first (collisions and landings).
void sound_start_effect_at_sfx_volume(SoundEffect effect);

// The screens' music rule: unless the cue's prompt is active, ends the other cues'
// (sound_stop_music_prompts) and begins it, reporting the result.
void sound_begin_music_cue(int cue);

// Releases the kit and puts sound_bank back to its state before sound_init. The game keeps its sound
// for the whole run; tests start afresh with it.
void sound_destroy();
