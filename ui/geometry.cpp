/*
 * Implements the transform and rectangle arithmetic of the view tree as pure functions on values.
 * Decomposing and composing share one convention, so the parts of an invertible transform rebuild
 * it up to rounding.
 */
#include "ui/geometry.h"

#include <algorithm>

AffineTransform AffineTransform::rotation(float radians) {
  float c = std::cos(radians);
  float s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

// Order matters: scale by 2 then move by 10 takes x = 1 to 12, the reverse order to 22.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
          c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
  float det = a * d - b * c;
  if (det == 0) return {};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The translation is undone through the inverted linear part: scale 2 with tx 10 gives scale 0.5
  // with tx -5, taking 12 back to 1.
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

AffineParts affine_decompose(const AffineTransform& t) {
  AffineParts parts{t.tx, t.ty, 0, 0, 0, 0};
  parts.sx = std::hypot(t.a, t.b);
  // With no first column there is no angle to read, so only the second column's length is kept.
  if (parts.sx == 0) {
    parts.sy = std::hypot(t.c, t.d);
    return parts;
  }
  parts.rotation = std::atan2(t.b, t.a);
  // Unit first column; the second column splits into a skew along it and a scale across it.
  float ux = t.a / parts.sx, uy = t.b / parts.sx;
  float along = t.c * ux + t.d * uy;
  float across = -t.c * uy + t.d * ux;
  // Signed, so a mirror survives: scale(-1, 1) becomes half a turn with sy -1.
  parts.sy = across;
  parts.skew = across != 0 ? along / across : 0;
  return parts;
}

AffineTransform affine_compose(const AffineParts& p) {
  float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
  // Columns: sx * u, and sy * (skew * u + v) with u = (cos, sin), v = (-sin, cos).
  return {p.sx * cs, p.sx * sn, p.sy * (p.skew * cs - sn), p.sy * (p.skew * sn + cs), p.tx, p.ty};
}

Rect rect_apply_transform(const Rect& r, const AffineTransform& t) {
  Point corners[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                      t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
  // Seeded from a corner, not zero, which would pull the origin into the box.
  float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const Point& p : corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return rect_make(x0, y0, x1 - x0, y1 - y0);
}

Rect rect_union(const Rect& a, const Rect& b) {
  if (a.size.width <= 0 || a.size.height <= 0) return b;
  if (b.size.width <= 0 || b.size.height <= 0) return a;
  const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return rect_make(x0, y0, x1 - x0, y1 - y0);
}
