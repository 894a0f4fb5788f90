/*
 * Builds simple solids out of flat faces and appends them to one growing mesh source. The solids
 * end in quad or triangle, which give each face its own vertices and one normal, so edges stay
 * sharp and neighbouring faces share nothing. Corners must run counter-clockwise as seen from
 * outside, because the normal is derived from that order. To place a part at an angle, take a
 * mark, add the part around the origin, then transform the vertices added since the mark.
 */
#include "tools/garage_content/garage_mesh_builder.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831853f;

P3 sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The cross product of b - a and c - a, scaled to length 1: (0,0,0), (1,0,0), (1,1,0) run
// counter-clockwise from above and give (0,0,1).
P3 normal_of(P3 a, P3 b, P3 c) {
  const P3 e = sub(b, a), f = sub(c, a);
  P3 n = {e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Corners on one line have no direction; their normal stays zero instead of being divided by
  // zero.
  if (length > 0) n = {n.x / length, n.y / length, n.z / length};
  return n;
}

}  // namespace

void GarageMeshBuilder::vertex(P3 p, P3 n, float u, float v) {
  MeshVertex out{};
  out.position[0] = p.x;
  out.position[1] = p.y;
  out.position[2] = p.z;
  out.normal[0] = n.x;
  out.normal[1] = n.y;
  out.normal[2] = n.z;
  out.uv[0] = mesh_source_uv(u);
  out.uv[1] = mesh_source_uv(v);
  source_.vertices.push_back(out);
}

// Corners a and b form the lower edge of the picture rectangle and take v1, since v grows
// downwards. The normal comes from a, b and c alone, so d has to lie in their plane.
void GarageMeshBuilder::quad(P3 a, P3 b, P3 c, P3 d, UvRect uv) {
  // Taken before the corners are added, as their indices count from here. Indices have 16 bits,
  // which limits one mesh to 65536 vertices.
  const auto first = static_cast<uint16_t>(source_.vertices.size());
  const P3 n = normal_of(a, b, c);
  vertex(a, n, uv.u0, uv.v1);
  vertex(b, n, uv.u1, uv.v1);
  vertex(c, n, uv.u1, uv.v0);
  vertex(d, n, uv.u0, uv.v0);
  // Two triangles share the diagonal from a to c: with 8 vertices present they are 8, 9, 10 and 8,
  // 10, 11.
  for (int i : {0, 1, 2, 0, 2, 3}) source_.indices.push_back(static_cast<uint16_t>(first + i));
}

void GarageMeshBuilder::triangle(P3 a, P3 b, P3 c, const float uv[3][2]) {
  const auto first = static_cast<uint16_t>(source_.vertices.size());
  const P3 n = normal_of(a, b, c);
  vertex(a, n, uv[0][0], uv[0][1]);
  vertex(b, n, uv[1][0], uv[1][1]);
  vertex(c, n, uv[2][0], uv[2][1]);
  for (int i : {0, 1, 2}) source_.indices.push_back(static_cast<uint16_t>(first + i));
}

// low must be the smaller corner on all three axes, or faces turn inwards. Each side shows the
// whole uv rectangle.
void GarageMeshBuilder::box(P3 low, P3 high, UvRect uv, bool open_bottom) {
  const float x0 = low.x, y0 = low.y, z0 = low.z, x1 = high.x, y1 = high.y, z1 = high.z;
  quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, uv);  // -y
  quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, uv);  // +x
  quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, uv);  // +y
  quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, uv);  // -x
  quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, uv);  // top
  // The bottom runs the other way round so that it faces down. Leaving it out saves 4 of the 24
  // vertices where it can't be seen.
  if (!open_bottom) quad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, uv);
}

// Like box, but always closed, and the underside shares the top's rectangle.
void GarageMeshBuilder::box2(P3 low, P3 high, UvRect sides, UvRect top) {
  const float x0 = low.x, y0 = low.y, z0 = low.z, x1 = high.x, y1 = high.y, z1 = high.z;
  quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, sides);
  quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, sides);
  quad({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, sides);
  quad({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, sides);
  quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, top);
  quad({x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}, top);
}

