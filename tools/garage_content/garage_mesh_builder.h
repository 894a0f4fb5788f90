#pragma once

#include "tools/mlzpack/mesh_source.h"

// Flat-shaded models built from boxes, cylinders and quads, each face mapping a rectangle of the
// picture (u and v from 0 to 1, v = 0 the picture's top row). Positions in metres, z up.

struct UvRect {
  float u0, v0, u1, v1;
};
constexpr UvRect kWholePicture = {0, 0, 1, 1};

struct P3 {
  float x, y, z;
};

class GarageMeshBuilder {
 public:
  explicit GarageMeshBuilder(MeshKind kind = 0) { source_.kind = kind; }

  // A quad a, b, c, d (counter-clockwise seen from its front), mapped with a at (u0, v1), b at
  // (u1, v1), c at (u1, v0), d at (u0, v0).
  void quad(P3 a, P3 b, P3 c, P3 d, UvRect uv);
  void triangle(P3 a, P3 b, P3 c, const float uv[3][2]);
  // An axis-aligned closed box (its bottom left out when open_bottom).
  void box(P3 low, P3 high, UvRect uv, bool open_bottom = false);
  // A box with its sides and top each mapping their own rectangle: sides, top.
  void box2(P3 low, P3 high, UvRect sides, UvRect top);
  // A closed cylinder about the z axis through (x, y) from z0 to z1; the mantle maps `side` once
  // around, the caps `cap` as a disc inscribed in it.
  void cylinder(float x, float y, float z0, float z1, float radius, int segments, UvRect side, UvRect cap);
  // A ring (tube of square section) about the vertical through (x, y): inner and outer radius,
  // from z0 to z1.
  void ring(float x, float y, float z0, float z1, float inner, float outer, int segments, UvRect uv);
  // A cylinder along the x axis through (y, z) from x0 to x1.
  void cylinder_x(float y, float z, float x0, float x1, float radius, int segments, UvRect side, UvRect cap);

  // Everything added since the mark turned about z by angle and moved by (dx, dy, dz).
  int mark() const { return static_cast<int>(source_.vertices.size()); }
  void transform_since(int mark, float angle, P3 offset);

  const MeshSource& source() const { return source_; }

 private:
  void vertex(P3 p, P3 n, float u, float v);

  MeshSource source_;
};
