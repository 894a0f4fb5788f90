// Land rings cut at the date line: a ring across it gives a piece on each side, one round a pole is
// closed over it, one along a parallel gives nothing, and any other ring stays as it is.
#include "tools/world_map/date_line.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Points as (longitude, latitude): x before y reads like the map.
using Points = std::vector<std::pair<float, float>>;

WorldLine ring(const Points& points) {
  WorldLine line;
  for (const auto& [longitude, latitude] : points) line.points.push_back({latitude, longitude});
  return line;
}

std::vector<Points> pieces_of(const Points& points) {
  std::vector<Points> pieces;
  for (const WorldLine& piece : land_ring_pieces(ring(points))) {
    Points out;
    for (const WorldPoint& p : piece.points) out.emplace_back(p.longitude, p.latitude);
    pieces.push_back(out);
  }
  return pieces;
}

TEST(DateLine, RingsAreCutAtTheDateLineAndClosedOverThePoles) {
  const struct {
    const char* why;
    Points ring;
    std::vector<Points> pieces;
  } cases[] = {
      {"an island away from the date line",
       {{10, 50}, {12, 50}, {12, 52}, {10, 50}},
       {{{10, 50}, {12, 50}, {12, 52}, {10, 50}}}},
      {"an island across the date line: a piece on each side",
       {{170, 60}, {-170, 60}, {-170, 62}, {170, 62}, {170, 60}},
       {{{-180, 60}, {-170, 60}, {-170, 62}, {-180, 62}, {-180, 60}},
        {{170, 60}, {180, 60}, {180, 62}, {170, 62}, {170, 60}}}},
      {"an island that ends on the date line stays on its side",
       {{178, -17}, {180, -17}, {180, -16}, {178, -17}},
       {{{178, -17}, {180, -17}, {180, -16}, {178, -17}}}},
      {"a coast round the south pole, closed over it",
       {{-180, -70}, {-60, -65}, {60, -68}, {-180, -70}},
       {{{-180, -70}, {-60, -65}, {60, -68}, {180, -70}, {180, -90}, {-180, -90}, {-180, -70}}}},
      {"a coast round the north pole, closed over it",
       {{180, 80}, {60, 82}, {-60, 81}, {180, 80}},
       {{{180, 80}, {60, 82}, {-60, 81}, {-180, 80}, {-180, 90}, {180, 90}, {180, 80}}}},
      {"a ring along one parallel encloses nothing", {{-180, -89.999f}, {170, -89.999f}, {10, -89.999f}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces_of(c.ring), c.pieces) << c.why;
}

}  // namespace
