/*
 * Plays interface sounds, one through the effect call and one as an event looked up by GUID and
 * started only if found.
 */
#include "app/toolkit/td_ui_sounds.h"

#include "common/sound/sound.h"

void TDUiSounds::smallButtonDown() { sound_start_effect(SOUND_UI_SMALL_BUTTON_DOWN); }

void TDUiSounds::startEventWithGUID(const char* guid) {
  if (!sound_bank.event_system) return;
  Event event;
  const AudioResult found = sound_bank.event_system.getEventByGUIDString(guid, 0, &event);
  sound_check_result(found);
  if (found == AUDIO_OK) sound_check_result(event.start());
}
