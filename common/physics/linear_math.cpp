/*
 * Supplies the matrix, transform and quaternion operations too long to inline. Transform
 * composition and inversion build on the matrix product and transpose, and each function returns a
 * new value, leaving its arguments untouched.
 */
#include "common/physics/linear_math.h"

Matrix3x3 phys_transpose(const Matrix3x3& m) {
  const Vector3* r = m.rows;
  return {{{r[0].x, r[1].x, r[2].x}, {r[0].y, r[1].y, r[2].y}, {r[0].z, r[1].z, r[2].z}}};
}

Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b) {
  Matrix3x3 bt = phys_transpose(b);
  Matrix3x3 out;
  // Row i of the product holds the dot products of a's row i with b's columns, which are the rows
  // of bt.
  for (int i = 0; i < 3; ++i) out.rows[i] = bt * a.rows[i];
  return out;
}

Transform operator*(const Transform& a, const Transform& b) {
  return {a.basis * b.basis, phys_transform_point(a, b.origin)};
}

Transform phys_inverse(const Transform& t) {
  Matrix3x3 inverse_basis = phys_transpose(t.basis);
  // Solving q = B·p + o for p gives Bᵀ·q − Bᵀ·o, hence the negated, rotated origin.
  return {inverse_basis, -(inverse_basis * t.origin)};
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion phys_normalized(const Quaternion& q) {
  float length = std::sqrt(phys_length2(q));
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion phys_quaternion_from_axis_angle(const Vector3& axis, float angle) {
  Vector3 u = phys_normalized(axis);
  float s = std::sin(angle * 0.5f);
  return {u.x * s, u.y * s, u.z * s, std::cos(angle * 0.5f)};
}

Matrix3x3 phys_quaternion_to_basis(const Quaternion& q) {
  // For q = (0, 0, 1, 1), s is 1 and the rows become (0, −1, 0), (1, 0, 0), (0, 0, 1): a quarter
  // turn about z.
  float s = 2.0f / phys_length2(q);
  float xs = q.x * s, ys = q.y * s, zs = q.z * s;
  float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
  float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
  float yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
  return {{{1.0f - (yy + zz), xy - wz, xz + wy},
           {xy + wz, 1.0f - (xx + zz), yz - wx},
           {xz - wy, yz + wx, 1.0f - (xx + yy)}}};
}

Vector3 phys_quaternion_rotate(const Quaternion& q, const Vector3& v) {
  // The conjugate stands in for the inverse, so a q of length 2 would scale the result by 4.
  Quaternion p = q * Quaternion{v.x, v.y, v.z, 0.0f} * Quaternion{-q.x, -q.y, -q.z, q.w};
  return {p.x, p.y, p.z, 0.0f};
}
