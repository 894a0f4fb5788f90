#include <cmath>

#include "common/road/road_build_steps.h"

namespace {

// Below this the two steps around a point count as one straight line and get no mitre.
constexpr float kMitreMinCross = 0.001f;
// Lines of neighbours closer to parallel than this are not intersected.
constexpr float kJoinMinCross = 0.01f;

// The offset of unit distance at every centre point: the step normal at both ends, the mitre of the
// two step normals at inner points (on both neighbouring offset lines; no limit on its length).
void unit_offsets(const MicroVector<Vec2>& p, MicroVector<Vec2>* offsets) {
  uint32_t n = p.size;
  offsets->clear();
  offsets->reserve_exact(n);
  if (n == 1) offsets->append({0, 0});
  if (n < 2) return;
  Vec2 before = road_left_normal(p[0], p[1]);
  offsets->append(before);
  for (uint32_t i = 1; i + 1 < n; ++i) {
    Vec2 after = road_left_normal(p[i], p[i + 1]);
    Vec2 a = p[i] - p[i - 1], b = p[i + 1] - p[i];
    float c = vec2_cross(a, b);
    if (std::fabs(c) <= kMitreMinCross) {
      offsets->append(before);
    } else {
      float k = (before.y - after.y) * b.x + (after.x - before.x) * b.y;
      offsets->append(before + a * (k / c));
    }
    before = after;
  }
  offsets->append(before);
}

void fill_pair(const MicroVector<Vec2>& centre, const MicroVector<Vec2>& unit, float offset,
               MicroVector<Vec2>* left, MicroVector<Vec2>* right) {
  left->clear();
  right->clear();
  left->reserve_exact(centre.size);
  right->reserve_exact(centre.size);
  for (uint32_t i = 0; i < centre.size; ++i) {
    left->append(centre[i] + unit[i] * offset);
    right->append(centre[i] - unit[i] * offset);
  }
}

// The foot of a hill's slope: the full foot between the ramps, widening from the previous segment's
// foot over the entry ramp and closing in to the verge line over the exit ramp.
void build_hill_lines(Road* road, uint32_t row, const MicroVector<Vec2>& unit) {
  RoadSegment& s = road->segments[row];
  int32_t n = int32_t(s.centre_points.size);
  int32_t entry = s.hill_entry_samples, exit = s.hill_exit_samples;
  float verge = road_half_width(s) + kRoadVergeWidth;
  float rise = kRoadHillFootPerLevel * float(s.level);
  float full = verge + rise;
  float from = row >= 1 ? verge + kRoadHillFootPerLevel * float(road->segments[row - 1].level) : verge;
  s.left_hill_edge.clear();
  s.right_hill_edge.clear();
  s.left_hill_edge.reserve_exact(uint32_t(n));
  s.right_hill_edge.reserve_exact(uint32_t(n));
  for (int32_t i = 0; i < n; ++i) {
    float d = full;
    if (i == 0) {
      d = entry > 0 ? from : full;
    } else if (i == n - 1) {
      d = exit > 0 ? verge : full;
    } else if (i < entry) {
      d = from + (full - from) * float(i) / float(entry);
    } else if (i > n - 1 - exit) {
      d = verge + rise * float(n - 1 - i) / float(exit);
    }
    Vec2 p = s.centre_points[uint32_t(i)];
    s.left_hill_edge.append(p + unit[uint32_t(i)] * d);
    s.right_hill_edge.append(p - unit[uint32_t(i)] * d);
  }
}

// Moves *end (the end point of a line whose neighbouring point is `inner`) along the line through
// both onto the line through a and b, unless the two lines are nearly parallel.
void move_onto_line(Vec2* end, Vec2 inner, Vec2 a, Vec2 b) {
  Vec2 d1 = *end - inner, d2 = a - b;
  float d = vec2_cross(d1, d2);
  if (!(std::fabs(d) >= kJoinMinCross)) return;
  *end = (d2 * vec2_cross(*end, inner) - d1 * vec2_cross(a, b)) * (1.0f / d);
}

// The lines a join connects: road edges and borders always, verges between two bridges or two
// segments that are not, hill feet between two hill segments.
template <typename F>
void visit_joined_lines(RoadSegment& s, const RoadSegment& other, F&& f) {
  f(s.left_edge, other.left_edge);
  f(s.right_edge, other.right_edge);
  f(s.left_border_edge, other.left_border_edge);
  f(s.right_border_edge, other.right_border_edge);
  if (road_is_bridge(s) == road_is_bridge(other)) {
    f(s.left_verge_edge, other.left_verge_edge);
    f(s.right_verge_edge, other.right_verge_edge);
  }
  if (road_is_hill(s) && road_is_hill(other)) {
    f(s.left_hill_edge, other.left_hill_edge);
    f(s.right_hill_edge, other.right_hill_edge);
  }
}

// Of two neighbours of one effective width, the later one's first points are the shared ones: the
// earlier one takes them as its last points and the later one keeps them.
void join_with_prev(RoadSegment& s, const RoadSegment& prev) {
  if (prev.left_edge.empty() || road_effective_width(s) != road_effective_width(prev)) return;
  visit_joined_lines(s, prev, [](MicroVector<Vec2>& mine, const MicroVector<Vec2>& theirs) {
    if (!mine.empty() && !theirs.empty()) mine[0] = theirs[theirs.size - 1];
  });
}

// Of two neighbours of different widths, the later one keeps its own first points and each line of
// the earlier one ends where its last step meets the later one's start line: the line across its
// first centre point, taken from its centre points rather than from its joined edges, so that a
// rebuild of the earlier segment alone ends it where a build of both does.
void join_with_next(RoadSegment& s, const RoadSegment& next) {
  if (next.left_edge.empty() || next.centre_points.size < 2) return;
  if (road_effective_width(s) == road_effective_width(next)) {
    visit_joined_lines(s, next, [](MicroVector<Vec2>& mine, const MicroVector<Vec2>& theirs) {
      if (!mine.empty() && !theirs.empty()) mine[mine.size - 1] = theirs[0];
    });
    return;
  }
  Vec2 c = next.centre_points[0];
  Vec2 across = road_left_normal(c, next.centre_points[1]) * road_half_width(next);
  Vec2 a = c + across, b = c - across;
  visit_joined_lines(s, next, [&](MicroVector<Vec2>& mine, const MicroVector<Vec2>& theirs) {
    if (mine.size < 2 || theirs.empty()) return;
    uint32_t last = mine.size - 1;
    move_onto_line(&mine[last], mine[last - 1], a, b);
  });
}

}  // namespace

