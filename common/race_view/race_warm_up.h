#pragma once

#include "platform/gl/gl_api.h"

// The race's drawing rehearsed before its countdown, while the pre-race view shows over its blurred
// picture. A software rasteriser compiles a program's code anew for each texture format, blend, depth
// and target it is first drawn with, on the drawing thread, some 20 to 120 ms each time: the first
// race on a fresh profile stuttered for it in its first seconds (the overlays' first frames, then each
// kind of scenery as it came into view). Each step draws one view, every draw of it cut to its first
// triangle so that the compiling is all it costs: first what a frame draws over its scene (the scene's
// scaled picture, HUD and minimap) into each kind of target a race frame is drawn into, then the scene
// seen from points every 50 m along the race road (4 to 120 of them). Main (GL) thread only; works on
// race_state.

// Whether steps are left: a loaded race, not started yet, whose steps are not all drawn (the first step
// counts the views along the road).
bool race_warm_up_pending();

// Draws the next step into the bound framebuffer of the viewport (and, for the overlays, into the other
// kinds of target), for the caller to draw over: the blurred picture covers every pixel of it.
void race_warm_up_step(const GLint viewport[4]);
