#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/particles/particle_emitter.h"
#include "common/resources/daytime.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"

namespace {

constexpr float kStep = 1.0f / 60;

// A camera looking down the z axis at four wheels of a car at rest or moving.
struct Scene {
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float eye[3] = {0, 0, -10};
  float view_vector[3] = {0, 0, 1};
  float wheels[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
  float motion[2] = {0, 0};

  void update(ParticleEmitter& emitter, float dt = kStep) {
    emitter.update(view, eye, view_vector, wheels[0], wheels[1], wheels[2], wheels[3], dt, motion);
  }
};

// The vertices of the buffer the last update wrote, read back from GL.
std::vector<ParticleVertex> written_vertices(const ParticleEmitter& emitter) {
  std::vector<ParticleVertex> vertices(emitter.vertex_count);
  gfx_bind_array_buffer(emitter.vertex_buffers[emitter.current]);
  const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(ParticleVertex));
  const void* mapped = gl.MapBufferRange(GL_ARRAY_BUFFER, 0, bytes, GL_MAP_READ_BIT);
  if (mapped) std::memcpy(vertices.data(), mapped, static_cast<size_t>(bytes));
  gl.UnmapBuffer(GL_ARRAY_BUFFER);
  return vertices;
}

}  // namespace

TEST(ParticleEmitter, EmitsAtItsRateFromTheWheelsInTurn) {
  test_gfx_prepare();
  ParticleEmitter emitter;
  Scene scene;
  // 200 per second at 1/60 s: 3, then 3 with two thirds carried, then 4.
  for (uint32_t expected : {3u, 6u, 10u}) {
    scene.update(emitter);
    EXPECT_EQ(emitter.particles.size, expected);
  }
  for (uint32_t i = 0; i < emitter.particles.size; ++i) {
    const Particle& particle = emitter.particles[i];
    for (int k = 0; k < 3; ++k) {
      // Jittered within 0.6 around wheel i mod 4; a car at rest gives its dust no speed.
      EXPECT_NEAR(particle.position[k], scene.wheels[i % 4][k], 0.6f) << i;
      EXPECT_EQ(particle.velocity[k], 0.0f) << i;
    }
    EXPECT_GE(particle.life, 1.8f * 0.7f - 3 * kStep);
    EXPECT_LT(particle.life, 1.8f * 1.3f);
  }

  // Emission stops at 256 particles.
  emitter.emit_rate = 60000;
  scene.update(emitter);
  EXPECT_EQ(emitter.particles.size, PARTICLE_MAX);

  // Two emitters made the same way throw up the same dust.
  ParticleEmitter first, second;
  scene.motion[0] = 0.3f;
  scene.motion[1] = -0.2f;
  for (int frame = 0; frame < 5; ++frame) {
    scene.update(first);
    scene.update(second);
  }
  ASSERT_EQ(first.particles.size, second.particles.size);
  EXPECT_EQ(std::memcmp(first.particles.data, second.particles.data, first.particles.size * sizeof(Particle)),
            0);
  EXPECT_NE(first.particles[0].velocity[0], 0.0f);
}

TEST(ParticleEmitter, ParticlesFadeAndDieWithinTheirLifetime) {
  test_gfx_prepare();
  const struct {
    float age;
    float opacity;
  } curve[] = {{0, 0}, {0.06f, 0.144f}, {0.12f, 0.288f}, {0.5f, 0.525f}, {0.75f, 0.2625f}, {1, 0}, {1.5f, 0}};
  ParticleEmitter emitter;
  for (const auto& point : curve) EXPECT_NEAR(emitter.opacity(point.age), point.opacity, 1e-5) << point.age;

  Scene scene;
  scene.update(emitter);
  emitter.emit_rate = 0;
  uint32_t alive = emitter.particles.size;
  float time = kStep;
  while (emitter.particles.size > 0) {
    scene.update(emitter);
    time += kStep;
    EXPECT_LE(emitter.particles.size, alive);
    alive = emitter.particles.size;
    ASSERT_LT(time, 1.8f * 1.3f + kStep) << "a particle outlived the longest lifetime";
  }
  EXPECT_GT(time, 1.8f * 0.7f);

  // With nothing left an update writes nothing and the draw draws nothing.
  gl_recorder_start();
  scene.update(emitter);
  emitter.draw();
  gl_recorder_stop();
  EXPECT_EQ(emitter.vertex_count, 0u);
  EXPECT_EQ(gl_recorder_count(GlCall::MapBufferRange), 0u);
  EXPECT_EQ(gl_recorder_count(GlCall::DrawElements), 0u);
}

