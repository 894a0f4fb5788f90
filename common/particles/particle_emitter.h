#pragma once

#include <cstdint>

#include "common/gfx/gfx_stream.h"
#include "common/microstl/micro_vector.h"

// The dust a car throws up behind its wheels: up to 256 camera-facing, spinning, growing and fading
// particles emitted from the four wheel points, moved and aged each frame, sorted by a depth key and
// streamed into one of three fenced vertex buffers. The race makes one emitter per car (after it has
// set current_weather), sets its texture, colour and emission rate, and calls update and draw once per
// drawn frame. GL (main) thread only.

constexpr uint32_t PARTICLE_MAX = 256;

struct Particle {
  float position[3];
  float angle;  // radians
  uint8_t color[3];
  float start_size, end_size;  // half the quad's side at birth and at death
  float velocity[3];
  float life;  // seconds left
  float inverse_lifetime;
  int32_t sort_key;
  float spin;  // radians per second
};

// One quad corner (vertex layout 12): position, texture coordinate (0 or 255), colour with alpha.
struct ParticleVertex {
  float position[3];
  uint8_t tex[2];
  uint8_t unused[2];
  uint8_t color[4];
};
static_assert(sizeof(ParticleVertex) == 20);

class ParticleEmitter {
 public:
  // The defaults below; three streaming buffers of 256 quads with their vertex arrays, no fences.
  ParticleEmitter();
  // Deletes the vertex arrays, buffers and fences (fences without waiting).
  ~ParticleEmitter();
  ParticleEmitter(const ParticleEmitter&) = delete;
  ParticleEmitter& operator=(const ParticleEmitter&) = delete;

  // Emits, ages, moves and sorts the particles and writes the next buffer. view: the camera's
  // column-major view matrix; eye and view_vector give the depth key; wheels: four points; dt in
  // seconds; car_motion: the car's horizontal motion (vx, vy).
  void update(const float view[16], const float eye[3], const float view_vector[3], const float wheel0[3],
              const float wheel1[3], const float wheel2[3], const float wheel3[3], float dt,
              const float car_motion[2]);

  // Draws the buffer the last update wrote (blended, depth-tested without writing) and fences it.
  void draw();

  // The opacity curve over a particle's age fraction (0 at birth, 1 at death).
  float opacity(float age_fraction) const;

  uint32_t next_wheel = 0;
  float base_color[4] = {};   // the race's
  float light_color[4] = {};  // the race's
  MicroVector<Particle> particles;
  MicroVector<uint32_t> draw_order;
  uint32_t vertex_count = 0;
  int32_t current = 0;
  GLsync fences[GFX_STREAM_BUFFERS] = {};
  GLuint vertex_buffers[GFX_STREAM_BUFFERS] = {};
  GLuint vertex_arrays[GFX_STREAM_BUFFERS] = {};
  GLuint texture = 0;
  float acceleration[3] = {};  // added to every velocity per second
  float emit_accumulator = 0;
  float alpha_time1 = 0.12f, alpha_time2 = 0.5f;
  float alpha0 = 0, alpha1 = 0.288f, alpha2 = 0.525f, alpha3 = 0;
  float alpha_span1 = 8.333334f, alpha_span2 = 2.6315789f, alpha_span3 = 2.0f;
  float owner_data[4] = {};  // the race's
  float color[3] = {1, 1, 1};
  float emit_rate = 200;     // particles per second
  int32_t speed_spread = 8;  // percent
  float start_size = 0.7f, end_size = 2.6f;
  int32_t start_size_spread = 20, end_size_spread = 50;  // percent
  float lifetime = 1.8f;
  int32_t lifetime_spread = 30;  // percent
  float damping = 0.1f;          // velocities shrink by this factor per second
  uint32_t random_z = 12345, random_w = 65435;

 private:
  uint32_t draw_random();
  float spread(float value, int32_t percent);
  void emit(const float wheel[3], float vx, float vy);
  void age(const float eye[3], const float view_vector[3], float dt);
  void write_buffer(const float view[16]);
};

// The draw order: true when particle a's depth key is below particle b's.
bool particle_compare_depth(const ParticleEmitter& emitter, uint32_t a, uint32_t b);
