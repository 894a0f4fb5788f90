#pragma once

#include "tools/soundgen/synth.h"

// The base frequency of every engine loop: the engine events' pitch curves map rpm onto it.
constexpr float kEngineLoopRpm = 3300;

// Engine loops by engine type (2 to 6 their own, anything else the plain engine); `on_load` is the
// harder layer heard under throttle.
Wave sfx_engine(int type, bool on_load);
Wave sfx_surface_dirt();
Wave sfx_surface_asphalt();
Wave sfx_ambience_rain();
Wave sfx_ambience_wind();

Wave sfx_timer_tick();
Wave sfx_checkpoint();
Wave sfx_checkpoint_behind();
Wave sfx_start();
Wave sfx_crash();
Wave sfx_hit_wood();
Wave sfx_hit_tree();
Wave sfx_hit_rubber();
Wave sfx_hit_hay();
Wave sfx_shift();
Wave sfx_shift_down();
Wave sfx_cheer();
Wave sfx_medal();

Wave sfx_button(float frequency);
Wave sfx_slide(float length, float from, float to);
Wave sfx_confirm();
Wave sfx_challenge_alert();
Wave sfx_garage_gears();
Wave sfx_garage_drill();
Wave sfx_passes();
Wave sfx_coins();
Wave sfx_car_rev();
Wave sfx_fanfare();
Wave sfx_level_up();
Wave sfx_medal_reveal();
Wave sfx_step();
