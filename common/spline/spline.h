#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"

// One control point of a road spline. Handles are absolute positions.
struct SplinePoint {
  Vec2 in_handle;  // second inner control point of the segment that ends here
  Vec2 position;
  Vec2 out_handle;       // first inner control point of the segment that starts here
  uint8_t straight = 0;  // the segment that starts here is a straight line
};

// One sample of a segment's arc-length table.
struct ArcTableEntry {
  float t;       // curve parameter within the segment, 0 to 1
  Vec2 point;    // curve point at t
  float length;  // length along the table's chords from the segment start
};

// Arc tables deeper than this are not split further, whatever the points: hostile or degenerate
// control points cannot make a table grow past 2^kArcTableMaxDepth + 1 entries.
inline constexpr int kArcTableMaxDepth = 12;

// A chain of cubic Bézier segments through control points in the ground plane. A position on it is
// a parameter from 0 (first point) to n - 1 (last of n points): the segment index plus the
// fraction along that segment. Handles, tables and lengths are derived data: after the points or
// straight flags change, call calchandles, then buildarctable for each changed segment, then
// calclengths.
struct Spline {
  MicroVector<SplinePoint> points;
  MicroVector<MicroVector<ArcTableEntry>> arctables;  // one table per segment (object form)
  float total_length = 0;
  MicroVector<float> segment_start_lengths;  // one per segment: length of the segments before it

  // The point at parameter t; parameters outside the spline give its end points, an empty spline
  // (0, 0). A spline of two points is the straight line between them whatever its handles hold.
  Vec2 eval(float t) const;
  // The unit tangent at t (clamped to the spline), or (0, 0) where there is none.
  Vec2 tangent(float t) const;
  // Recomputes the in- and out-handles of every point from its neighbours and straight flags.
  void calchandles();
  // The same for points first to last only (clamped to the spline): after one point moves, its
  // neighbours' handles and its own are all that change.
  void calchandles(uint32_t first, uint32_t last);
  // Rebuilds segment i's arc table: entries are added where the curve leaves the chords by more
  // than `tolerance` or a chord is longer than `max_chord` (no limit when max_chord <= 0).
  void buildarctable(uint32_t i, float tolerance, float max_chord);
  // Recomputes the segment start lengths and the total length from the tables.
  void calclengths();
  // The parameter at distance s along the spline (clamped to the spline).
  float arcval2t(float s) const;
  // The fraction of segment k (0 to 1) at distance `local` into it, read from its table alone (1 at
  // or past its end, 0 for an empty table or a segment without one).
  float segment_arcval2f(uint32_t k, float local) const;
  // The point at fraction f of segment k: eval(k + f) without the rounding of adding k.
  Vec2 eval_segment(uint32_t k, float f) const;
  // The distance along the spline from its start to parameter t (clamped to the spline).
  float t2arcval(float t) const;

  // The recursive step of buildarctable: appends to `table` the entries strictly between `a` and
  // `b` on segment i, in ascending t, splitting until each pair is accepted.
  void subdivide(MicroVector<ArcTableEntry>& table, uint32_t i, const ArcTableEntry& a,
                 const ArcTableEntry& b, int depth, float tolerance, float max_chord) const;
};

// The point of segment i at fraction f of its cubic Bézier.
Vec2 spline_segment_point(const Spline& spline, uint32_t i, float f);
