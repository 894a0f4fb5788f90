/*
 * Feeds small graphs to the spanning tree builder and compares the chosen edges by weight, in the
 * order they are returned. The builder sorts the caller's edges in place, lightest first, and
 * keeps an edge only if it joins two parts that were still separate.
 */
#include "common/utils/spanning_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

MicroVector<SpanningTreeEdge> edges_of(const std::vector<SpanningTreeEdge>& list) {
  MicroVector<SpanningTreeEdge> edges;
  for (const SpanningTreeEdge& edge : list) edges.append(edge);
  return edges;
}

std::vector<float> weights_of(const MicroVector<SpanningTreeEdge>& edges) {
  std::vector<float> weights;
  for (const SpanningTreeEdge& edge : edges) weights.push_back(edge.weight);
  return weights;
}

TEST(SpanningTree, PicksTheLightestEdgesThatJoinNewParts) {
  struct Case {
    const char* name;
    uint32_t vertices;
    std::vector<SpanningTreeEdge> edges;
    std::vector<float> chosen;
  };
  const Case cases[] = {
      {"triangle", 3, {{0, 1, 3}, {1, 2, 1}, {0, 2, 2}}, {1, 2}},
      // The heaviest edge closes a cycle; the cheap chord replaces two medium edges.
      {"square with chord", 4, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 9}, {0, 2, 1}}, {1, 4, 4}},
      {"two separate parts", 5, {{0, 1, 2}, {2, 3, 1}, {3, 4, 5}, {2, 4, 3}}, {1, 2, 3}},
      {"self loop and parallel edges", 2, {{0, 0, 0}, {0, 1, 7}, {1, 0, 6}}, {6}},
      {"no edges", 4, {}, {}},
  };
  for (const Case& c : cases) {
    MicroVector<SpanningTreeEdge> edges = edges_of(c.edges);
    MicroVector<SpanningTreeEdge> tree = utils_build_spanning_tree(&edges, c.vertices);
    // In the square with chord, 0-2 (1) joins first; of the three edges of weight 4, one closes
    // the cycle 0-1-2 and two bring in vertices 1 and 3. Only weights are compared, as equal edges
    // may sort either way.
    EXPECT_EQ(weights_of(tree), c.chosen) << c.name;
    EXPECT_EQ(tree.allocator, &heap_allocator);
    EXPECT_EQ(edges.size, c.edges.size()) << "the input keeps every edge";
  }
}

TEST(SpanningTree, SortsTheInputInPlaceEvenWithANaNWeight) {
  // NaN compares false with every number, so a plain less-than gives a sort no consistent order.
  // It has to end up last; the edges 1, 2 and 5 already join all four vertices.
  MicroVector<SpanningTreeEdge> edges = edges_of({{0, 1, 5}, {1, 2, NAN}, {0, 2, 1}, {2, 3, 2}});
  MicroVector<SpanningTreeEdge> tree = utils_build_spanning_tree(&edges, 4);
  EXPECT_EQ(edges[0].weight, 1);
  EXPECT_EQ(edges[1].weight, 2);
  EXPECT_EQ(edges[2].weight, 5);
  EXPECT_EQ(tree.size, 3u);
}

TEST(SpanningTree, PathCompressionOnALongChain) {
  // A chain built from its far end makes deep union-find trees unless they are kept flat.
  MicroVector<SpanningTreeEdge> edges;
  const uint32_t count = 2000;
  // Weights run from 1 at edge 1998-1999 to 1999 at edge 0-1, and v > 0 stops before v - 1 would
  // wrap.
  for (uint32_t v = count - 1; v > 0; --v) edges.append({v - 1, v, static_cast<float>(count - v)});
  // These 999 edges sort last, when all vertices are joined, so each one closes a cycle.
  for (uint32_t v = 0; v + 2 < count; v += 2) edges.append({v, v + 2, 5000.0f});
  MicroVector<SpanningTreeEdge> tree = utils_build_spanning_tree(&edges, count);
  EXPECT_EQ(tree.size, count - 1);
  for (const SpanningTreeEdge& edge : tree) EXPECT_LT(edge.weight, 5000.0f);
}

TEST(SpanningTreeDeathTest, VertexOutsideTheRangeStops) {
  MicroVector<SpanningTreeEdge> edges = edges_of({{0, 3, 1}});
  EXPECT_DEATH(utils_build_spanning_tree(&edges, 3), "edge 0-3 names a vertex beyond 3");
}

}  // namespace
