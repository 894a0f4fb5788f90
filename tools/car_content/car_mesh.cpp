/*
 * Builds triangle meshes from simple solids and gives each vertex a flat normal and a place in the
 * car's paint picture. The solids (box, tilted_box, bar) are split into quads and those into
 * triangles, so triangle() is the one place that appends to source_. Callers give a rough outward
 * direction instead of minding the winding. Texture coordinates are worked out from projection_
 * and rim_radius_ as a triangle is added, so both must hold their values by then. source() hands
 * out the result.
 */
#include "tools/car_content/car_mesh.h"

#include <algorithm>
#include <cmath>

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 normalized(V3 a) {
  const float length = std::sqrt(dot(a, a));
  // A zero vector has no direction; up stands in for it, which avoids dividing by zero.
  return length > 0 ? a * (1.0f / length) : V3{0, 0, 1};
}
V3 lerp(V3 a, V3 b, float t) { return a + (b - a) * t; }

CarMesh::CarMesh(MeshKind kind, PaintProjection projection) : projection_(projection) { source_.kind = kind; }

// Projects p flat onto the region's side of the paint box, then scales it into that region's
// rectangle. With y_min -2 and y_max 2, a point at y = 1 has along 0.75: s is 0.75 on the right
// side but 0.25 on the left, as the nose points the other way there.
void CarMesh::uv(V3 p, PaintRegion region, uint16_t out[2]) const {
  const PaintProjection& b = projection_;
  auto span = [](float value, float low, float high) {
    // Points outside the box stick to its edge; a box with no extent gives the middle.
    return high > low ? std::clamp((value - low) / (high - low), 0.0f, 1.0f) : 0.5f;
  };
  const float along = span(p.y, b.y_min, b.y_max);              // 0 at the tail, 1 at the nose
  const float up = span(p.z, b.z_min, b.z_max);                 // 0 at the bottom
  const float across = span(p.x, -b.half_width, b.half_width);  // 0 at the left
  float s = 0.5f, t = 0.5f;
  switch (region) {
    case PaintRegion::RightSide:
      s = along;
      t = 1 - up;
      break;
    case PaintRegion::LeftSide:
      s = 1 - along;
      t = 1 - up;
      break;
    case PaintRegion::Top:
      s = across;
      t = 1 - along;
      break;
    case PaintRegion::Front:
      s = 1 - across;
      t = 1 - up;
      break;
    case PaintRegion::Rear:
    case PaintRegion::Glass:
      s = across;
      t = 1 - up;
      break;
    case PaintRegion::Rim:
      s = std::clamp(0.5f + 0.5f * p.y / rim_radius_, 0.0f, 1.0f);
      t = std::clamp(0.5f - 0.5f * p.z / rim_radius_, 0.0f, 1.0f);
      break;
    case PaintRegion::Trim:
    case PaintRegion::Tyre:
    // These keep s = t = 0.5, so the whole surface takes its colour from one point in the middle
    // of the rectangle.
    case PaintRegion::Under:
      break;
  }
  const PaintRect r = paint_rect(region);
  // The margin is taken off both ends, so s = 0 and s = 1 land kPaintMargin inside the rectangle
  // and stay clear of the neighbouring regions.
  const float x = static_cast<float>(r.x) + kPaintMargin + s * (static_cast<float>(r.w) - 2 * kPaintMargin);
  const float y = static_cast<float>(r.y) + kPaintMargin + t * (static_cast<float>(r.h) - 2 * kPaintMargin);
  out[0] = mesh_source_uv(x / kPaintSize);
  out[1] = mesh_source_uv(y / kPaintSize);
}

// outward needs neither unit length nor exactness, only to lie on the visible side of the face.
void CarMesh::triangle(V3 a, V3 b, V3 c, V3 outward, PaintRegion region) {
  V3 n = cross(b - a, c - a);
  if (dot(n, n) < 1e-12f) return;  // degenerate: nothing to draw
  if (dot(n, outward) < 0) {
    // Swapping two corners reverses the winding, so the normal must be negated with it to keep
    // agreeing.
    std::swap(b, c);
    n = n * -1.0f;
  }
  n = normalized(n);
  // Corners aren't shared between triangles, which keeps the edges hard. Indices are 16-bit, so a
  // mesh can hold at most 65536 vertices.
  for (V3 p : {a, b, c}) {
    MeshVertex v{};
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    uv(p, region, v.uv);
    source_.indices.push_back(static_cast<uint16_t>(source_.vertices.size()));
    source_.vertices.push_back(v);
  }
}

// The corners must run around the edge, as the split is along a-c. If two neighbours coincide, one
// half is dropped as degenerate and a single triangle remains.
void CarMesh::quad(V3 a, V3 b, V3 c, V3 d, V3 outward, PaintRegion region) {
  triangle(a, b, c, outward, region);
  triangle(a, c, d, outward, region);
}

// lo must not exceed hi on any axis: the outward directions are fixed, so swapped bounds would
// turn faces inward.
void CarMesh::box(V3 lo, V3 hi, PaintRegion region) {
  const V3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                   {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  quad(c[0], c[1], c[2], c[3], {0, 0, -1}, region);
  quad(c[4], c[5], c[6], c[7], {0, 0, 1}, region);
  quad(c[0], c[1], c[5], c[4], {0, -1, 0}, region);
  quad(c[3], c[2], c[6], c[7], {0, 1, 0}, region);
  quad(c[0], c[3], c[7], c[4], {-1, 0, 0}, region);
  quad(c[1], c[2], c[6], c[5], {1, 0, 0}, region);
}

// Turns the box about the x axis through its centre; a positive pitch raises the +y end.
void CarMesh::tilted_box(V3 centre, V3 half, float pitch, PaintRegion region) {
  const float c = std::cos(pitch), s = std::sin(pitch);
  auto place = [&](float x, float y, float z) { return centre + V3{x, y * c - z * s, y * s + z * c}; };
  V3 corner[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index pick the +x, +y and +z side, so corner 5 is +x, -y, +z.
    corner[i] = place((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
  }
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    const V3 middle = (corner[f[0]] + corner[f[1]] + corner[f[2]] + corner[f[3]]) * 0.25f;
    quad(corner[f[0]], corner[f[1]], corner[f[2]], corner[f[3]], middle - centre, region);
  }
}

void CarMesh::bar(V3 a, V3 b, float half, PaintRegion region) {
  const V3 along = normalized(b - a);
  // A nearly upright bar is crossed with x instead, because its cross product with z would shrink
  // towards zero and give no usable side.
  const V3 side =
      normalized(std::fabs(along.z) > 0.9f ? cross(along, V3{1, 0, 0}) : cross(along, V3{0, 0, 1}));
  const V3 up = cross(side, along);
  // In order around the square section, 2 * half wide, so the sum of two neighbours points out of
  // the face between them.
  const V3 offsets[4] = {(side + up) * half, (up - side) * half, (side + up) * -half, (side - up) * half};
  for (int i = 0; i < 4; ++i) {
    const V3 o0 = offsets[i], o1 = offsets[(i + 1) % 4];
    quad(a + o0, a + o1, b + o1, b + o0, o0 + o1, region);
  }
  quad(a + offsets[0], a + offsets[1], a + offsets[2], a + offsets[3], along * -1.0f, region);
  quad(b + offsets[0], b + offsets[1], b + offsets[2], b + offsets[3], along, region);
}

// Returns a copy, so the mesh can be extended further or handed out again with other flags.
MeshSource CarMesh::source(bool collision, bool shadow) const {
  MeshSource result = source_;
  result.collision = collision;
  result.shadow = shadow;
  return result;
}
