/*
 * Simulates a pool of dust particles and streams them as camera-facing quads. Each update emits
 * new particles from the wheels in turn, ages and moves the whole pool, sorts indices by depth
 * key, then steps to the next stream buffer and fills it. draw uses that same buffer and leaves a
 * fence in its slot, which the next update to reach the slot hands to the mapping call. Random
 * values come from seeds held in the emitter, so the order of the draws decides what each particle
 * receives.
 */
#include "common/particles/particle_emitter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "common/gfx/gfx_state.h"
#include "common/gfx/vertex_layout.h"
#include "common/resources/daytime.h"

namespace {

constexpr int kVertexBytes = sizeof(ParticleVertex);
constexpr int kBufferBytes = PARTICLE_MAX * 4 * kVertexBytes;  // 20,480

// The constructor creates the vertex arrays for this choice and draw asks for it again, so the two
// agree only while current_weather stays on the same side of 1.
ShaderProgramId particle_program() { return current_weather != 1 ? SHADER_PARTICLE_FOG : SHADER_PARTICLE; }

struct ParticleRotation {
  float x, y, z, w;
};

ParticleRotation multiply(ParticleRotation a, ParticleRotation b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// q v q^-1, with q^-1 the conjugate over the squared norm.
void rotate(const float axis[3], float angle, float v[3]) {
  // The angle goes in undivided, so a unit axis turns v by twice the angle. Another axis length
  // changes how far v turns, but dividing by the norm keeps the length of v.
  const float s = std::sin(angle);
  const ParticleRotation q{axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle)};
  const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  const ParticleRotation inverse{-q.x / norm, -q.y / norm, -q.z / norm, q.w / norm};
  const ParticleRotation r = multiply(multiply(q, {v[0], v[1], v[2], 0}), inverse);
  v[0] = r.x;
  v[1] = r.y;
  v[2] = r.z;
}

uint8_t color_byte(float channel) {
  // The cast truncates, so 0.5 gives 127. Values outside 0 to 1 end at 0 or 255 instead of
  // wrapping in the byte.
  const int value = static_cast<int>(channel * 255);
  return static_cast<uint8_t>(value > 254 ? 255 : value < 0 ? 0 : value);
}

void normalised_row(const float view[16], int row, float out[3]) {
  // The matrix is column-major, so a row's elements lie four apart. Rows 0 and 1 of the rotation
  // part are the camera's right and up axes in world space.
  const float x = view[row], y = view[4 + row], z = view[8 + row];
  const float length = std::sqrt(x * x + y * y + z * z);
  out[0] = x / length;
  out[1] = y / length;
  out[2] = z / length;
}

}  // namespace

ParticleEmitter::ParticleEmitter() {
  gfx_create_stream_buffers(vertex_buffers, vertex_arrays, kBufferBytes, particle_program(),
                            &vertex_layouts[12]);
}

ParticleEmitter::~ParticleEmitter() { gfx_delete_stream_buffers(vertex_buffers, vertex_arrays, fences); }

// Two multiply-with-carry generators step together; a draw is the low 16 bits of w.
uint32_t ParticleEmitter::draw_random() {
  // The largest result, 36969 * 65535 + 65535 = 2,422,828,950, still fits in 32 bits, so no carry
  // is lost.
  random_z = 36969 * (random_z & 0xFFFF) + (random_z >> 16);
  random_w = 18000 * (random_w & 0xFFFF) + (random_w >> 16);
  return random_w & 0xFFFF;
}

float ParticleEmitter::spread(float value, int32_t percent) {
  if (percent == 0) return value;
  const float range = value * static_cast<float>(percent) / 100;
  // The factor maps 0..65535 to 0..2, which gives value plus or minus percent. A start size of 0.7
  // with 20 percent has a range of 0.14 and falls between 0.56 and 0.84.
  return value - range + range * static_cast<float>(draw_random()) * 3.0518044e-05f;
}

float ParticleEmitter::opacity(float age_fraction) const {
  const float a = std::min(age_fraction, 1.0f);
  // Each alpha_span is the reciprocal of its segment's length, such as 1 / (0.5 - 0.12) =
  // 2.6315789, so changing a time means changing the spans beside it. At 0.31 the default curve is
  // halfway from 0.288 to 0.525, about 0.407.
  if (a < alpha_time1) return alpha0 + (alpha1 - alpha0) * alpha_span1 * a;
  if (a < alpha_time2) return alpha1 + (alpha2 - alpha1) * alpha_span2 * (a - alpha_time1);
  return alpha2 + (alpha3 - alpha2) * alpha_span3 * (a - alpha_time2);
}

