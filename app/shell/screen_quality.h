#pragma once

class KeyValueStore;
struct GlContext;

// How the 3D screens draw on the renderer found. On a GPU, where pixels are cheap: 4x multisampled at
// the device's scale (scaled down to the screen's), the race's scene at full scale. On a software
// rasteriser, where every sample costs CPU time: at the screen's own pixels without multisampling
// (and so straight into the screen), the scenes of the race, the editor and the garage at
// kSoftwareSceneScale of them, scaled up under the sharp HUD and panels. The settings "bTorvandaMultisample"
// and "fTorvandaRenderScale" override the choices.
struct ScreenQuality {
  bool multisample = true;
  float scene_scale = 1;
};

// The scene scale of a software rasteriser: at 1280 x 720 it keeps the default track's race at 60
// frames a second on 8 cores; smaller scales gain little, as scaling the picture up and the HUD cost
// the same at any scale.
constexpr float kSoftwareSceneScale = 0.5f;

// The choice for a software rasteriser or a GPU, with the settings' overrides.
ScreenQuality screen_quality_choose(bool software, const KeyValueStore& settings);

// Chooses for the context's renderer and applies it to the GL views and the race's scene.
ScreenQuality screen_quality_apply(const GlContext* context, const KeyValueStore& settings);
