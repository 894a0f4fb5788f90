#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/rect.h"
#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"

// The raised surfaces of a track's hills, as plain triangles, for laying ground shadows onto them.

struct Road;

struct HillSurface {
  MicroVector<Point3> vertices;  // three per triangle, world positions
  OrientedRect footprint;        // the segment's hill outline
};

// One surface per hill segment (level not 0) of the roads: its slope triangles, its road strip as
// triangles, then its left and right side triangles.
MicroVector<HillSurface> model_collect_hill_surfaces(Road* const* roads, uint32_t road_count);

// The hills by where they lie, for finding the few that a small box may meet among thousands: a grid
// over their outlines' boxes.
class HillGrid {
 public:
  explicit HillGrid(const MicroVector<HillSurface>& hills);

  // The indices, ascending, of the hills whose outline box meets the box, and maybe a few more.
  void find(const AxisBox& box, std::vector<uint32_t>* out) const;

 private:
  bool cell_range(const AxisBox& box, int32_t range[4]) const;

  uint32_t hill_count_ = 0;
  AxisBox bounds_{};
  float inverse_cell_ = 0.0f;
  int32_t columns_ = 0, rows_ = 0;
  std::vector<uint32_t> first_in_cell_;  // per cell, into hills_in_cells_; one more at the end
  std::vector<uint32_t> hills_in_cells_;
  std::vector<uint32_t> everywhere_;  // hills whose box is not finite: candidates for every box
};
