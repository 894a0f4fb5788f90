#pragma once

#include <cstdint>

#include "common/hud/hud_node.h"

// The head-up display of one player slot: corner plates, race time, speed, gear, damage and progress,
// the pause and restart buttons, the 3-2-1 countdown, and the group the touch controls put their
// buttons in. HUD units are screen points, origin top-left, y down. Main (GL) thread only.

struct RaceTouchControls;

struct RaceHud {
  uint32_t slot = 0;
  int32_t width = 0, height = 0;
  int32_t countdown_step = 0;    // digit still to show: 3, 2, 1; 0 once over
  int32_t countdown_frames = 0;  // ticks spent on the current digit
  HudRef gear_sprites[8];        // "RN123456": reverse, neutral, gears 1 to 6
  HudRef speed_label;
  HudRef root;
  HudRef restart_button, restart_button_pressed;
  HudRef pause_button, pause_button_pressed;
  HudRef time_label;
  HudRef damage_label;
  HudRef progress_label;
  HudRef countdown_digits[3];  // digits 1, 2, 3
  HudRef controls_group;
};

// Builds the slot's HUD at the renderer's present size (the bound target's, else the view's); in a
// two-player race at the size of the slot's half as its player sees it, turned a quarter (the
// screen's height wide, half its width high). A sprite missing from the HUD atlas stops the program
// with a message naming atlas and sprite before any node is built.
void hud_create(RaceHud* hud, uint32_t slot);

// Countdown at 3, speed "0", time empty, progress "0%", digit 3 shown; the HUD slides in from above.
void hud_reset_for_start(RaceHud* hud);

// The same reset for a restart: the HUD shows at once, without the slide.
void hud_reset_in_place(RaceHud* hud);

// One fixed step of the countdown: 1 while it runs (and after it ended), 0 on the step that ends it.
int hud_countdown_tick(RaceHud* hud);

// Once per fixed step: button images, what the race state hides, the controls group, the wheel's
// turning piece at the eased wheel angle, the animations.
void hud_update(RaceHud* hud, int32_t race_state, const RaceTouchControls* controls, float dt);

// Draws the HUD with the projection of its slot: HUD points to the viewport, turned in a two-player
// race.
void hud_draw(RaceHud* hud, const float projection[16]);
// The same with every node shown, hidden ones too (the countdown's digits, the gears, the on-screen
// controls, the pressed buttons), each hidden again afterwards as it was.
void hud_draw_every_node(RaceHud* hud, const float projection[16]);

// The HUD slides up out of view (the finish).
void hud_slide_out(RaceHud* hud);

// printf into a label's text; a text longer than the label holds stops the program.
char* hud_format_label(char* text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Drops every node reference, the last one first.
void hud_destroy(RaceHud* hud);