void GarageMeshBuilder::cylinder(float x, float y, float z0, float z1, float radius, int segments,
                                 UvRect side, UvRect cap) {
  // The caps show the ellipse that fits inside the cap rectangle, mapped from its centre and half
  // sizes.
  const float cu = (cap.u0 + cap.u1) / 2, cv = (cap.v0 + cap.v1) / 2;
  const float ru = (cap.u1 - cap.u0) / 2, rv = (cap.v1 - cap.v0) / 2;
  for (int i = 0; i < segments; ++i) {
    const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const P3 p0 = {x + radius * std::cos(a0), y + radius * std::sin(a0), 0};
    const P3 p1 = {x + radius * std::cos(a1), y + radius * std::sin(a1), 0};
    const float t0 = static_cast<float>(i) / static_cast<float>(segments);
    const float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
    // The side picture is wrapped once around: with 8 segments, segment 2 takes the part from 0.25
    // to 0.375 of its width.
    const UvRect strip = {side.u0 + (side.u1 - side.u0) * t0, side.v0, side.u0 + (side.u1 - side.u0) * t1,
                          side.v1};
    quad({p0.x, p0.y, z0}, {p1.x, p1.y, z0}, {p1.x, p1.y, z1}, {p0.x, p0.y, z1}, strip);
    // The sine is subtracted because v grows downwards while y grows upwards.
    const float top[3][2] = {{cu, cv},
                             {cu + ru * std::cos(a0), cv - rv * std::sin(a0)},
                             {cu + ru * std::cos(a1), cv - rv * std::sin(a1)}};
    triangle({x, y, z1}, {p0.x, p0.y, z1}, {p1.x, p1.y, z1}, top);
    // The two rim points change places along with the corners below, so the bottom cap faces down
    // and each corner keeps its place in the picture.
    const float bottom[3][2] = {{cu, cv}, {top[2][0], top[2][1]}, {top[1][0], top[1][1]}};
    triangle({x, y, z0}, {p1.x, p1.y, z0}, {p0.x, p0.y, z0}, bottom);
  }
}

// Each segment adds the outer wall, inner wall, top and bottom, 16 vertices in all, and each of
// these faces shows the whole uv rectangle.
void GarageMeshBuilder::ring(float x, float y, float z0, float z1, float inner, float outer, int segments,
                             UvRect uv) {
  for (int i = 0; i < segments; ++i) {
    const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    auto at = [&](float r, float c, float s, float z) { return P3{x + r * c, y + r * s, z}; };
    quad(at(outer, c0, s0, z0), at(outer, c1, s1, z0), at(outer, c1, s1, z1), at(outer, c0, s0, z1), uv);
    // Runs from the second angle back to the first, so the inner wall faces the axis.
    quad(at(inner, c1, s1, z0), at(inner, c0, s0, z0), at(inner, c0, s0, z1), at(inner, c1, s1, z1), uv);
    quad(at(inner, c0, s0, z1), at(outer, c0, s0, z1), at(outer, c1, s1, z1), at(inner, c1, s1, z1), uv);
    quad(at(inner, c1, s1, z0), at(outer, c1, s1, z0), at(outer, c0, s0, z0), at(inner, c0, s0, z0), uv);
  }
}

void GarageMeshBuilder::cylinder_x(float y, float z, float x0, float x1, float radius, int segments,
                                   UvRect side, UvRect cap) {
  const int first = mark();
  // Built around the origin with x0 and x1 as its heights, because the turn below goes around the
  // origin and makes height into x.
  cylinder(0, 0, x0, x1, radius, segments, side, cap);
  // Turn the z-axis cylinder onto the x axis: (x, y, z) -> (z, y, -x), then move it.
  for (size_t i = static_cast<size_t>(first); i < source_.vertices.size(); ++i) {
    MeshVertex& v = source_.vertices[i];
    // The old values are copied first, since x and z swap places and the first write would destroy
    // one of them. The turn is a rotation, not a mirroring, so the faces still point outwards.
    const float px = v.position[0], pz = v.position[2], nx = v.normal[0], nz = v.normal[2];
    v.position[0] = pz;
    v.position[2] = -px + z;
    v.position[1] += y;
    v.normal[0] = nz;
    v.normal[2] = -nx;
  }
}

// Turns everything from the mark to the end counter-clockwise around the z axis through the
// origin, then moves it: a quarter turn takes (1, 0) to (0, 1), and an offset of 2 in x makes that
// (2, 1). Call it before adding the next part, which would otherwise move too.
void GarageMeshBuilder::transform_since(int mark, float angle, P3 offset) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (size_t i = static_cast<size_t>(mark); i < source_.vertices.size(); ++i) {
    MeshVertex& v = source_.vertices[i];
    const float px = v.position[0], py = v.position[1], nx = v.normal[0], ny = v.normal[1];
    v.position[0] = c * px - s * py + offset.x;
    v.position[1] = s * px + c * py + offset.y;
    v.position[2] += offset.z;
    // Normals are directions, so they turn with the part but don't take the offset.
    v.normal[0] = c * nx - s * ny;
    v.normal[1] = s * nx + c * ny;
  }
}
