#include <algorithm>
#include <cmath>

#include "common/road/road_build_steps.h"
#include "common/road/road_queries.h"

namespace {

// A cell holds about this many boxes on a road spread evenly over its bounds.
constexpr float kBoxesPerCell = 2.0f;
// Cells per axis at most, so that one enormous box cannot make the grid huge.
constexpr uint32_t kMaxCellsPerAxis = 1024;

bool is_hill_level(const RoadSegment& s) { return s.level > 0; }

// The box around both coarse edges; false for a segment without them.
bool coarse_box(const RoadSegment& s, AxisBox* box) {
  if (s.coarse_left_edge.empty() || s.coarse_right_edge.empty()) return false;
  AxisBox b{s.coarse_left_edge[0].x, s.coarse_left_edge[0].y, s.coarse_left_edge[0].x,
            s.coarse_left_edge[0].y};
  auto grow = [&b](const MicroVector<Vec2>& line) {
    for (Vec2 p : line) {
      b.min_x = std::min(b.min_x, p.x);
      b.min_y = std::min(b.min_y, p.y);
      b.max_x = std::max(b.max_x, p.x);
      b.max_y = std::max(b.max_y, p.y);
    }
  };
  grow(s.coarse_left_edge);
  grow(s.coarse_right_edge);
  *box = b;
  return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y);
}

bool boxes_overlap(const AxisBox& a, const AxisBox& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

bool coarse_edges_cross(const RoadSegment& a, const RoadSegment& b) {
  return road_intersect_polylines(a.coarse_left_edge, b.coarse_left_edge) ||
         road_intersect_polylines(a.coarse_left_edge, b.coarse_right_edge) ||
         road_intersect_polylines(a.coarse_right_edge, b.coarse_left_edge) ||
         road_intersect_polylines(a.coarse_right_edge, b.coarse_right_edge);
}

// A uniform grid over the segments' coarse boxes: each segment is listed in every cell its box
// touches, cells in row-major order, segments of a cell in ascending order.
class BoxGrid {
 public:
  BoxGrid(const MicroVector<AxisBox>& boxes, const MicroVector<uint8_t>& valid)
      : starts_(scratch_allocator), rows_(scratch_allocator) {
    AxisBox bounds{0, 0, 0, 0};
    bool any = false;
    for (uint32_t i = 0; i < boxes.size; ++i) {
      if (!valid[i]) continue;
      bounds = any ? geom_box_union(bounds, boxes[i]) : boxes[i];
      any = true;
    }
    origin_ = {bounds.min_x, bounds.min_y};
    float extent = std::max(bounds.max_x - bounds.min_x, bounds.max_y - bounds.min_y);
    auto per_axis = uint32_t(std::ceil(std::sqrt(float(boxes.size) / kBoxesPerCell)));
    per_axis = std::clamp(per_axis, 1u, kMaxCellsPerAxis);
    cell_ = extent > 0 ? extent / float(per_axis) : 1.0f;
    columns_ = uint32_t(std::floor((bounds.max_x - bounds.min_x) / cell_)) + 1;
    rows_count_ = uint32_t(std::floor((bounds.max_y - bounds.min_y) / cell_)) + 1;

    // Counting sort: cell sizes, their starts, then the segments.
    starts_.resize_exact(columns_ * rows_count_ + 1);
    for (uint32_t& start : starts_) start = 0;
    for_each_listing(boxes, valid, [this](uint32_t cell, uint32_t) { ++starts_[cell + 1]; });
    for (uint32_t c = 1; c < starts_.size; ++c) starts_[c] += starts_[c - 1];
    rows_.resize_exact(starts_[starts_.size - 1]);
    MicroVector<uint32_t> fill(scratch_allocator);
    fill.assign(starts_);
    for_each_listing(boxes, valid, [&](uint32_t cell, uint32_t row) { rows_[fill[cell]++] = row; });
  }

  // Calls f(row) once for every listed segment whose box may overlap `box`: each pair is reported
  // in one cell only, the one holding the lower corner of the two boxes' overlap.
  template <typename F>
  bool any_of_near(const AxisBox& box, const MicroVector<AxisBox>& boxes, F&& f) const {
    CellRange r = range(box);
    for (uint32_t y = r.y0; y <= r.y1; ++y) {
      for (uint32_t x = r.x0; x <= r.x1; ++x) {
        uint32_t cell = y * columns_ + x;
        for (uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
          uint32_t row = rows_[k];
          const AxisBox& other = boxes[row];
          if (!boxes_overlap(box, other)) continue;
          if (column(std::max(box.min_x, other.min_x)) != x || line(std::max(box.min_y, other.min_y)) != y)
            continue;
          if (f(row)) return true;
        }
      }
    }
    return false;
  }

 private:
  struct CellRange {
    uint32_t x0, y0, x1, y1;
  };

  uint32_t axis_cell(float v, float origin, uint32_t count) const {
    float c = std::floor((v - origin) / cell_);
    if (!(c > 0)) return 0;
    return std::min(uint32_t(c), count - 1);
  }
  uint32_t column(float x) const { return axis_cell(x, origin_.x, columns_); }
  uint32_t line(float y) const { return axis_cell(y, origin_.y, rows_count_); }
  CellRange range(const AxisBox& b) const {
    return {column(b.min_x), line(b.min_y), column(b.max_x), line(b.max_y)};
  }

  template <typename F>
  void for_each_listing(const MicroVector<AxisBox>& boxes, const MicroVector<uint8_t>& valid, F&& f) const {
    for (uint32_t i = 0; i < boxes.size; ++i) {
      if (!valid[i]) continue;
      CellRange r = range(boxes[i]);
      for (uint32_t y = r.y0; y <= r.y1; ++y) {
        for (uint32_t x = r.x0; x <= r.x1; ++x) f(y * columns_ + x, i);
      }
    }
  }

  Vec2 origin_{};
  float cell_ = 1;
  uint32_t columns_ = 1;
  uint32_t rows_count_ = 1;
  MicroVector<uint32_t> starts_;
  MicroVector<uint32_t> rows_;
};

}  // namespace

