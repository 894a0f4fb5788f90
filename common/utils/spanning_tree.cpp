#include "common/utils/spanning_tree.h"

#include <algorithm>
#include <compare>
#include <utility>

#include "platform/base/log.h"

namespace {

// Union-find over the vertices with union by rank and path compression.
struct DisjointSets {
  MicroVector<uint32_t> parent;
  MicroVector<uint32_t> rank;

  explicit DisjointSets(uint32_t count) {
    parent.reserve_exact(count);
    rank.reserve_exact(count);
    for (uint32_t v = 0; v < count; ++v) {
      parent.append(v);
      rank.append(0);
    }
  }

  uint32_t root(uint32_t v) {
    uint32_t top = v;
    while (parent[top] != top) top = parent[top];
    while (parent[v] != top) v = std::exchange(parent[v], top);
    return top;
  }

  // Joins the sets of a and b; false when they already are one.
  bool unite(uint32_t a, uint32_t b) {
    uint32_t root_a = root(a);
    uint32_t root_b = root(b);
    if (root_a == root_b) return false;
    if (rank[root_a] < rank[root_b]) {
      parent[root_a] = root_b;
    } else {
      parent[root_b] = root_a;
      if (rank[root_a] == rank[root_b]) ++rank[root_a];
    }
    return true;
  }
};

}  // namespace

MicroVector<SpanningTreeEdge> utils_build_spanning_tree(MicroVector<SpanningTreeEdge>* edges,
                                                        uint32_t vertex_count) {
  for (const SpanningTreeEdge& edge : *edges) {
    if (edge.a >= vertex_count || edge.b >= vertex_count) {
      FATAL("spanning tree edge %u-%u names a vertex beyond %u", edge.a, edge.b, vertex_count);
    }
  }
  // A total order, so a NaN weight cannot break the sort.
  std::sort(edges->begin(), edges->end(), [](const SpanningTreeEdge& x, const SpanningTreeEdge& y) {
    return std::strong_order(x.weight, y.weight) < 0;
  });

  DisjointSets sets(vertex_count);
  MicroVector<SpanningTreeEdge> tree(&heap_allocator);
  for (const SpanningTreeEdge& edge : *edges) {
    if (sets.unite(edge.a, edge.b)) tree.append(edge);
  }
  return tree;
}
