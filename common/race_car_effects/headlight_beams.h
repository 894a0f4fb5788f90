#pragma once

#include <cstdint>

#include "common/physics/linear_math.h"
#include "common/race_car_effects/effect_quad_ring.h"

// The light a car's headlamps throw on the ground ahead at dusk and night: up to three textured quads
// that brighten what they cover, rewritten every drawn view to face the camera. GL thread only.

struct BeamVertex {
  float position[3];
  uint8_t uv[2];
  uint8_t pad[2];
  uint8_t color[4];
};

struct HeadlightBeams {
  int32_t count = 0;  // 0 to 3; no buffers with 0
  GLuint texture = 0;
  EffectQuadRing ring;
};

// The beam count of the race's daytime and weather from the theme's settings, and its buffers.
void headlight_beams_create(HeadlightBeams* beams);
void headlight_beams_destroy(HeadlightBeams* beams);

// The quads of the beams from the lamps at base (the chassis raised by 1), along the forward axis,
// turned toward the eye; count x 4 vertices into out.
void headlight_beam_quads(int32_t count, const Vector3& base, const Vector3& forward, const Vector3& eye,
                          BeamVertex* out);

// Writes the quads for the chassis pose and the renderer's current eye; draws them brightening the
// ground with the current view-projection.
void headlight_beams_update(HeadlightBeams* beams, const Vector3& chassis_position, const Vector3& forward);
void headlight_beams_draw(HeadlightBeams* beams);
