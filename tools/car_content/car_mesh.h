#pragma once

#include "tools/car_content/paint_atlas.h"
#include "tools/mlzpack/mesh_source.h"

// Flat-shaded car meshes: every face has its own vertices and the normal of its plane, turned to
// face away from the solid (the `outward` hint), and takes its texture coordinates from a region of
// the paint picture.

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
V3 cross(V3 a, V3 b);
float dot(V3 a, V3 b);
V3 normalized(V3 a);
V3 lerp(V3 a, V3 b, float t);

// How positions map into the paint regions that are painted by place: the car's box.
struct PaintProjection {
  float half_width;  // x from -half_width to half_width
  float y_min, y_max;
  float z_min, z_max;
};

class CarMesh {
 public:
  CarMesh(MeshKind kind, PaintProjection projection);

  // Texture coordinates: the position projected into the region (flanks, top, front, rear and glass),
  // the rim's disc (y, z around the axle, within rim_radius), or the region's middle (trim, tyre, under).
  void set_rim_radius(float radius) { rim_radius_ = radius; }

  void triangle(V3 a, V3 b, V3 c, V3 outward, PaintRegion region);
  void quad(V3 a, V3 b, V3 c, V3 d, V3 outward, PaintRegion region);
  // A closed box, axis-aligned.
  void box(V3 low, V3 high, PaintRegion region);
  // A box turned about x by pitch (radians) around its centre: struts and wing planes.
  void tilted_box(V3 centre, V3 half, float pitch, PaintRegion region);
  // A tube of square section from a to b: the roll cage and bars.
  void bar(V3 a, V3 b, float half, PaintRegion region);

  bool empty() const { return source_.indices.empty(); }
  MeshSource source(bool collision, bool shadow) const;

 private:
  void uv(V3 p, PaintRegion region, uint16_t out[2]) const;

  MeshSource source_;
  PaintProjection projection_;
  float rim_radius_ = 1;
};
