/*
 * Resets a slot's controls to their defaults, then stores its screen half and race screen
 * reference.
 */
#include "common/race_hud_controls/race_touch_controls.h"

void controls_create(RaceTouchControls* controls, int32_t split, const RaceHostRef& race_screen) {
  *controls = RaceTouchControls{};
  controls->split = split;
  controls->race_screen = race_screen;
}

void controls_destroy(RaceTouchControls* controls) { controls->race_screen.reset(); }