Vec2 road_left_normal(Vec2 a, Vec2 b) { return road_unit2({a.y - b.y, b.x - a.x}); }

void road_offset_lines(const MicroVector<Vec2>& centre, const RoadOffsetPair* pairs, uint32_t count) {
  MicroVector<Vec2> unit;
  unit_offsets(centre, &unit);
  for (uint32_t k = 0; k < count; ++k)
    fill_pair(centre, unit, pairs[k].offset, pairs[k].left, pairs[k].right);
}

void road_build_coarse_edges(Road* road, uint32_t row, bool last_of_set) {
  RoadSegment& s = road->segments[row];
  float half = float(road_width_as(s.width, s.bridge)) * 0.5f;
  RoadOffsetPair pair{&s.coarse_left_edge, &s.coarse_right_edge, half};
  road_offset_lines(s.centre_points, &pair, 1);
  s.coarse_box = kRoadEmptyBox;
  if (s.coarse_left_edge.empty()) return;
  uint32_t last = s.coarse_left_edge.size - 1;
  if (row >= 1 && !road->segments[row - 1].coarse_left_edge.empty()) {
    const RoadSegment& prev = road->segments[row - 1];
    s.coarse_left_edge[0] = prev.coarse_left_edge[prev.coarse_left_edge.size - 1];
    s.coarse_right_edge[0] = prev.coarse_right_edge[prev.coarse_right_edge.size - 1];
  }
  if (last_of_set && row + 1 < road->segments.size && !road->segments[row + 1].coarse_left_edge.empty()) {
    const RoadSegment& next = road->segments[row + 1];
    s.coarse_left_edge[last] = next.coarse_left_edge[0];
    s.coarse_right_edge[last] = next.coarse_right_edge[0];
  }
  AxisBox box{s.coarse_left_edge[0].x, s.coarse_left_edge[0].y, s.coarse_left_edge[0].x,
              s.coarse_left_edge[0].y};
  for (const MicroVector<Vec2>* line : {&s.coarse_left_edge, &s.coarse_right_edge}) {
    for (Vec2 p : *line) box = geom_box_with_point(box, p.x, p.y);
  }
  // A box that is not a number overlaps nothing, as the polyline test would find no crossing.
  bool finite = std::isfinite(box.min_x) && std::isfinite(box.min_y) && std::isfinite(box.max_x) &&
                std::isfinite(box.max_y);
  if (finite) s.coarse_box = box;
}

void road_build_edge_lines(Road* road, uint32_t row) {
  RoadSegment& s = road->segments[row];
  float hw = road_half_width(s);
  MicroVector<Vec2> unit;
  unit_offsets(s.centre_points, &unit);
  fill_pair(s.centre_points, unit, hw, &s.left_edge, &s.right_edge);
  fill_pair(s.centre_points, unit, hw + kRoadBorderWidth, &s.left_border_edge, &s.right_border_edge);
  if (road_is_bridge(s)) {
    // A bridge has no verge: its side lines end at the parapets.
    s.left_verge_edge.assign(s.left_border_edge);
    s.right_verge_edge.assign(s.right_border_edge);
  } else {
    fill_pair(s.centre_points, unit, hw + kRoadVergeWidth, &s.left_verge_edge, &s.right_verge_edge);
  }
  if (road_is_hill(s)) {
    build_hill_lines(road, row, unit);
  } else {
    s.left_hill_edge.clear();
    s.right_hill_edge.clear();
  }
}

void road_join_edges(Road* road, uint32_t row) {
  RoadSegment& s = road->segments[row];
  if (row >= 1) join_with_prev(s, road->segments[row - 1]);
  if (row + 1 < road->segments.size) join_with_next(s, road->segments[row + 1]);
}
