/*
 * Builds the projection and view matrices that place a test camera, written for OpenGL's
 * column-major layout.
 */
#include "tests/support/camera_matrices.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

}  // namespace

void test_perspective(float fov_degrees, float aspect, float near, float far, float m[16]) {
  // Half the vertical angle sets the scale: 90 degrees gives 1 / tan(45°) = 1.
  const float f = 1.0f / std::tan(fov_degrees * kDegrees / 2);
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = f / aspect;
  m[5] = f;
  // Maps depth to -1 at near and 1 at far after the divide by w. With near 1 and far 3, m[10] is
  // -2 and m[14] is -3, so z = -3 gives 3 / 3 = 1.
  m[10] = (far + near) / (near - far);
  m[11] = -1;
  m[14] = 2 * far * near / (near - far);
}

void test_look_at(const float eye[3], const float target[3], float m[16]) {
  float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  // The eye and the target must differ, and the direction must not be vertical, or a length here
  // or below is zero.
  for (float& c : f) c /= fl;
  const float up[3] = {0, 0, 1};
  float s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
  float sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  for (float& c : s) c /= sl;
  const float u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
  // The last column holds the eye projected on the axes, negated, so the eye lands on the origin.
  const float view[16] = {s[0],
                          u[0],
                          -f[0],
                          0,
                          s[1],
                          u[1],
                          -f[1],
                          0,
                          s[2],
                          u[2],
                          -f[2],
                          0,
                          -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]),
                          -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]),
                          f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2],
                          1};
  std::memcpy(m, view, sizeof view);
}
