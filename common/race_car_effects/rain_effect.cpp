/*
 * Keeps a fixed number of drops that move in the fixed step and become camera-facing quads in the
 * drawn view. rain_step finds the ground rectangle in view and rain_move_drops respawns landed
 * drops over it; rain_upload then writes the quads that rain_draw draws. The drop count is set at
 * creation, and with none there is no ring, so the functions that would use it return early.
 */
#include "common/race_car_effects/rain_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/resources/daytime_config.h"
#include "common/texture/texture_cache.h"

namespace {

constexpr float kRespawnHeight = 20.0f;
constexpr float kRandomRange = 65535.0f;
// An edge whose height changes by less than this counts as level, which avoids dividing by almost
// zero.
constexpr float kTinyEdge = 1.1920929e-7f;
constexpr int kRainLayout = 9;
constexpr uint8_t kRainUMax = 30;
constexpr RenderState kRainState = BLEND_ALPHA | DEPTH_LESS;

const RainBlock& rain_settings() { return res_current_daytime_config().rain; }

int bytes_of(uint32_t drops) { return static_cast<int>(drops * 4 * sizeof(RainVertex)); }

// From 0 to 1, both ends included.
float fraction(RainEffect* rain) { return static_cast<float>(rain_random(rain)) / kRandomRange; }

void put(RainVertex* v, const Vector3& p, uint8_t u, uint8_t t) {
  *v = RainVertex{{p.x, p.y, p.z}, {u, t}, {0, 0}};
}

}  // namespace

void rain_create(RainEffect* rain, const char* theme_name) {
  *rain = RainEffect{};
  rain->snow = std::strcmp(theme_name, kSnowThemeName) == 0;
  rain->texture = texture_get(rain->snow ? "snowflake1.plz" : "rain.plz", true, false)->texture;
  // Clamped before the cast, since a negative setting would otherwise turn into a huge unsigned
  // count.
  const uint32_t count = static_cast<uint32_t>(std::clamp(rain_settings().num_drops, 0, kMaxRainDrops));
  rain->drops.reserve_exact(count);
  for (uint32_t i = 0; i < count; ++i) rain->drops.append(RainDrop{0, 0, -1, 0, 1});
  if (count > 0)
    effect_ring_create(&rain->ring, bytes_of(count), SHADER_CAR_FLARE, &vertex_layouts[kRainLayout]);
}

void rain_destroy(RainEffect* rain) {
  if (rain->drops.size > 0) effect_ring_destroy(&rain->ring);
  *rain = RainEffect{};
}

// Multiply-with-carry: the low 16 bits are the last number and the high 16 bits the carry. The
// largest sum, 18001 * 65535, fits in 32 bits. The starting state 65435 gives 1177830000, whose
// low half, 17008, is the first number returned. A state of 0 would stay 0.
uint32_t rain_random(RainEffect* rain) {
  rain->random_state = 18000u * (rain->random_state & 0xFFFFu) + (rain->random_state >> 16);
  return rain->random_state & 0xFFFFu;
}

RainGround rain_visible_ground() {
  RainGround g{0, 0, 0, 0};
  for (int edge = 0; edge < 4; ++edge) {
    const float* f = gfx_state.frustum_corners[edge];
    const float* n = gfx_state.frustum_corners[edge + 4];
    float x = f[0], y = f[1];
    const float dz = n[2] - f[2];
    if (std::fabs(dz) >= kTinyEdge) {
      // The share of the way from the far to the near corner at which z is 0: from z = -30 to z =
      // 10 it is 30 / 40 = 0.75.
      const float t = -f[2] / dz;
      if (t >= 0 && t <= 1) {
        x = f[0] + (n[0] - f[0]) * t;
        y = f[1] + (n[1] - f[1]) * t;
      }
    }
    // The first edge sets all four bounds, so the initial zeros cannot stretch the rectangle to
    // the origin.
    if (edge == 0 || x < g.x0) g.x0 = x;
    if (edge == 0 || x > g.x1) g.x1 = x;
    if (edge == 0 || y < g.y0) g.y0 = y;
    if (edge == 0 || y > g.y1) g.y1 = y;
  }
  return g;
}

void rain_move_drops(RainEffect* rain, const RainGround& ground) {
  if (rain->drops.size == 0) return;
  const RainBlock& s = rain_settings();
  const float* wind = s.wind_velocity;
  for (RainDrop& drop : rain->drops) {
    // Wind and fall speed are distances per step, so no time factor appears.
    drop.x += drop.inverse_mass * wind[0];
    drop.y += drop.inverse_mass * wind[1];
    drop.z += drop.inverse_mass * wind[2] - drop.fall_speed;
    if (drop.z >= 0) continue;
    drop.x = ground.x0 + (ground.x1 - ground.x0) * fraction(rain);
    drop.y = ground.y0 + (ground.y1 - ground.y0) * fraction(rain);
    drop.z = kRespawnHeight * fraction(rain);
    drop.fall_speed = s.min_speed + (s.max_speed - s.min_speed) * fraction(rain);
    // Stored as a reciprocal: a drop of mass 2 gets 0.5 and is carried half as far by the wind as
    // one of mass 1.
    drop.inverse_mass = 1.0f / (s.min_mass + (s.max_mass - s.min_mass) * fraction(rain));
  }
}

void rain_step(RainEffect* rain) { rain_move_drops(rain, rain_visible_ground()); }

void rain_upload(RainEffect* rain, const Vector3& eye) {
  if (rain->drops.size == 0) return;
  const RainBlock& s = rain_settings();
  const Vector3 wind{s.wind_velocity[0], s.wind_velocity[1], s.wind_velocity[2]};
  const uint8_t u_max = rain->snow ? 255 : kRainUMax;
  auto* out = static_cast<RainVertex*>(effect_ring_begin_write(&rain->ring, bytes_of(rain->drops.size)));
  for (const RainDrop& drop : rain->drops) {
    const Vector3 p{drop.x, drop.y, drop.z};
    const Vector3 e = phys_normalized(eye - p);
    // The same movement per step as in rain_move_drops, so a streak lies along its drop's path.
    const Vector3 v = phys_normalized(wind * drop.inverse_mass - Vector3{0, 0, drop.fall_speed});
    const Vector3 side = phys_normalized(phys_cross(e, v));
    // Points against the motion and stays at right angles to side. It is the mean of the reversed
    // motion and its direction as seen across the line to the eye.
    const Vector3 along = phys_normalized((phys_cross(e, side) - v) / 2.0f);
    // The sizes are half extents: a rain quad is twice drop_ysize long and twice drop_xsize wide,
    // a snowflake square.
    const Vector3 a = along * (rain->snow ? s.drop_xsize : s.drop_ysize);
    const Vector3 b = side * s.drop_xsize;
    put(out++, p - (a + b), 0, 0);
    put(out++, p - (a - b), u_max, 0);
    put(out++, p + (a + b), u_max, 255);
    put(out++, p + (a - b), 0, 255);
  }
  effect_ring_end_write();
}

void rain_draw(RainEffect* rain) {
  if (rain->drops.size == 0) return;
  gfx_use_program(SHADER_CAR_FLARE);
  gfx_set_model_matrix(gfx_identity_matrix());
  gl.Uniform4fv(gfx_state.current_program->uniform_locations[UNIFORM_COLOR], 1, rain_settings().rain_color);
  gfx_set_render_state(kRainState);
  effect_ring_draw(&rain->ring, rain->texture, static_cast<int32_t>(rain->drops.size));
}
