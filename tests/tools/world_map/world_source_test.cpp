// The world's shapes out of a countries topology: the land's rings joined from their arcs (reversed
// where the topology says), and as borders only the arcs two countries share.
#include "tools/world_map/world_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two countries side by side on one island: A west of longitude -8, B east of it, sharing arc 1 (that
// meridian). In steps of one degree from (-10, -10).
const char* const kTopology = R"({
  "type": "Topology",
  "transform": {"scale": [1, 1], "translate": [-10, -10]},
  "arcs": [
    [[2, 0], [-2, 0], [0, 4], [2, 0]],
    [[2, 4], [0, -4]],
    [[2, 0], [2, 0], [0, 4], [-2, 0]]
  ],
  "objects": {
    "countries": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0, 1]], "properties": {"name": "A"}},
      {"type": "MultiPolygon", "arcs": [[[2, -2]]], "properties": {"name": "B"}}
    ]},
    "land": {"type": "GeometryCollection", "geometries": [
      {"type": "MultiPolygon", "arcs": [[[0, -3]]]}
    ]}
  }
})";

std::vector<std::pair<float, float>> points(const WorldLine& line) {
  std::vector<std::pair<float, float>> out;
  for (const WorldPoint& p : line.points) out.emplace_back(p.longitude, p.latitude);
  return out;
}

TEST(WorldSource, TheLandIsItsRingsAndTheBordersTheSharedArcs) {
  std::vector<std::string> faults;
  const WorldShapes shapes = world_source_read(kTopology, &faults);
  EXPECT_TRUE(faults.empty());
  ASSERT_EQ(shapes.land.size(), 1u);
  // Arc 0, then arc 2 walked backwards without its first point (arc 0's end).
  const std::vector<std::pair<float, float>> ring = {{-8, -10}, {-10, -10}, {-10, -6}, {-8, -6},
                                                     {-6, -6},  {-6, -10},  {-8, -10}};
  EXPECT_EQ(points(shapes.land[0]), ring);
  ASSERT_EQ(shapes.borders.size(), 1u) << "only arc 1 has two countries";
  EXPECT_EQ(points(shapes.borders[0]), (std::vector<std::pair<float, float>>{{-8, -6}, {-8, -10}}));
}

TEST(WorldSource, AFaultyTopologyIsReportedAndMakesNothing) {
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"not JSON", "{"},
      {"no land", R"({"transform": {"scale": [1, 1], "translate": [0, 0]}, "arcs": [], "objects": {}})"},
      {"an arc out of range",
       std::string(kTopology).replace(std::string(kTopology).find("[[0, 1]]"), 8, "[[0, 9]]")},
      {"a geometry of another type",
       std::string(kTopology).replace(std::string(kTopology).find("\"Polygon\""), 9, "\"Point\"")},
  };
  for (const auto& c : cases) {
    std::vector<std::string> faults;
    const WorldShapes shapes = world_source_read(c.text, &faults);
    EXPECT_FALSE(faults.empty()) << c.why;
    EXPECT_TRUE(shapes.land.empty() && shapes.borders.empty()) << c.why;
  }
}

}  // namespace
