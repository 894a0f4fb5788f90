/*
 * Collects the triangles of raised road segments and indexes their outlines in a uniform grid, so
 * that a small box can be matched to nearby hills without testing them all. The grid stores hill
 * indices, not surfaces, so its answers hold only for the list it was built from, in the same
 * order. Construction and lookup share cell_range, which makes a hill and a box that meet land in
 * at least one common cell.
 */
#include "common/model/hill_surface.h"

#include <algorithm>
#include <cmath>

#include "common/road/road.h"

namespace {

void append_position(const RoadVertex& v, MicroVector<Point3>* out) {
  out->append({v.position[0], v.position[1], v.position[2]});
}

void append_positions(const MicroVector<RoadVertex>& list, MicroVector<Point3>* out) {
  for (const RoadVertex& v : list) append_position(v, out);
}

// A grid cell's side: a few tree shadows wide; the grid grows its cells past kMaxCells per side.
constexpr float kHillCell = 32.0f;
constexpr int32_t kMaxCells = 512;

// False for infinities and for NaN, neither of which can be turned into a cell number.
bool finite_box(const AxisBox& b) {
  return std::isfinite(b.min_x) && std::isfinite(b.min_y) && std::isfinite(b.max_x) && std::isfinite(b.max_y);
}

}  // namespace

MicroVector<HillSurface> model_collect_hill_surfaces(Road* const* roads, uint32_t road_count) {
  MicroVector<HillSurface> surfaces;
  for (uint32_t r = 0; r < road_count; ++r) {
    for (const RoadSegment& segment : roads[r]->segments) {
      if (segment.level == 0) continue;
      HillSurface& surface = surfaces.append(HillSurface());
      surface.footprint = segment.hill_outline;
      const MicroVector<RoadVertex>& strip = segment.road_mesh;
      const uint32_t pairs = strip.size / 2;
      // Five pairs make four steps and 24 vertices. The guard stops pairs - 1 from wrapping round
      // when there are no pairs; an odd last vertex is left out by the division.
      const uint32_t strip_vertices = pairs >= 2 ? 6 * (pairs - 1) : 0;
      surface.vertices.reserve_exact(segment.hill_slope_mesh.size + strip_vertices +
                                     segment.left_side_mesh.size + segment.right_side_mesh.size);
      append_positions(segment.hill_slope_mesh, &surface.vertices);
      // The strip runs in (left, right) pairs; each step between two pairs is two triangles.
      for (uint32_t p = 0; p + 1 < pairs; ++p) {
        const RoadVertex* q = strip.data + 2 * p;  // L, R, L', R'
        // Two triangles, L R R' and L R' L', which share the diagonal and wind the same way.
        for (int k : {0, 1, 3, 0, 3, 2}) append_position(q[k], &surface.vertices);
      }
      append_positions(segment.left_side_mesh, &surface.vertices);
      append_positions(segment.right_side_mesh, &surface.vertices);
    }
  }
  return surfaces;
}

HillGrid::HillGrid(const MicroVector<HillSurface>& hills) : hill_count_(hills.size) {
  bool any = false;
  for (uint32_t i = 0; i < hills.size; ++i) {
    const AxisBox& b = hills[i].footprint.box;
    if (!finite_box(b)) {
      // Such a box would spoil the bounds and cell size for all other hills, so its index is kept
      // aside and find adds it to every answer.
      everywhere_.push_back(i);
      continue;
    }
    bounds_ = any ? geom_box_union(bounds_, b) : b;
    any = true;
  }
  if (!any) return;
  const float side = std::max(bounds_.max_x - bounds_.min_x, bounds_.max_y - bounds_.min_y);
  // Dividing by one less than the limit leaves room for the + 1 below. A longest side of 3,200
  // keeps cells of 32 and gives 101 of them; a side of 32,704 needs cells of 64 and gives 512.
  inverse_cell_ = 1.0f / std::max(kHillCell, side / static_cast<float>(kMaxCells - 1));
  columns_ = static_cast<int32_t>((bounds_.max_x - bounds_.min_x) * inverse_cell_) + 1;
  rows_ = static_cast<int32_t>((bounds_.max_y - bounds_.min_y) * inverse_cell_) + 1;
  first_in_cell_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_) + 1, 0);
  int32_t range[4];
  // The first pass counts the hills of each cell, the second stores their indices. Counts go one
  // entry late, so the running sum turns them into starts: counts 2, 0, 3 become 0, 2, 2, 5, and
  // cell c owns the entries from [c] up to [c + 1].
  for (int pass = 0; pass < 2; ++pass) {
    // Write positions for the second pass, copied so that the starts themselves stay unchanged.
    std::vector<uint32_t> filled(first_in_cell_.begin(), first_in_cell_.end() - 1);
    for (uint32_t i = 0; i < hills.size; ++i) {
      if (!finite_box(hills[i].footprint.box) || !cell_range(hills[i].footprint.box, range)) continue;
      for (int32_t y = range[1]; y <= range[3]; ++y) {
        for (int32_t x = range[0]; x <= range[2]; ++x) {
          const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x);
          if (pass == 0) {
            ++first_in_cell_[cell + 1];
          } else {
            hills_in_cells_[filled[cell]++] = i;
          }
        }
      }
    }
    if (pass == 0) {
      for (size_t c = 1; c < first_in_cell_.size(); ++c) first_in_cell_[c] += first_in_cell_[c - 1];
      hills_in_cells_.resize(first_in_cell_.back());
    }
  }
}

bool HillGrid::cell_range(const AxisBox& box, int32_t range[4]) const {
  // No columns means that no hill has a finite box. Boxes that only touch the bounds still count
  // as meeting them.
  if (columns_ == 0 || box.max_x < bounds_.min_x || box.min_x > bounds_.max_x || box.max_y < bounds_.min_y ||
      box.min_y > bounds_.max_y) {
    return false;
  }
  auto cell = [this](float offset, int32_t count) {
    // The clamp sends the parts of a box that reach past the bounds to the border cells.
    return std::clamp(static_cast<int32_t>(std::floor(offset * inverse_cell_)), 0, count - 1);
  };
  range[0] = cell(box.min_x - bounds_.min_x, columns_);
  range[1] = cell(box.min_y - bounds_.min_y, rows_);
  range[2] = cell(box.max_x - bounds_.min_x, columns_);
  range[3] = cell(box.max_y - bounds_.min_y, rows_);
  return true;
}

void HillGrid::find(const AxisBox& box, std::vector<uint32_t>* out) const {
  out->clear();
  if (!finite_box(box)) {
    for (uint32_t i = 0; i < hill_count_; ++i) out->push_back(i);
    return;
  }
  out->insert(out->end(), everywhere_.begin(), everywhere_.end());
  int32_t range[4];
  if (cell_range(box, range)) {
    for (int32_t y = range[1]; y <= range[3]; ++y) {
      for (int32_t x = range[0]; x <= range[2]; ++x) {
        const size_t cell = static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x);
        out->insert(out->end(), hills_in_cells_.begin() + first_in_cell_[cell],
                    hills_in_cells_.begin() + first_in_cell_[cell + 1]);
      }
    }
  }
  // A hill is listed once in each cell it covers, so a box over several cells can collect it
  // repeatedly; unique removes only neighbouring repeats and therefore needs the sort.
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
}
