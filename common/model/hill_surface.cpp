#include "common/model/hill_surface.h"

#include "common/road/road.h"

namespace {

void append_position(const RoadVertex& v, MicroVector<Point3>* out) {
  out->append({v.position[0], v.position[1], v.position[2]});
}

void append_positions(const MicroVector<RoadVertex>& list, MicroVector<Point3>* out) {
  for (const RoadVertex& v : list) append_position(v, out);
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
      const uint32_t strip_vertices = pairs >= 2 ? 6 * (pairs - 1) : 0;
      surface.vertices.reserve_exact(segment.hill_slope_mesh.size + strip_vertices +
                                     segment.left_side_mesh.size + segment.right_side_mesh.size);
      append_positions(segment.hill_slope_mesh, &surface.vertices);
      // The strip runs in (left, right) pairs; each step between two pairs is two triangles.
      for (uint32_t p = 0; p + 1 < pairs; ++p) {
        const RoadVertex* q = strip.data + 2 * p;  // L, R, L', R'
        for (int k : {0, 1, 3, 0, 3, 2}) append_position(q[k], &surface.vertices);
      }
      append_positions(segment.left_side_mesh, &surface.vertices);
      append_positions(segment.right_side_mesh, &surface.vertices);
    }
  }
  return surfaces;
}
