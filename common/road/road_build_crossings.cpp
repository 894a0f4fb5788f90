#include <algorithm>
#include <cmath>

#include "common/road/road_build_steps.h"
#include "common/road/road_queries.h"

namespace {

// A cell holds about this many boxes on a road spread evenly over its bounds.
constexpr float kBoxesPerCell = 2.0f;
// Cells per axis at most, so that one enormous box cannot make the grid huge.
constexpr uint32_t kMaxCellsPerAxis = 1024;

bool boxes_overlap(const AxisBox& a, const AxisBox& b) {
  return a.min_x <= b.max_x && b.min_x <= a.max_x && a.min_y <= b.max_y && b.min_y <= a.max_y;
}

bool is_empty(const AxisBox& b) { return b.min_x > b.max_x; }

// What the test reads of each segment, gathered once: segments are large records, and the grid and
// the passes below visit every one of them.
struct Entry {
  AxisBox box;  // empty for a segment that takes no part: a hill, or one without coarse edges
  int32_t first_crossing;
  uint8_t bridge;
  uint8_t hill;  // never raised and never crossed
};

void gather(const Road& road, MicroVector<Entry>* entries) {
  entries->resize_exact(road.segments.size);
  for (uint32_t i = 0; i < road.segments.size; ++i) {
    const RoadSegment& s = road.segments[i];
    bool hill = s.level > 0;
    (*entries)[i] = {hill ? kRoadEmptyBox : s.coarse_box, s.first_crossing, s.bridge, hill};
  }
}

bool coarse_edges_cross(const RoadSegment& a, const RoadSegment& b) {
  return road_intersect_polylines(a.coarse_left_edge, b.coarse_left_edge) ||
         road_intersect_polylines(a.coarse_left_edge, b.coarse_right_edge) ||
         road_intersect_polylines(a.coarse_right_edge, b.coarse_left_edge) ||
         road_intersect_polylines(a.coarse_right_edge, b.coarse_right_edge);
}

// A uniform grid over the coarse boxes of the segments that take part: each is listed in every cell
// its box touches, cells in row-major order (a counting sort, no allocation per cell).
class BoxGrid {
 public:
  explicit BoxGrid(const MicroVector<Entry>& entries)
      : entries_(entries), starts_(scratch_allocator), rows_(scratch_allocator) {
    uint32_t n = entries.size;
    AxisBox bounds = kRoadEmptyBox;
    for (const Entry& e : entries) bounds = geom_box_union(bounds, e.box);
    if (is_empty(bounds)) bounds = {0, 0, 0, 0};
    origin_ = {bounds.min_x, bounds.min_y};
    float extent = std::max(bounds.max_x - bounds.min_x, bounds.max_y - bounds.min_y);
    auto per_axis = uint32_t(std::ceil(std::sqrt(float(n) / kBoxesPerCell)));
    per_axis = std::clamp(per_axis, 1u, kMaxCellsPerAxis);
    cell_ = extent > 0 ? extent / float(per_axis) : 1.0f;
    columns_ = std::min(uint32_t((bounds.max_x - bounds.min_x) / cell_) + 1, kMaxCellsPerAxis);
    lines_ = std::min(uint32_t((bounds.max_y - bounds.min_y) / cell_) + 1, kMaxCellsPerAxis);

    starts_.resize_exact(columns_ * lines_ + 1);
    for (uint32_t& start : starts_) start = 0;
    for_each_listing([this](uint32_t cell, uint32_t) { ++starts_[cell + 1]; });
    for (uint32_t c = 1; c < starts_.size; ++c) starts_[c] += starts_[c - 1];
    rows_.resize_exact(starts_[starts_.size - 1]);
    MicroVector<uint32_t> fill(scratch_allocator);
    fill.assign(starts_);
    for_each_listing([&](uint32_t cell, uint32_t row) { rows_[fill[cell]++] = row; });
  }