void ParticleEmitter::emit(const float wheel[3], float vx, float vy) {
  const float r1 = static_cast<float>(draw_random()), r2 = static_cast<float>(draw_random());
  const float n[3] = {vx, vy, 0.0015f};
  float p[3];
  if (vx == 0) {
    p[0] = 1, p[1] = 0, p[2] = 0;
  } else if (vy == 0) {
    p[0] = 0, p[1] = 1, p[2] = 0;
  } else {
    int axis;
    float c;
    // Picks the axis along which n is smallest. c is then at most 0.0015 in size, p keeps a
    // component close to 1 on that axis, and the length divided by below cannot be zero.
    if (std::min(std::fabs(vx), std::fabs(vy)) > 0.0015f) {
      axis = 2, c = 0.0015f;
    } else if (std::fabs(vy) >= std::fabs(vx)) {
      axis = 0, c = vx;
    } else {
      axis = 1, c = vy;
    }
    for (int i = 0; i < 3; ++i) p[i] = (i == axis ? 1.0f : 0.0f) - c * n[i];
    const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (float& value : p) value /= length;
  }
  // a1 covers about ±0.0524 and a2 about ±pi. rotate doubles them, so a1 tilts the direction by up
  // to about 6 degrees about p before a2 swings it around n.
  const float a1 = r1 * 1.597921e-06f - 0.05235988f;
  const float a2 = r2 * 9.5875264e-05f - std::numbers::pi_v<float>;

  const float base_speed = 60 * std::sqrt(vx * vx + vy * vy);
  float speed = 0.8f * base_speed;
  if (speed_spread != 0) {
    const float r3 = static_cast<float>(draw_random());
    // The bracket runs from -0.008 to 0.008. With a spread of 8 the speed lies between 0.736 and
    // 0.864 of base_speed, which is 8 percent either side of the 0.8.
    speed += base_speed * (r3 * 2.4414436e-07f - 0.008f) * static_cast<float>(speed_spread);
  }

  Particle particle{};
  for (int i = 0; i < 3; ++i) particle.color[i] = color_byte(color[i]);
  for (int i = 0; i < 3; ++i)
    particle.position[i] = wheel[i] + static_cast<float>(draw_random()) * 1.8310828e-05f - 0.6f;
  particle.start_size = spread(start_size, start_size_spread);
  particle.end_size = spread(end_size, end_size_spread);
  particle.life = spread(lifetime, lifetime_spread);
  particle.inverse_lifetime = 1 / particle.life;

  float direction[3] = {n[0], n[1], n[2]};
  rotate(p, a1, direction);
  rotate(n, a2, direction);
  for (int i = 0; i < 3; ++i) particle.velocity[i] = speed * direction[i];

  const float magnitude = 0.909f + static_cast<float>(draw_random()) * 3.0823223e-06f;
  // This draw's result is unused, but it steps random_w, whose lowest bit then picks the direction
  // of spin.
  draw_random();
  particle.spin = (random_w & 1) ? -magnitude : magnitude;
  particle.angle = static_cast<float>(draw_random()) * 9.5875264e-05f;
  particles.append(particle);
}

void ParticleEmitter::age(const float eye[3], const float view_vector[3], float dt) {
  // Raising damping to dt makes the loss independent of the frame rate: 0.1 at 1/60 second gives
  // about 0.962 a frame, and 60 such frames multiply to 0.1.
  const float damp = std::pow(damping, dt);
  for (uint32_t i = 0; i < particles.size;) {
    Particle& particle = particles[i];
    particle.life -= dt;
    if (particle.life < 0) {
      // The last particle fills the gap and i stays put, so the moved one is aged in this frame
      // too. This reorders the pool, which is why draw_order is rebuilt on each update.
      particle = particles[particles.size - 1];
      particles.remove_at(particles.size - 1);
      continue;
    }
    // Distance from the eye along view_vector. The key counts it in steps of 1/65536, so 2.5
    // becomes 163840, and depths from 16384 up share the largest key.
    float depth = 0;
    for (int k = 0; k < 3; ++k) {
      particle.velocity[k] = (particle.velocity[k] + dt * acceleration[k]) * damp;
      particle.position[k] += dt * particle.velocity[k];
      depth += (particle.position[k] - eye[k]) * view_vector[k];
    }
    particle.angle += dt * particle.spin;
    // Far beyond any track, but a key must stay an integer.
    particle.sort_key =
        static_cast<int32_t>(std::min(std::fabs(depth) * 65536.0f, static_cast<float>(INT_MAX / 2)));
    ++i;
  }
}

