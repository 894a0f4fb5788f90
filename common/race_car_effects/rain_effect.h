#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"
#include "common/physics/linear_math.h"
#include "common/race_car_effects/effect_quad_ring.h"

// Rain, or snow on the winter theme, falling around a player's camera in a rain race: drops blown by
// the wind, respawned above the visible ground when they reach it, drawn as camera-facing quads.
// GL thread only.

struct RainDrop {
  float x, y, z;
  float fall_speed;  // per step
  float inverse_mass;
};

struct RainVertex {
  float position[3];
  uint8_t uv[2];
  uint8_t pad[2];
};

struct RainEffect {
  MicroVector<RainDrop> drops;
  GLuint texture = 0;
  bool snow = false;
  EffectQuadRing ring;  // no buffers without drops
  uint32_t random_state = 65435;
};

// The x-y rectangle where the frustum's side edges meet the ground.
struct RainGround {
  float x0, y0, x1, y1;
};

// The only theme the race snows on.
inline constexpr const char* kSnowThemeName = "theme2";

// With the daytime's number of drops, all below the ground so the first step respawns them.
void rain_create(RainEffect* rain, const char* theme_name);
void rain_destroy(RainEffect* rain);

// The next random number 0..65535 of the effect's generator.
uint32_t rain_random(RainEffect* rain);

// The ground under the renderer's current frustum: each side edge from its far corner to its near
// corner cut with z = 0, or the far corner where the edge does not reach the ground.
RainGround rain_visible_ground();

// One fixed step: the drops move with the wind and fall; a drop below the ground is respawned inside
// the ground rectangle at a height from 0 to 20.
void rain_move_drops(RainEffect* rain, const RainGround& ground);

// rain_move_drops over the ground the renderer's camera sees; the caller sets the race projection and
// the chase camera's view first.
void rain_step(RainEffect* rain);

// Writes one quad per drop facing the eye; draws them with the daytime's rain colour.
void rain_upload(RainEffect* rain, const Vector3& eye);
void rain_draw(RainEffect* rain);
