/*
 * Collects simple solids as vertices and indices in source_, in the order the calls are made. Each
 * solid works out its corners in its own axes and passes them to vertex(), which moves them into
 * the current frame and squeezes u and v into the slot's quarter; triangle() then joins the
 * returned indices and settles the winding. A frame affects only what is added after it is set, so
 * set_frame comes before the solids it should move.
 */
#include "tools/theme_content/shape_builder.h"

#include <cmath>
#include <numbers>

namespace {

Vec3f sub(Vec3f a, Vec3f b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3f add(Vec3f a, Vec3f b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3f cross(Vec3f a, Vec3f b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector gives straight up instead of a division by zero, as for a panel whose edges are
// parallel.
Vec3f normalized(Vec3f a) {
  float length = std::sqrt(dot(a, a));
  return length > 0 ? Vec3f{a.x / length, a.y / length, a.z / length} : Vec3f{0, 0, 1};
}

// Hashes a lattice point to a repeatable value from 0 to 1, both included: 16 bits over 65535. The
// unsigned arithmetic wraps, so large or negative i and j are well defined.
float lattice_noise(uint32_t seed, int i, int j) {
  uint32_t h =
      seed * 2246822519u + static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

ShapeBuilder::ShapeBuilder(MeshKind kind) { source_.kind = kind; }

// Replaces the previous frame, it does not add to it. The roll acts on a point first and the yaw
// second: with yaw 0 and a roll of a quarter turn, (0, 0, 1) lands on (1, 0, 0).
void ShapeBuilder::set_frame(Vec3f offset, float yaw, float roll) {
  float cy = std::cos(yaw), sy = std::sin(yaw), cr = std::cos(roll), sr = std::sin(roll);
  // Rz(yaw) * Ry(roll), rows.
  const float rows[9] = {cy * cr, -sy, cy * sr, sy * cr, cy, sy * sr, -sr, 0, cr};
  for (int i = 0; i < 9; ++i) rotation_[i] = rows[i];
  offset_ = offset;
}

// The normal may have any length: it is scaled to 1 and then only rotated, as an offset means
// nothing to a direction. The returned index has 16 bits, so one model can address at most 65536
// vertices.
uint16_t ShapeBuilder::vertex(Vec3f position, Vec3f normal, float u, float v, int slot) {
  const float* r = rotation_;
  MeshVertex out{};
  out.position[0] = r[0] * position.x + r[1] * position.y + r[2] * position.z + offset_.x;
  out.position[1] = r[3] * position.x + r[4] * position.y + r[5] * position.z + offset_.y;
  out.position[2] = r[6] * position.x + r[7] * position.y + r[8] * position.z + offset_.z;
  // Turned solids that touch the ground keep their bottom exactly at 0: objects stand on z_min.
  if (std::fabs(out.position[2]) < 1e-4f) out.position[2] = 0.0f;
  Vec3f n = normalized(normal);
  out.normal[0] = r[0] * n.x + r[1] * n.y + r[2] * n.z;
  out.normal[1] = r[3] * n.x + r[4] * n.y + r[5] * n.z;
  out.normal[2] = r[6] * n.x + r[7] * n.y + r[8] * n.z;
  // A margin inside the quarter keeps linear filtering from picking up the neighbouring material.
  float u0 = (slot % 2) * 0.5f + 0.02f;
  // Slot 3 covers 0.52 to 0.98 both ways. Values of u and v outside 0..1 are held at these ends
  // and cannot reach another quarter.
  float v0 = (slot / 2) * 0.5f + 0.02f;
  out.uv[0] = mesh_source_uv(u0 + 0.46f * std::fmin(std::fmax(u, 0.0f), 1.0f));
  out.uv[1] = mesh_source_uv(v0 + 0.46f * std::fmin(std::fmax(v, 0.0f), 1.0f));
  source_.vertices.push_back(out);
  return static_cast<uint16_t>(source_.vertices.size() - 1);
}

// Turned so that it is counter-clockwise seen from the side its vertex normals point to.
void ShapeBuilder::triangle(uint16_t a, uint16_t b, uint16_t c) {
  auto position = [&](uint16_t i) {
    const float* p = source_.vertices[i].position;
    return Vec3f{p[0], p[1], p[2]};
  };
  auto normal = [&](uint16_t i) {
    const float* n = source_.vertices[i].normal;
    return Vec3f{n[0], n[1], n[2]};
  };
  // Positions and normals are both in the frame already, and a rotation keeps handedness, so the
  // test holds for turned solids too. Only the sign counts, hence a sum of the normals and no
  // average.
  Vec3f face = cross(sub(position(b), position(a)), sub(position(c), position(a)));
  if (dot(face, add(add(normal(a), normal(b)), normal(c))) < 0) std::swap(b, c);
  source_.indices.insert(source_.indices.end(), {a, b, c});
}

// The corners must follow the outline, because the split runs from a to c. Each quad gets four
// vertices of its own, so faces that meet at an edge keep separate normals and the edge stays
// hard.
void ShapeBuilder::quad(Vec3f a, Vec3f b, Vec3f c, Vec3f d, Vec3f normal, int slot) {
  uint16_t ia = vertex(a, normal, 0, 0, slot);
  uint16_t ib = vertex(b, normal, 1, 0, slot);
  uint16_t ic = vertex(c, normal, 1, 1, slot);
  uint16_t id = vertex(d, normal, 0, 1, slot);
  triangle(ia, ib, ic);
  triangle(ia, ic, id);
}

// The six normals are fixed, so lo must lie below hi on every axis or they would point inward.
// Adds 24 vertices and 36 indices.
void ShapeBuilder::box(Vec3f lo, Vec3f hi, int slot) {
  quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {1, 0, 0}, slot);
  quad({lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {-1, 0, 0}, slot);
  quad({hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {0, 1, 0}, slot);
  quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0}, slot);
  quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1}, slot);
  quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {0, 0, -1}, slot);
}

// Only x and y of centre count; the height is z. The first rim point is repeated at i == sides to
// close the circle, so 12 sides take 14 vertices. Both caps use the same order, as triangle()
// flips it where needed.
void ShapeBuilder::triangle_fan_cap(Vec3f centre, float radius, float z, int sides, bool up, int slot) {
  Vec3f normal{0, 0, up ? 1.0f : -1.0f};
  uint16_t middle = vertex({centre.x, centre.y, z}, normal, 0.5f, 0.5f, slot);
  uint16_t previous = 0;
  for (int i = 0; i <= sides; ++i) {
    float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
    float c = std::cos(angle), s = std::sin(angle);
    uint16_t current = vertex({centre.x + radius * c, centre.y + radius * s, z}, normal, 0.5f + 0.5f * c,
                              0.5f + 0.5f * s, slot);
    if (i > 0) triangle(middle, previous, current);
    previous = current;
  }
}

void ShapeBuilder::cylinder(Vec3f base, float radius_bottom, float radius_top, float height, int sides,
                            int slot) {
  // The z part of the side normal. Radii 2 and 0 over height 4 give 0.5, and (1, 0.5) is
  // perpendicular to the side, which runs (-2, 4) in radius and z. The height must not be 0.
  float slope = (radius_bottom - radius_top) / height;
  uint16_t previous_bottom = 0, previous_top = 0;
  // The last step repeats the first position with t = 1; reusing the first vertices would run the
  // texture backwards across the last side.
  for (int i = 0; i <= sides; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(sides);
    float c = std::cos(kTwoPi * t), s = std::sin(kTwoPi * t);
    Vec3f normal{c, s, slope};
    uint16_t bottom =
        vertex({base.x + radius_bottom * c, base.y + radius_bottom * s, base.z}, normal, t, 1.0f, slot);
    uint16_t top =
        vertex({base.x + radius_top * c, base.y + radius_top * s, base.z + height}, normal, t, 0.0f, slot);
    if (i > 0) {
      triangle(previous_bottom, bottom, top);
      // At the tip of a cone top and previous_top coincide, so this triangle would have no area.
      if (radius_top > 0) triangle(previous_bottom, top, previous_top);
    }
    previous_bottom = bottom;
    previous_top = top;
  }
  if (radius_bottom > 0) triangle_fan_cap(base, radius_bottom, base.z, sides, false, slot);
  if (radius_top > 0) triangle_fan_cap(base, radius_top, base.z + height, sides, true, slot);
}

void ShapeBuilder::ellipsoid(Vec3f centre, Vec3f radii, float bumps, uint32_t seed, int slot) {
  constexpr int kRings = 8;
  constexpr int kSegments = 12;
  // Taken before any vertex is added: the solid's indices count from here, 13 to a ring, so ring 1
  // starts at first + 13.
  uint16_t first = static_cast<uint16_t>(source_.vertices.size());
  for (int ring = 0; ring <= kRings; ++ring) {
    float polar = std::numbers::pi_v<float> * static_cast<float>(ring) / kRings;
    for (int segment = 0; segment <= kSegments; ++segment) {
      float azimuth = kTwoPi * static_cast<float>(segment) / kSegments;
      Vec3f unit{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)};
      // The poles and the seam take one noise value each, so the surface stays closed.
      int noise_segment = (ring == 0 || ring == kRings) ? 0 : segment % kSegments;
      // Runs from 1 - bumps to 1 + bumps: with bumps 0.2, a noise of 0.75 gives 1.1.
      float scale = 1.0f + bumps * (2.0f * lattice_noise(seed, ring, noise_segment) - 1.0f);
      Vec3f position{centre.x + radii.x * unit.x * scale, centre.y + radii.y * unit.y * scale,
                     centre.z + radii.z * unit.z * scale};
      // Perpendicular to the smooth ellipsoid; the bumps do not change it. No radius may be 0.
      Vec3f normal{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
      vertex(position, normal, static_cast<float>(segment) / kSegments, static_cast<float>(ring) / kRings,
             slot);
    }
  }
  for (int ring = 0; ring < kRings; ++ring) {
    for (int segment = 0; segment < kSegments; ++segment) {
      auto at = [&](int r, int s) { return static_cast<uint16_t>(first + r * (kSegments + 1) + s); };
      // At the poles a whole ring falls on one point, so the triangle with two corners there is
      // left out.
      if (ring > 0) triangle(at(ring, segment), at(ring + 1, segment), at(ring, segment + 1));
      if (ring < kRings - 1)
        triangle(at(ring, segment + 1), at(ring + 1, segment), at(ring + 1, segment + 1));
    }
  }
}

void ShapeBuilder::gable_roof(float x0, float y0, float x1, float y1, float z, float rise, int slot) {
  float ym = 0.5f * (y0 + y1);
  // Perpendicular to the slope: y from 0 to 4 with rise 1.5 gives (0, -1.5, 2), normalized to (0,
  // -0.6, 0.8). No face is made at height z, so the roof is open below.
  Vec3f left_normal = normalized({0, -(rise), ym - y0});
  Vec3f right_normal = normalized({0, rise, y1 - ym});
  quad({x0, y0, z}, {x1, y0, z}, {x1, ym, z + rise}, {x0, ym, z + rise}, left_normal, slot);
  quad({x1, y1, z}, {x0, y1, z}, {x0, ym, z + rise}, {x1, ym, z + rise}, right_normal, slot);
  for (float x : {x0, x1}) {
    Vec3f normal{x == x0 ? -1.0f : 1.0f, 0, 0};
    uint16_t a = vertex({x, y0, z}, normal, 0, 1, slot);
    uint16_t b = vertex({x, y1, z}, normal, 1, 1, slot);
    uint16_t c = vertex({x, ym, z + rise}, normal, 0.5f, 0, slot);
    triangle(a, b, c);
  }
}

void ShapeBuilder::panel(Vec3f corner, Vec3f edge_u, Vec3f edge_v, int slot) {
  Vec3f normal = normalized(cross(edge_u, edge_v));
  Vec3f a = corner, b = add(corner, edge_u), c = add(add(corner, edge_u), edge_v), d = add(corner, edge_v);
  quad(a, b, c, d, normal, slot);
  // The back face shows the picture mirrored, as a sign seen from behind.
  quad(b, a, d, c, {-normal.x, -normal.y, -normal.z}, slot);
}

MeshSource ShapeBuilder::source(bool collision, bool shadow) const {
  MeshSource result = source_;
  result.collision = collision;
  result.shadow = shadow;
  return result;
}
