#pragma once

#include <initializer_list>

#include "common/road/road.h"

// A road through the positions, built point by point as the editor appends them, with arc tables
// and lengths built as the road reader leaves them.
inline void make_test_road(Road* road, std::initializer_list<Vec2> positions) {
  for (Vec2 p : positions) road_append_point(road, p);
  for (uint32_t i = 0; i < road->segments.size; ++i) road->buildarctable(i, 0.001f, 0);
  road->calclengths();
}

// Gives every segment the road's own arc table as its centreline samples, as the geometry builder
// would (with a finer table).
inline void copy_tables_to_samples(Road* road) {
  for (uint32_t i = 0; i < road->segments.size; ++i) road->segments[i].arc_samples.assign(road->arctables[i]);
}
