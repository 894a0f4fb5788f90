#pragma once

// The still picture under a menu over the race: the race view is drawn once into an off-screen target,
// blurred once at half size, and each later frame only blends the sharp picture into the blurred one
// over half a second of the race's effect clock (race_state.frame_clock). Main (GL) thread only.

struct RenderTarget;

// Asks for a capture unless one exists; a capture that exists keeps its time.
void pause_blur_request();

// Drops the request and frees both pictures: the next frame draws the live race.
void pause_blur_cancel();

// At the start of a frame while a capture is wanted: the first time, makes the capture target of the
// view size, binds and clears it and answers true (draw the views into it); afterwards false (draw
// the blend with pause_blur_draw instead of the views).
bool pause_blur_begin(int view_width, int view_height);

// At the end of a frame that drew the views: the first time after a capture, blurs it into the half
// size picture and shows the sharp capture on the screen.
void pause_blur_end(int view_width, int view_height);

// The blend of the sharp and the blurred picture for the time since the capture.
void pause_blur_draw();

// Whether the picture still changes from frame to frame: a capture is wanted and not made yet, or
// the last blend had not reached the blurred picture.
bool pause_blur_fading();

// Whether a capture is wanted or exists; and the blend weight of the last pause_blur_draw.
bool pause_blur_active();
bool pause_blur_has_targets();
float pause_blur_lerp();

// The half-size picture, or null.
const RenderTarget* pause_blur_blurred_target();
