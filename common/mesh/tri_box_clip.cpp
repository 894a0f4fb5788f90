/*
 * Cuts world-space triangles to a rotated rectangle and turns what remains into textured
 * triangles. tri_box_clip first rejects a triangle whose corners all lie beyond one side of the
 * rectangle's world bounds, then carries the others into rectangle-local space, where the four
 * sides are axis-aligned. Each clip_pass reads the record's current polygon and writes the other
 * buffer, so the passes depend on each other's result. append_polygon fans the survivor into
 * clipped_points, and a last loop maps those points back to the world and derives their texture
 * coordinates. Only x and y are cut; z is interpolated along.
 */
#include "common/mesh/tri_box_clip.h"

#include <algorithm>
#include <cstdio>

namespace {

enum : uint8_t { OUT_INSIDE = 0, OUT_LEFT = 1, OUT_RIGHT = 2, OUT_BELOW = 4, OUT_ABOVE = 8 };

// Column-major matrix with the translation in m[12] to m[14]; the fourth component is set to 0,
// not computed.
Point4 transform(const float m[16], float x, float y, float z) {
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14], 0.0f};
}

// The comparisons are strict, so a corner exactly on a bound does not count as beyond that side.
uint8_t outcode(const TriBoxClipper& clip, const Point3& p) {
  uint8_t code = clip.outcodes[0];
  if (p.x < clip.world_bounds[0]) code |= clip.outcodes[1];
  if (p.x > clip.world_bounds[2]) code |= clip.outcodes[2];
  if (p.y < clip.world_bounds[1]) code |= clip.outcodes[3];
  if (p.y > clip.world_bounds[3]) code |= clip.outcodes[4];
  return code;
}

// One boundary: coordinate `axis` compared with `limit`, kept on the side `keep_above` says.
struct Boundary {
  int axis;
  float limit;
  bool keep_above;
  bool is_min;
};

float coordinate(const Point4& p, int axis) { return axis == 0 ? p.x : p.y; }

bool inside(const Point4& p, const Boundary& b) {
  float c = coordinate(p, b.axis);
  return b.keep_above ? c >= b.limit : c <= b.limit;
}

Point4 crossing(const Point4& a, const Point4& b, const Boundary& boundary) {
  // The caller passes points on different sides of the limit, so the divisor is not zero. From -3
  // to 1 with limit -1, t is 2 / 4 = 0.5.
  float t = (boundary.limit - coordinate(a, boundary.axis)) /
            (coordinate(b, boundary.axis) - coordinate(a, boundary.axis));
  Point4 p = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 0.0f};
  // Interpolation rounds, so the cut coordinate is set to the limit itself and the point passes
  // inside() for this boundary.
  if (boundary.axis == 0) {
    p.x = boundary.limit;
  } else {
    p.y = boundary.limit;
  }
  return p;
}

// One Sutherland-Hodgman pass from the current polygon into the other buffer, closed by a copy of
// its first point. Returns false (after the message) when the polygon vanished or outgrew the buffer.
bool clip_pass(TriBoxClipper* clip, const Boundary& boundary) {
  const Point4* in = clip->polygon;
  Point4* out = in == clip->polygons[0] ? clip->polygons[1] : clip->polygons[0];
  int n = 0;
  auto emit = [&](const Point4& p) {
    // Points that do not fit are still counted, so the check after the loop sees the overflow
    // without a write past the buffer.
    if (n < kTriBoxClipPolygonPoints - 1) out[n] = p;
    ++n;
  };
  for (int i = 0; i < clip->point_count; ++i) {
    const Point4& a = in[i];
    // For the last edge this reads the closing copy, which is why each polygon must end with one.
    const Point4& b = in[i + 1];
    bool a_inside = inside(a, boundary);
    if (a_inside) emit(a);
    if (a_inside != inside(b, boundary)) emit(crossing(a, b, boundary));
  }
  if (n == 0) return false;
  if (n >= kTriBoxClipPolygonPoints - 1) {
    if (boundary.is_min) {
      std::printf("tri_box_clip: after min n is now %d, that's bad!\n", n);
    } else {
      std::printf("tri_box_clip: after max n is now %d  that's bad!\n", n);
    }
    return false;
  }
  out[n] = out[0];
  clip->polygon = out;
  clip->point_count = static_cast<uint16_t>(n);
  return true;
}

