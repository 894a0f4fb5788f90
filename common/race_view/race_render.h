#pragma once

#include <cstdint>
#include <vector>

// Drawing a race frame: the projections, the scene of each player slot (its half of the screen in a
// two-player race, turned to face that player), the frame and the result picture. Main (GL) thread
// only; works on race_state.

// Sets the scene, minimap and HUD projections for the current drawable (the bound render target's
// size when one is current, else the screen's size in points).
void race_set_projections();

// The scene projection of a slot: turned by -90 degrees (slot 0) or +90 degrees (slot 1) about the
// view axis in a two-player race, else as it is.
void race_slot_projection(const float projection[16], uint32_t slot, float out[16]);

// The colour the frame is cleared with: the daytime's sky in clear weather, the fog's colour else.
void race_sky_color(float rgb[3]);

// The opacity of the other player's car at distance metres: 0 up to 0.01 m, opaque from 8 m.
float race_other_car_alpha(float distance);

// One slot's 3-D view: camera, ground and roads, its car, and in a two-player race the other car
// fading in over its first 8 m.
void race_draw_view(uint32_t slot);
// What a slot shows over its view at the drawable's own pixels: minimap and HUD (none while a pause
// picture is wanted).
void race_draw_overlays(uint32_t slot);
// Both, the view then what shows over it.
void race_draw_scene(uint32_t slot);

// Clears the frame and, with a loaded track, draws every slot at the step fraction of the last
// race_step: the views (at the scene scale, race_scene_target.h), then what shows over them. Without
// a track (a refused or missing preparation) only the clear happens. Answers whether the frame is
// opaque over the whole viewport (the scene at a lower scale, whose picture is, under overlays that
// keep the drawable's alpha); else the passes' blending may have left any alpha in it.
bool race_render();

// Whether race_render would draw a picture other than its last one: always while a loaded race goes
// on; under its pause picture (paused, or finished under its results), which it draws alone, only
// until that is captured and faded, and before the start until the warm-up's steps are drawn beneath
// it once it has faded (race_warm_up.h). A screen draws no new frame while this is false.
bool race_needs_frame();

// An RGBA picture, first row on top, alpha 255.
struct RaceImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The scene of slot 0 seen from nearly in front of the car, drawn off-screen at width x height.
// Without a loaded track: an empty picture.
RaceImage race_take_snapshot(int width, int height);
