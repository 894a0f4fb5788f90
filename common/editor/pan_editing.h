#pragma once

#include "common/geometry/vec2.h"

// One-finger pans, in view points (origin top left): began picks what the pan moves, each change
// moves it and rebuilds the dirty regions, ended finishes it and closes the edit, so a whole pan is
// one undo step. A pan that starts on the shown minimap drags the camera and commits nothing; one
// that starts outside it hides it. Nothing happens while the editor holds no track.

void editor_pan_began(Vec2 start);
void editor_pan_changed(Vec2 previous, Vec2 current);
void editor_pan_ended();
