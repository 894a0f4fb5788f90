/*
 * Holds the garage's numeric helpers: the projection, the camera target height, prop placement,
 * flare brightness and the wheel reference height. Matrices are 16 floats in column-major order,
 * with the translation in elements 12 to 14.
 */
#include <cmath>
#include <cstring>

#include "common/garage/garage_scene.h"
#include "common/mesh/mesh.h"
#include "common/model/mat4.h"
#include "common/utils/device.h"

namespace {

// The props table's heights are measured from the lifter's top; the floor lies this far below.
constexpr float kFloorDrop = 0.1421f;

Mat4 rotation_about(int axis, float angle) {
  Mat4 m = mat4_identity();
  const float c = std::cos(angle), s = std::sin(angle);
  // a and b are the two axes that turn: for axis 2 they are 0 and 1, so a positive angle takes x
  // towards y.
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  m.m[4 * a + a] = c;
  m.m[4 * a + b] = s;
  m.m[4 * b + a] = -s;
  m.m[4 * b + b] = c;
  return m;
}

}  // namespace

void garage_projection(float width, float height, float out[16]) {
  std::memset(out, 0, 16 * sizeof(float));
  // Vertical field of view 52.5 degrees, near 0.2, far 20.
  out[0] = 2.0277994f * height / width;
  out[5] = 2.0277994f;
  out[10] = -1.020202f;
  out[11] = -1.0f;
  out[14] = -0.4040404f;
}

float garage_target_height() { return isPhoneEarly || isPhoneMid || isPhoneLate ? 0.45f : 0.4f; }

void garage_prop_matrix(const GaragePropRow& row, float out[16]) {
  Mat4 m = mat4_identity();
  m.m[12] = row.x;
  m.m[13] = row.y;
  m.m[14] = row.z - kFloorDrop;
  m = mat4_multiply(m, rotation_about(0, row.rotation_x));
  m = mat4_multiply(m, rotation_about(1, row.rotation_y));
  m = mat4_multiply(m, rotation_about(2, row.rotation_z));
  std::memcpy(out, m.m, sizeof m.m);
}

float garage_flare_intensity(float camera_azimuth, const float point[3]) {
  float d = camera_azimuth - std::atan2(point[1], point[0]);
  // Wraps the difference into -180 to 180 degrees, so 350 becomes -10 and gives no flare.
  d = std::atan2(std::sin(d), std::cos(d));
  const float a = d * 57.29578f;
  if (a <= 30.0f || a >= 150.0f) return 0.0f;
  // Rises by 1/26 per degree, from 0 at 30 degrees through 0.5 at 43 to 1 at 56. The last line
  // mirrors it, falling from 1 at 124 to 0 at 150.
  if (a < 56.0f) return 2.2036838f * d - 1.1538463f;
  if (a <= 124.0f) return 1.0f;
  return -2.2036838f * d + 5.7692308f;
}

float garage_wheel_reference_height(const Mesh& wheel) { return wheel.z_max; }
