#pragma once

#include <cstdint>

#include "tools/mlzpack/mesh_source.h"

// Builds a model from simple solids. Every solid takes its texture from one quarter of the model's
// picture (a slot, 0 to 3: left top, right top, left bottom, right bottom), so one 128 x 128 picture
// holds four materials. Solids are placed through the current frame (rotation about z and x, then an
// offset), which set_frame changes.

struct Vec3f {
  float x, y, z;
};

class ShapeBuilder {
 public:
  explicit ShapeBuilder(MeshKind kind = 0);

  // The frame later solids are placed in: turned by yaw about z, then tilted by roll about the
  // (turned) y axis, then moved by offset. Angles in radians.
  void set_frame(Vec3f offset, float yaw = 0.0f, float roll = 0.0f);

  void box(Vec3f min, Vec3f max, int slot);
  // A frustum of a cone along z from base (centre of its bottom) with the two radii; a top radius of
  // 0 makes a cone. Caps closed where the radius is not 0.
  void cylinder(Vec3f base, float radius_bottom, float radius_top, float height, int sides, int slot);
  // An ellipsoid with its surface moved in and out by up to bumps of its radii (0 for a smooth one).
  void ellipsoid(Vec3f centre, Vec3f radii, float bumps, uint32_t seed, int slot);
  // A gable roof over the rectangle [x0, x1] x [y0, y1] at height z, ridge along x at z + rise.
  void gable_roof(float x0, float y0, float x1, float y1, float z, float rise, int slot);
  // A flat rectangle with both faces, spanned by corner, corner + edge_u and corner + edge_v.
  void panel(Vec3f corner, Vec3f edge_u, Vec3f edge_v, int slot);

  // The triangles as a source for the model writer; collision and shadow data as asked.
  MeshSource source(bool collision, bool shadow) const;

 private:
  void triangle_fan_cap(Vec3f centre, float radius, float z, int sides, bool up, int slot);
  uint16_t vertex(Vec3f position, Vec3f normal, float u, float v, int slot);
  void triangle(uint16_t a, uint16_t b, uint16_t c);
  void quad(Vec3f a, Vec3f b, Vec3f c, Vec3f d, Vec3f normal, int slot);

  MeshSource source_;
  Vec3f offset_{0, 0, 0};
  float rotation_[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows
};
