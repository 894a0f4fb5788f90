#include "common/model/mat4.h"

Mat4 mat4_identity() { return Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

Mat4 mat4_multiply(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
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