void road_find_crossings(const Road& road, MicroVector<uint8_t>* bridges) {
  uint32_t n = road.segments.size;
  bridges->clear();
  bridges->reserve_exact(n);
  for (const RoadSegment& s : road.segments) bridges->append(s.bridge ? 1 : 0);
  if (n < 3) return;

  MicroVector<AxisBox> boxes(scratch_allocator);
  MicroVector<uint8_t> valid(scratch_allocator);
  boxes.resize_exact(n);
  valid.resize_exact(n);
  for (uint32_t i = 0; i < n; ++i) {
    const RoadSegment& s = road.segments[i];
    valid[i] = !is_hill_level(s) && coarse_box(s, &boxes[i]) ? 1 : 0;
  }
  // The search of segment a ends at the first user bridge from a + 2 on that is not a hill.
  MicroVector<uint32_t> search_end(scratch_allocator);
  search_end.resize_exact(n + 1);
  search_end[n] = n;
  for (uint32_t j = n; j-- > 0;) {
    const RoadSegment& s = road.segments[j];
    search_end[j] = s.bridge && !is_hill_level(s) ? j : search_end[j + 1];
  }

  BoxGrid grid(boxes, valid);
  for (uint32_t a = 0; a + 2 < n; ++a) {
    if (!valid[a] || (*bridges)[a]) continue;  // a user bridge is raised already
    uint32_t end = search_end[a + 2];
    const RoadSegment& sa = road.segments[a];
    bool crosses = grid.any_of_near(boxes[a], boxes, [&](uint32_t j) {
      return j >= a + 2 && j < end && coarse_edges_cross(sa, road.segments[j]);
    });
    if (crosses) (*bridges)[a] = 1;
  }
}
