#pragma once

#include <cstdint>

class View;

// The animations the two loaders share.

// Spins the view anticlockwise on the screen: `rotations` turns of -2 pi each `duration` seconds,
// each cycle going on from where the last ended, for `repeat` cycles (infinity: until its animations
// are removed). Kept under the key "rotationAnimation".
void runSpinAnimationOnView(View& view, double duration, double rotations, float repeat);

// Fades the loader out over `duration` seconds from what it shows now. At the end the wisp stops
// and the loader leaves its superview, unless `shows` (the loader's count of its shows) went up
// meanwhile: a loader shown again stays. `shows` belongs to the loader.
void loader_fade_out(View& loader, View& wisp, double duration, const uint64_t& shows);
