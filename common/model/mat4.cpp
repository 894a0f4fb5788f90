/*
 * Builds, multiplies and inverts column-major 4x4 transforms, and makes a view matrix from an eye
 * and a target. The functions keep no state, and products and inverses are formed in a new matrix,
 * so a result may be assigned back to one of its operands.
 */
#include "common/model/mat4.h"

#include <cmath>

Mat4 mat4_identity() { return Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

Mat4 mat4_multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      // Column col of the result is a applied to column col of b. For col 3 this carries b's
      // translation through a and adds a's own.
      r.m[4 * col + row] = a.m[row] * b.m[4 * col] + a.m[4 + row] * b.m[4 * col + 1] +
                           a.m[8 + row] * b.m[4 * col + 2] + a.m[12 + row] * b.m[4 * col + 3];
    }
  }
  return r;
}

Mat4 mat4_invert(const Mat4& mat) {
  const float* m = mat.m;
  // Cofactors from 2x2 sub-determinants. Indexing the array as a[i][j] = m[4i + j] reads the transpose;
  // writing the result back the same way transposes the inverse again, so the layout cancels out.
  float s0 = m[0] * m[5] - m[4] * m[1];
  float s1 = m[0] * m[6] - m[4] * m[2];
  float s2 = m[0] * m[7] - m[4] * m[3];
  float s3 = m[1] * m[6] - m[5] * m[2];
  float s4 = m[1] * m[7] - m[5] * m[3];
  float s5 = m[2] * m[7] - m[6] * m[3];
  float c5 = m[10] * m[15] - m[14] * m[11];
  float c4 = m[9] * m[15] - m[13] * m[11];
  float c3 = m[9] * m[14] - m[13] * m[10];
  float c2 = m[8] * m[15] - m[12] * m[11];
  float c1 = m[8] * m[14] - m[12] * m[10];
  float c0 = m[8] * m[13] - m[12] * m[9];

  float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Only an exact zero is caught, which keeps the division below defined; a nearly singular matrix
  // still yields very large elements.
  if (det == 0) return mat4_identity();
  float inv = 1 / det;

  Mat4 r;
  r.m[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3) * inv;
  r.m[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3) * inv;
  r.m[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3) * inv;
  r.m[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3) * inv;
  r.m[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1) * inv;
  r.m[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1) * inv;
  r.m[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1) * inv;
  r.m[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1) * inv;
  r.m[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0) * inv;
  r.m[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0) * inv;
  r.m[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0) * inv;
  r.m[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0) * inv;
  r.m[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0) * inv;
  r.m[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0) * inv;
  r.m[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0) * inv;
  r.m[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0) * inv;
  return r;
}

void mat4_look_at(const float eye[3], const float target[3], float view[16]) {
  // Points backward, from target to eye, and is divided by its length, so the two points must
  // differ.
  float b[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
  const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  for (float& v : b) v /= lb;
  const float lr = std::sqrt(b[0] * b[0] + b[1] * b[1]);
  // The cross product of the z axis and b. Its length is b's horizontal part, which is zero when
  // looking straight up or down.
  const float r[3] = {-b[1] / lr, b[0] / lr, 0};
  const float u[3] = {b[1] * r[2] - b[2] * r[1], b[2] * r[0] - b[0] * r[2], b[0] * r[1] - b[1] * r[0]};
  const float* rows[3] = {r, u, b};
  for (int i = 0; i < 3; ++i) {
    view[i] = rows[i][0];
    view[4 + i] = rows[i][1];
    view[8 + i] = rows[i][2];
    // Moves the eye to the origin. With the eye at (0, -10, 0) and the target at the origin, b is
    // (0, -1, 0) and the translation is (0, 0, -10), so the target lies 10 in front along negative
    // z.
    view[12 + i] = -(rows[i][0] * eye[0] + rows[i][1] * eye[1] + rows[i][2] * eye[2]);
  }
  view[3] = view[7] = view[11] = 0;
  view[15] = 1;
}
