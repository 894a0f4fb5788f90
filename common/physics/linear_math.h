#pragma once

#include <cmath>

// Value types of the physics engine. Every geometric value is a four-float record so that whole vector
// registers can work on it; the fourth component w is carried along by copies and arithmetic but no
// result ever depends on it. The z axis points up.

struct alignas(16) Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  // Axis 0, 1 or 2.
  float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
};

inline Vector3 operator+(const Vector3& a, const Vector3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline Vector3 operator*(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline Vector3 operator*(float s, const Vector3& a) { return a * s; }
inline Vector3 operator/(const Vector3& a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
// Componentwise product (scaling by per-axis factors), not a dot product.
inline Vector3 operator*(const Vector3& a, const Vector3& b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
inline Vector3& operator+=(Vector3& a, const Vector3& b) { return a = a + b; }
inline Vector3& operator-=(Vector3& a, const Vector3& b) { return a = a - b; }
inline Vector3& operator*=(Vector3& a, float s) { return a = a * s; }

// x, y and z only; summed in that order.
inline float phys_dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 phys_cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline float phys_length2(const Vector3& a) { return phys_dot(a, a); }
inline float phys_length(const Vector3& a) { return std::sqrt(phys_length2(a)); }
// a / |a|; a zero vector gives non-finite components, so callers never pass one.
inline Vector3 phys_normalized(const Vector3& a) { return a / phys_length(a); }
inline Vector3 phys_min(const Vector3& a, const Vector3& b) {
  return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
}
inline Vector3 phys_max(const Vector3& a, const Vector3& b) {
  return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
}
inline Vector3 phys_abs(const Vector3& a) {
  return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)};
}

// Three rows. M·v is (row0·v, row1·v, row2·v).
struct Matrix3x3 {
  Vector3 rows[3];
};

inline Matrix3x3 phys_identity_basis() {
  return {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}
inline Vector3 operator*(const Matrix3x3& m, const Vector3& v) {
  return {phys_dot(m.rows[0], v), phys_dot(m.rows[1], v), phys_dot(m.rows[2], v), 0.0f};
}
// Mᵀ·v (also written v·M): takes a world direction into the local axes of a rotation M.
inline Vector3 phys_transpose_times(const Matrix3x3& m, const Vector3& v) {
  return m.rows[0] * v.x + m.rows[1] * v.y + m.rows[2] * v.z;
}
Matrix3x3 phys_transpose(const Matrix3x3& m);
Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b);

// Maps a local point p to basis·p + origin. Bases are pure rotations, so the inverse is the transpose.
struct Transform {
  Matrix3x3 basis = phys_identity_basis();
  Vector3 origin;
};

inline Transform phys_identity_transform() { return Transform{}; }
inline Vector3 phys_transform_point(const Transform& t, const Vector3& p) { return t.basis * p + t.origin; }
inline Vector3 phys_transform_direction(const Transform& t, const Vector3& d) { return t.basis * d; }
// The local point that t maps to the world point q: basisᵀ·(q − origin).
inline Vector3 phys_inverse_transform_point(const Transform& t, const Vector3& q) {
  return phys_transpose_times(t.basis, q - t.origin);
}
// a ∘ b: first b, then a.
Transform operator*(const Transform& a, const Transform& b);
Transform phys_inverse(const Transform& t);

struct alignas(16) Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

// The Hamilton product: rotating by a ⊗ b rotates by b first.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
inline float phys_length2(const Quaternion& q) { return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w; }
Quaternion phys_normalized(const Quaternion& q);
// The rotation by angle (radians) about the axis, which is normalised first.
Quaternion phys_quaternion_from_axis_angle(const Vector3& axis, float angle);
// The rotation basis of q, with s = 2 / |q|² so that q need not be of unit length.
Matrix3x3 phys_quaternion_to_basis(const Quaternion& q);
// q · v · q⁻¹ for a unit q.
Vector3 phys_quaternion_rotate(const Quaternion& q, const Vector3& v);

struct Aabb {
  Vector3 min;
  Vector3 max;
};
