/*
 * Joins two of a segment's edge lines into one closed outline by appending the first forwards and
 * the second backwards, each point lifted to the height stored at its own index.
 */
#include "common/road/road_edge_points.h"

namespace {

void append_edge(Shape* shape, const MicroVector<Vec2>& edge, const MicroVector<float>& heights,
                 bool backwards) {
  for (uint32_t k = 0; k < edge.size; ++k) {
    uint32_t i = backwards ? edge.size - 1 - k : k;
    // An edge longer than the height list puts its extra points at height 0.
    float z = i < heights.size ? heights[i] : 0;
    shape->points.append(Point3{edge[i].x, edge[i].y, z});
  }
}

}  // namespace

Shape road_get_edge_points(const Road& road, uint32_t segment, bool left_wide, bool right_wide) {
  Shape shape;
  shape.mode = GL_LINE_LOOP;
  if (segment >= road.segments.size) return shape;
  const RoadSegment& s = road.segments[segment];
  const MicroVector<Vec2>* first = &s.left_border_edge;
  const MicroVector<Vec2>* second = &s.right_border_edge;
  if (left_wide && right_wide) {
    first = &s.left_verge_edge;
    second = &s.right_verge_edge;
  } else if (left_wide) {
    first = &s.left_verge_edge;
  } else if (right_wide) {
    first = &s.right_verge_edge;
    // The lines swap sides here: the right verge runs forwards and the left border back.
    second = &s.left_border_edge;
  }
  shape.points.reserve_exact(first->size + second->size);
  append_edge(&shape, *first, s.heights, false);
  append_edge(&shape, *second, s.heights, true);
  return shape;
}