TEST(ParticleEmitter, StreamsThroughThreeFencedBuffers) {
  test_gfx_prepare();
  ParticleEmitter emitter;
  emitter.color[0] = 1;
  emitter.color[1] = 0.5f;
  emitter.color[2] = 0;
  Scene scene;
  std::vector<int32_t> buffers;
  for (int frame = 0; frame < 4; ++frame) {
    scene.update(emitter);
    // The writer waited for and deleted the fence of the buffer it rewrote.
    EXPECT_EQ(emitter.fences[emitter.current], nullptr);
    buffers.push_back(emitter.current);
    gl_recorder_start();
    emitter.draw();
    gl_recorder_stop();
    EXPECT_EQ(gl_recorder_count(GlCall::DrawElements), 1u);
    EXPECT_NE(emitter.fences[emitter.current], nullptr);
  }
  EXPECT_EQ(buffers, (std::vector<int32_t>{1, 2, 0, 1}));
  for (GLsync fence : emitter.fences) EXPECT_NE(fence, nullptr);

  // The quads of the last update, nearest particle first, in the particles' colour.
  std::vector<ParticleVertex> vertices = written_vertices(emitter);
  ASSERT_EQ(vertices.size(), 4 * emitter.particles.size);
  for (uint32_t i = 0; i < emitter.particles.size; ++i) {
    const Particle& particle = emitter.particles[emitter.draw_order[i]];
    if (i > 0) {
      EXPECT_LE(emitter.particles[emitter.draw_order[i - 1]].sort_key, particle.sort_key);
    }
    const float t = 1 - particle.life * particle.inverse_lifetime;
    const float size = particle.start_size + t * (particle.end_size - particle.start_size);
    float centre[3] = {};
    for (int k = 0; k < 4; ++k) {
      const ParticleVertex& vertex = vertices[4 * i + k];
      EXPECT_EQ(vertex.color[0], 255);
      EXPECT_EQ(vertex.color[1], 127);
      EXPECT_EQ(vertex.color[2], 0);
      EXPECT_EQ(vertex.color[3], static_cast<uint8_t>(emitter.opacity(t) * 255));
      for (int a = 0; a < 3; ++a) centre[a] += vertex.position[a] / 4;
      // Each corner lies size x sqrt(2) from the centre, in the camera's plane.
      const float dx = vertex.position[0] - particle.position[0],
                  dy = vertex.position[1] - particle.position[1];
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), size * std::sqrt(2.0f), 1e-4);
      EXPECT_FLOAT_EQ(vertex.position[2], particle.position[2]);
    }
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(centre[a], particle.position[a], 1e-4);
    EXPECT_EQ(vertices[4 * i].tex[0], 0);
    EXPECT_EQ(vertices[4 * i + 2].tex[1], 255);
  }
}

// Rain and fog draw the dust with the fogged program, chosen when the emitter is made.
TEST(ParticleEmitter, DrawsWithTheFogProgramOutsideClearWeather) {
  test_gfx_prepare();
  const int32_t weather = current_weather;
  for (int32_t w : {1, 2, 3}) {
    current_weather = w;
    ParticleEmitter emitter;
    Scene scene;
    scene.update(emitter);
    emitter.draw();
    EXPECT_EQ(gfx_state.current_program, &shader_programs[w == 1 ? SHADER_PARTICLE : SHADER_PARTICLE_FOG])
        << w;
    EXPECT_EQ(gfx_state.render_state, RenderState{BLEND_ALPHA | DEPTH_LESS});
  }
  current_weather = weather;
}
