#pragma once

#include <cmath>

// Screen geometry of the view tree, in points: x grows to the right, y downwards.

struct Point {
  float x = 0;
  float y = 0;
};

struct Size {
  float width = 0;
  float height = 0;
};

struct Rect {
  Point origin;
  Size size;

  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  float midX() const { return origin.x + size.width * 0.5f; }
  float midY() const { return origin.y + size.height * 0.5f; }
  // Edges included on the top and left, excluded on the bottom and right.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, float s) { return {a.x * s, a.y * s}; }
inline bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }
inline bool operator==(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }

inline Rect rect_make(float x, float y, float width, float height) { return {{x, y}, {width, height}}; }
// The smallest rectangle holding both; one without area adds nothing.
Rect rect_union(const Rect& a, const Rect& b);
inline float point_distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A 2-D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(float radians);
  static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // Applies only the linear part (no translation).
  Point applyToVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // This transform followed by `then`.
  AffineTransform concat(const AffineTransform& then) const;
  // The inverse; the identity for a transform that cannot be inverted.
  AffineTransform inverted() const;
};

inline bool operator==(const AffineTransform& l, const AffineTransform& r) {
  return l.a == r.a && l.b == r.b && l.c == r.c && l.d == r.d && l.tx == r.tx && l.ty == r.ty;
}

// A transform split into translation, rotation, scale and skew, so that it can be blended the way
// a viewer expects (a turn stays a turn instead of shrinking mid-way).
struct AffineParts {
  float tx, ty, rotation, sx, sy, skew;
};
AffineParts affine_decompose(const AffineTransform& t);
AffineTransform affine_compose(const AffineParts& parts);

// The rectangle's bounding box after the transform.
Rect rect_apply_transform(const Rect& r, const AffineTransform& t);