void append_polygon(TriBoxClipper* clip) {
  const Point4* p = clip->polygon;
  int n = clip->point_count;
  if (n == 1) {
    std::printf("tri_box_clip: degenerated! n=%d\n", n);
    return;
  }
  // With n == 2 the third point read is the closing copy of the first, which gives a triangle
  // without area.
  if (n <= 3) {
    for (int i = 0; i < 3; ++i) clip->clipped_points.append(p[i]);
    return;
  }
  // Fan around p[0], valid because a clipped triangle is convex: n = 5 gives (0,1,2), (0,2,3) and
  // (0,3,4).
  for (int k = 1; k <= n - 2; ++k) {
    clip->clipped_points.append(p[0]);
    clip->clipped_points.append(p[k]);
    clip->clipped_points.append(p[k + 1]);
  }
}

}  // namespace

// Must run before the first tri_box_clip, because outcode reads its bit values from the record's
// table.
void tri_box_clip_init(TriBoxClipper* clip) {
  *clip = TriBoxClipper{};
  clip->polygon = clip->polygons[0];
  const uint8_t codes[5] = {OUT_INSIDE, OUT_LEFT, OUT_RIGHT, OUT_BELOW, OUT_ABOVE};
  std::copy(codes, codes + 5, clip->outcodes);
}

void tri_box_clip(TriBoxClipper* clip, const MicroVector<Point3>* triangles, const float size[2],
                  const float frame[16], const float inverse[16]) {
  clip->output.clear();
  clip->clipped_points.clear();
  float hw = size[0] / 2.0f;
  float hh = size[1] / 2.0f;
  clip->local_min[0] = -hw;
  clip->local_min[1] = -hh;
  clip->local_max[0] = hw;
  clip->local_max[1] = hh;
  float* bounds = clip->world_bounds;
  // The bounds start inverted so that the first corner replaces them; under rotation any of the
  // four corners can be an extreme.
  bounds[0] = bounds[1] = 3.4e38f;
  bounds[2] = bounds[3] = -3.4e38f;
  for (float cx : {-hw, hw}) {
    for (float cy : {-hh, hh}) {
      Point4 corner = transform(frame, cx, cy, 0.0f);
      bounds[0] = std::min(bounds[0], corner.x);
      bounds[1] = std::min(bounds[1], corner.y);
      bounds[2] = std::max(bounds[2], corner.x);
      bounds[3] = std::max(bounds[3], corner.y);
    }
  }

  const Boundary boundaries[4] = {
      {0, -hw, true, true}, {0, hw, false, false}, {1, -hh, true, true}, {1, hh, false, false}};
  for (uint32_t i = 0; i + 2 < triangles->size; i += 3) {
    const Point3* corner = triangles->data + i;
    // A bit common to all three codes means one shared side: left (1), left and below (5), left
    // and above (9) leave 1, so the triangle is skipped.
    if (outcode(*clip, corner[0]) & outcode(*clip, corner[1]) & outcode(*clip, corner[2])) continue;
    clip->polygon = clip->polygons[0];
    for (int k = 0; k < 3; ++k) clip->polygon[k] = transform(inverse, corner[k].x, corner[k].y, corner[k].z);
    clip->polygon[3] = clip->polygon[0];
    clip->point_count = 3;
    bool kept = true;
    for (const Boundary& boundary : boundaries) {
      if (!(kept = clip_pass(clip, boundary))) break;
    }
    if (kept) append_polygon(clip);
  }

  float inverse_w = 1.0f / size[0];
  float inverse_h = 1.0f / size[1];
  clip->output.reserve_exact(clip->clipped_points.size);
  for (const Point4& p : clip->clipped_points) {
    Point4 world = transform(frame, p.x, p.y, p.z);
    // Local x runs from -hw to hw, so u runs from 0 to 1: with width 4, x = -1 gives -0.25 + 0.5 =
    // 0.25.
    ClipVertex vertex = {{world.x, world.y, world.z}, {p.x * inverse_w + 0.5f, p.y * inverse_h + 0.5f}};
    clip->output.append(vertex);
  }
}
