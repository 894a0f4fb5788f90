#pragma once

class KeyValueStore;
struct GlContext;

// How the 3D screens draw on the renderer found: on a GPU, where pixels are cheap, 4x multisampled at
// the device's scale (scaled down to the screen's); on a software rasteriser, where every sample costs
// CPU time, at the screen's own pixels without multisampling (and so straight into the screen). The
// setting "bTorvandaMultisample" overrides the choice. Returns whether they multisample.
bool screen_quality_apply(const GlContext* context, const KeyValueStore& settings);
