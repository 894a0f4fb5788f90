#pragma once

// A 4x4 float transform in column-major order: element (row r, column c) is m[4c + r], the layout
// of the shader uniforms; column 3 holds the translation. Passed and returned by value.
struct Mat4 {
  float m[16];
};

Mat4 mat4_identity();

// The product a x b: b is applied first to a column vector.
Mat4 mat4_multiply(const Mat4& a, const Mat4& b);

// The inverse of m by cofactors. A singular matrix (determinant exactly 0) has none: the identity
// is returned instead.
Mat4 mat4_invert(const Mat4& m);

// The view matrix from eye toward target with the world's z axis up and no roll: rows right, up and
// backward, then the translation. The eye must not stand straight above or below the target.
void mat4_look_at(const float eye[3], const float target[3], float view[16]);