  // Calls f(row) once for every listed segment whose box overlaps `box`: a pair is reported in the
  // one cell that holds the lower corner of the two boxes' overlap.
  template <typename F>
  void for_each_near(const AxisBox& box, F&& f) const {
    if (is_empty(box)) return;
    CellRange r = range(box);
    for (uint32_t y = r.y0; y <= r.y1; ++y) {
      for (uint32_t x = r.x0; x <= r.x1; ++x) {
        uint32_t cell = y * columns_ + x;
        for (uint32_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
          uint32_t row = rows_[k];
          const AxisBox& other = entries_[row].box;
          if (!boxes_overlap(box, other)) continue;
          if (column(std::max(box.min_x, other.min_x)) != x || line(std::max(box.min_y, other.min_y)) != y)
            continue;
          f(row);
        }
      }
    }
  }

 private:
  struct CellRange {
    uint32_t x0, y0, x1, y1;
  };

  uint32_t axis_cell(float v, float origin, uint32_t count) const {
    float c = std::floor((v - origin) / cell_);
    if (!(c > 0)) return 0;
    return c >= float(count - 1) ? count - 1 : uint32_t(c);
  }
  uint32_t column(float x) const { return axis_cell(x, origin_.x, columns_); }
  uint32_t line(float y) const { return axis_cell(y, origin_.y, lines_); }
  CellRange range(const AxisBox& b) const {
    return {column(b.min_x), line(b.min_y), column(b.max_x), line(b.max_y)};
  }

  template <typename F>
  void for_each_listing(F&& f) const {
    for (uint32_t i = 0; i < entries_.size; ++i) {
      if (is_empty(entries_[i].box)) continue;
      CellRange r = range(entries_[i].box);
      for (uint32_t y = r.y0; y <= r.y1; ++y) {
        for (uint32_t x = r.x0; x <= r.x1; ++x) f(y * columns_ + x, i);
      }
    }
  }

  const MicroVector<Entry>& entries_;
  Vec2 origin_{};
  float cell_ = 1;
  uint32_t columns_ = 1;
  uint32_t lines_ = 1;
  MicroVector<uint32_t> starts_;
  MicroVector<uint32_t> rows_;
};

// The first segment from a + 2 on that takes part and crosses a, or -1.
int32_t first_crossing_of(const Road& road, const MicroVector<Entry>& entries, const BoxGrid& grid,
                          uint32_t a) {
  if (is_empty(entries[a].box)) return -1;
  const RoadSegment& sa = road.segments[a];
  int32_t first = -1;
  grid.for_each_near(entries[a].box, [&](uint32_t j) {
    if (j < a + 2 || (first >= 0 && j >= uint32_t(first))) return;
    if (coarse_edges_cross(sa, road.segments[j])) first = int32_t(j);
  });
  return first;
}

}  // namespace

void road_find_crossings(Road* road, const MicroSet& rows, const MicroVector<AxisBox>& old_boxes,
                         MicroVector<uint8_t>* bridges) {
  uint32_t n = road->segments.size;
  MicroVector<Entry> entries(scratch_allocator);
  gather(*road, &entries);
  BoxGrid grid(entries);

  // A segment looks for its first crossing again when it has not looked yet, when its own coarse
  // edges were rebuilt, or when those of a later segment were rebuilt near it, old place or new.
  uint32_t k = 0;
  for (int32_t row : rows) {
    auto look_again = [&](uint32_t a) {
      if (a + 2 <= uint32_t(row)) entries[a].first_crossing = kRoadCrossingUnknown;
    };
    grid.for_each_near(old_boxes[k++], look_again);
    grid.for_each_near(entries[uint32_t(row)].box, look_again);
    entries[uint32_t(row)].first_crossing = kRoadCrossingUnknown;
  }
  for (uint32_t a = 0; a < n; ++a) {
    if (entries[a].first_crossing != kRoadCrossingUnknown) continue;
    entries[a].first_crossing = first_crossing_of(*road, entries, grid, a);
    road->segments[a].first_crossing = entries[a].first_crossing;
  }

  // The search of segment a ends at the first user bridge from a + 2 on that is not a hill.
  bridges->resize_exact(n);
  uint32_t search_end = n;
  for (uint32_t a = n; a-- > 0;) {
    if (a + 2 < n && entries[a + 2].bridge && !entries[a + 2].hill) search_end = a + 2;
    int32_t first = entries[a].first_crossing;
    bool crossed = !entries[a].hill && first >= 0 && uint32_t(first) < search_end;
    (*bridges)[a] = entries[a].bridge || crossed ? 1 : 0;
  }
}
