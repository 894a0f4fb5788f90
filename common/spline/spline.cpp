#include "common/spline/spline.h"

#include <algorithm>
#include <cmath>

namespace {

// A handle set along the mean direction is the chord divided by this.
constexpr float kHandleDivisor = 2.5614f;

// A handle never reaches further than this many times the chord on the other side of its point.
constexpr float kHandleReach = 5.0f;

// Every table starts with this much room, so typical subdivision does not grow it.
constexpr uint32_t kArcTableRoom = 32;

float length(Vec2 a) { return std::sqrt(vec2_dot(a, a)); }
float distance(Vec2 a, Vec2 b) { return length(a - b); }

Vec2 normalised_or_zero(Vec2 d) {
  float len = length(d);
  if (len == 0 || !std::isfinite(len)) return {0, 0};
  return d * (1.0f / len);
}

float nonzero_length(Vec2 d) {
  float len = length(d);
  return len == 0 ? 1.0f : len;
}

struct SegmentControls {
  Vec2 p0, p1, p2, p3;
};

SegmentControls segment_controls(const Spline& spline, uint32_t i) {
  const SplinePoint& a = spline.points[i];
  const SplinePoint& b = spline.points[i + 1];
  return {a.position, a.out_handle, b.in_handle, b.position};
}

Vec2 bezier_point(const SegmentControls& c, float f) {
  float g = 1.0f - f;
  return c.p0 * (g * g * g) + c.p1 * (3 * g * g * f) + c.p2 * (3 * g * f * f) + c.p3 * (f * f * f);
}

Vec2 bezier_derivative(const SegmentControls& c, float f) {
  float g = 1.0f - f;
  return (c.p1 - c.p0) * (3 * g * g) + (c.p2 - c.p1) * (6 * g * f) + (c.p3 - c.p2) * (3 * f * f);
}

// Turns `handle` onto the line through p away from `other`, keeping its length.
Vec2 align_opposite(Vec2 p, Vec2 handle, Vec2 other) {
  return p + (p - other) * (length(p - handle) / nonzero_length(p - other));
}

uint32_t segment_count(const Spline& spline) { return spline.points.size > 1 ? spline.points.size - 1 : 0; }

}  // namespace

Vec2 spline_segment_point(const Spline& spline, uint32_t i, float f) {
  return bezier_point(segment_controls(spline, i), f);
}

Vec2 Spline::eval(float t) const {
  uint32_t n = points.size;
  if (n == 0) return {0, 0};
  if (n == 1) return points[0].position;
  if (t >= float(n - 1)) return points[n - 1].position;
  if (!(t > 0)) return points[0].position;
  if (n == 2) return points[0].position + (points[1].position - points[0].position) * t;
  uint32_t i = uint32_t(std::floor(t));
  return spline_segment_point(*this, i, t - float(i));
}

Vec2 Spline::eval_segment(uint32_t k, float f) const {
  uint32_t n = points.size;
  if (n == 0) return {0, 0};
  if (k + 1 >= n) return points[n - 1].position;
  if (n == 2) return points[0].position + (points[1].position - points[0].position) * f;
  return spline_segment_point(*this, k, f);
}

Vec2 Spline::tangent(float t) const {
  uint32_t n = points.size;
  if (n <= 1) return {0, 0};
  if (n == 2) return normalised_or_zero(points[1].position - points[0].position);
  Vec2 derivative;
  if (t >= float(n - 1)) {
    const SplinePoint& last = points[n - 1];
    derivative = (last.position - last.in_handle) * 3;
  } else {
    float clamped = t > 0 ? t : 0;
    uint32_t i = uint32_t(std::floor(clamped));
    derivative = bezier_derivative(segment_controls(*this, i), clamped - float(i));
  }
  return normalised_or_zero(derivative);
}

void Spline::calchandles() { calchandles(0, points.size); }

void Spline::calchandles(uint32_t first, uint32_t last) {
  uint32_t n = points.size;
  if (n < 2) return;
  for (uint32_t i = first; i <= last && i < n; ++i) {
    SplinePoint& point = points[i];
    Vec2 p = point.position;
    point.in_handle = p;
    point.out_handle = p;
    // An end point mirrors its only neighbour through itself.
    Vec2 a = i > 0 ? points[i - 1].position : p * 2 - points[i + 1].position;
    Vec2 b = i + 1 < n ? points[i + 1].position : p * 2 - a;

    Vec2 d_in = p - a, d_out = b - p;
    float l_in = nonzero_length(d_in), l_out = nonzero_length(d_out);
    Vec2 mean = d_in * (1.0f / l_in) + d_out * (1.0f / l_out);
    float s = length(mean) * kHandleDivisor;
    if (s == 0) continue;  // the road doubles back exactly

    bool straight_in = i > 0 && points[i - 1].straight;
    bool straight_out = point.straight != 0;
    float reach_in = std::min(l_in, kHandleReach * l_out);
    point.in_handle = straight_in ? p - d_in * (1.0f / 3) : p - mean * (reach_in / s);
    point.out_handle =
        straight_out ? p + d_out * (1.0f / 3) : p + mean * (std::min(l_out, kHandleReach * reach_in) / s);
    // The curve leaves and meets a straight segment tangentially.
    if (straight_out) point.in_handle = align_opposite(p, point.in_handle, point.out_handle);
    if (straight_in) point.out_handle = align_opposite(p, point.out_handle, point.in_handle);
  }
}

