#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"

// An undirected weighted edge between vertices a and b.
struct SpanningTreeEdge {
  uint32_t a;
  uint32_t b;
  float weight;
};

// Minimum spanning tree (a forest when the graph is not connected) of the vertices 0..vertex_count-1
// by Kruskal's algorithm. Sorts `edges` in place by ascending weight (equal weights in no set order)
// and returns the chosen edges in that order, on heap_allocator. An edge naming a vertex outside
// the range stops the program.
MicroVector<SpanningTreeEdge> utils_build_spanning_tree(MicroVector<SpanningTreeEdge>* edges,
                                                        uint32_t vertex_count);
