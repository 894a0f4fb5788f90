#include "app/toolkit/td_ui_sounds.h"

#include "common/sound/sound.h"

void TDUiSounds::smallButtonDown() { sound_start_effect(SOUND_UI_SMALL_BUTTON_DOWN); }