void Spline::buildarctable(uint32_t i, float tolerance, float max_chord) {
  uint32_t segments = segment_count(*this);
  while (arctables.size < segments) arctables.append(MicroVector<ArcTableEntry>());
  while (arctables.size > segments) arctables.remove_at(arctables.size - 1);
  if (i >= segments) return;
  MicroVector<ArcTableEntry>& table = arctables[i];
  table.reserve_exact(kArcTableRoom);
  table.clear();
  SegmentControls c = segment_controls(*this, i);
  ArcTableEntry first{0, c.p0, 0};
  ArcTableEntry last{1, c.p3, 0};
  table.append(first);
  subdivide(table, i, first, last, 0, tolerance, max_chord);
  const ArcTableEntry& before = table[table.size - 1];
  last.length = before.length + distance(last.point, before.point);
  table.append(last);
}

void Spline::subdivide(MicroVector<ArcTableEntry>& table, uint32_t i, const ArcTableEntry& a,
                       const ArcTableEntry& b, int depth, float tolerance, float max_chord) const {
  float chord = distance(b.point, a.point);
  float mid_t = (a.t + b.t) * 0.5f;
  Vec2 mid = spline_segment_point(*this, i, mid_t);
  float excess = distance(mid, a.point) + distance(b.point, mid) - chord;
  // Written so that a NaN excess or chord accepts the pair instead of splitting it forever. The
  // first pair is always split once.
  bool close_enough = !(excess > tolerance) && (max_chord <= 0 || !(chord > max_chord));
  if ((depth > 0 && close_enough) || depth >= kArcTableMaxDepth) return;

  // Entries are appended in ascending t, each measured along the chord from the one before.
  ArcTableEntry middle{mid_t, mid, 0};
  subdivide(table, i, a, middle, depth + 1, tolerance, max_chord);
  const ArcTableEntry& before = table[table.size - 1];
  middle.length = before.length + distance(mid, before.point);
  table.append(middle);
  subdivide(table, i, middle, b, depth + 1, tolerance, max_chord);
}

void Spline::calclengths() {
  segment_start_lengths.clear();
  segment_start_lengths.reserve_exact(arctables.size);
  float total = 0;
  for (const MicroVector<ArcTableEntry>& table : arctables) {
    segment_start_lengths.append(total);
    if (!table.empty()) total += table[table.size - 1].length;
  }
  total_length = total;
}

float Spline::arcval2t(float s) const {
  uint32_t segments = segment_start_lengths.size;
  if (segments == 0 || arctables.size < segments) return 0;
  if (!(s > 0)) return 0;  // NaN counts as the start
  // The total is summed in another order than a segment's start plus its length, so the end is
  // matched here rather than through the tables.
  if (s >= total_length) return float(segments);

  // The last segment whose start length is at most s.
  const float* starts = segment_start_lengths.begin();
  uint32_t k = segments < 2 ? 0 : uint32_t(std::upper_bound(starts, starts + segments, s) - starts) - 1;
  return float(k) + segment_arcval2f(k, s - starts[k]);
}

float Spline::segment_arcval2f(uint32_t k, float local) const {
  if (k >= arctables.size || arctables[k].empty()) return 0;
  const MicroVector<ArcTableEntry>& table = arctables[k];
  // The last entry whose length is at most the distance into the segment.
  const ArcTableEntry* after = std::upper_bound(table.begin(), table.end(), local,
                                                [](float v, const ArcTableEntry& e) { return v < e.length; });
  uint32_t j = after == table.begin() ? 0 : uint32_t(after - table.begin()) - 1;
  if (j + 1 >= table.size) return 1;
  const ArcTableEntry& e0 = table[j];
  const ArcTableEntry& e1 = table[j + 1];
  float span = e1.length - e0.length;
  return span > 0 ? e0.t + (e1.t - e0.t) * (local - e0.length) / span : e0.t;
}

float Spline::t2arcval(float t) const {
  uint32_t n = points.size;
  if (!(t > 0)) return 0;
  if (n < 2 || t >= float(n - 1)) return total_length;
  uint32_t k = uint32_t(std::floor(t));
  if (k >= arctables.size) return total_length;
  float f = t - float(k);
  const MicroVector<ArcTableEntry>& table = arctables[k];
  float within = 0;
  for (uint32_t j = 1; j < table.size; ++j) {
    if (table[j].t >= f) {
      const ArcTableEntry& e0 = table[j - 1];
      const ArcTableEntry& e1 = table[j];
      float span = e1.t - e0.t;
      within = span > 0 ? e0.length + (e1.length - e0.length) * (f - e0.t) / span : e0.length;
      break;
    }
  }
  float before = 0;
  for (uint32_t m = 0; m < k; ++m) {
    const MicroVector<ArcTableEntry>& earlier = arctables[m];
    if (!earlier.empty()) before += earlier[earlier.size - 1].length;
  }
  return before + within;
}