void ParticleEmitter::write_buffer(const float view[16]) {
  float right[3], up[3];
  normalised_row(view, 0, right);
  normalised_row(view, 1, up);
  auto* vertices = static_cast<ParticleVertex*>(gfx_map_stream_buffer(
      vertex_buffers[current], &fences[current], static_cast<int>(particles.size) * 4 * kVertexBytes));
  for (uint32_t index : draw_order) {
    const Particle& particle = particles[index];
    // Zero at birth and 1 when life reaches 0; it drives both the opacity curve and the growth in
    // size.
    const float t = 1 - particle.life * particle.inverse_lifetime;
    const float alpha = std::clamp(opacity(t) * 255, 0.0f, 255.0f);
    const float size = particle.start_size + t * (particle.end_size - particle.start_size);
    // The factor sqrt 2 puts the corners at size * sqrt 2 from the centre, making size half the
    // side. At angle pi/4 the weights are (1, 1), (1, -1), (-1, -1) and (-1, 1).
    const float s = std::numbers::sqrt2_v<float> * std::sin(particle.angle);
    const float c = std::numbers::sqrt2_v<float> * std::cos(particle.angle);
    // Corner offsets as (right, up) weights, with their texture corners.
    const float corners[4][2] = {{c, s}, {s, -c}, {-c, -s}, {-s, c}};
    const uint8_t tex[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    for (int k = 0; k < 4; ++k) {
      ParticleVertex& vertex = *vertices++;
      for (int i = 0; i < 3; ++i)
        vertex.position[i] = particle.position[i] + size * (corners[k][0] * right[i] + corners[k][1] * up[i]);
      vertex.tex[0] = tex[k][0];
      vertex.tex[1] = tex[k][1];
      vertex.unused[0] = vertex.unused[1] = 0;
      vertex.color[0] = particle.color[0];
      vertex.color[1] = particle.color[1];
      vertex.color[2] = particle.color[2];
      vertex.color[3] = static_cast<uint8_t>(alpha);
    }
  }
  gfx_unmap_stream_buffer();
}

void ParticleEmitter::update(const float view[16], const float eye[3], const float view_vector[3],
                             const float wheel0[3], const float wheel1[3], const float wheel2[3],
                             const float wheel3[3], float dt, const float car_motion[2]) {
  const float* wheels[4] = {wheel0, wheel1, wheel2, wheel3};
  // The fraction carries over between frames: 200 a second at 1/60 second gives 3.33, so 3 are
  // emitted and 0.33 is kept. Particles that find the pool full are dropped, as their whole part
  // has already been subtracted.
  emit_accumulator += emit_rate * dt;
  const float whole = std::floor(emit_accumulator);
  emit_accumulator -= whole;
  for (int n = static_cast<int>(whole); n > 0 && particles.size < PARTICLE_MAX; --n) {
    const float* wheel = wheels[next_wheel];
    next_wheel = (next_wheel + 1) & 3;
    emit(wheel, car_motion[0], car_motion[1]);
  }

  age(eye, view_vector, dt);

  if (draw_order.capacity < particles.size) draw_order.reserve_exact(particles.size);
  draw_order.clear();
  for (uint32_t i = 0; i < particles.size; ++i) draw_order.append(i);
  std::sort(draw_order.begin(), draw_order.end(),
            [this](uint32_t a, uint32_t b) { return particle_compare_depth(*this, a, b); });

  current = (current + 1) % GFX_STREAM_BUFFERS;
  if (particles.size == 0) {
    vertex_count = 0;
    // Nothing is mapped for this slot and draw will return early, so the fence from the slot's
    // last use is dropped here.
    gfx_delete_sync(&fences[current]);
    return;
  }
  vertex_count = 4 * particles.size;
  write_buffer(view);
}

void ParticleEmitter::draw() {
  if (vertex_count == 0) return;
  gfx_set_render_state(BLEND_ALPHA | DEPTH_LESS);
  gfx_use_program(particle_program());
  gfx_draw_quads(vertex_arrays[current], texture, static_cast<int>(vertex_count));
  // The handle is overwritten, so each draw needs an update before it.
  fences[current] = gfx_insert_sync();
}

bool particle_compare_depth(const ParticleEmitter& emitter, uint32_t a, uint32_t b) {
  // The comparison must be strict for std::sort; particles with equal keys may land in either
  // order.
  return emitter.particles[a].sort_key < emitter.particles[b].sort_key;
}
