#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct IndexedMeshPart;

// Which triangles of one mesh part share corners, from the identity of their vertices instead of a
// search of space. Two corners are one when their positions are exactly equal. A corner that another
// vertex lies near to without being on it (squared distance under the given one) or that is not finite
// is unknown: only a comparison of positions tells what it touches. A triangle is resolved when all
// its corners are known; one with a vertex index outside the part takes no part at all.
class MeshTopology {
 public:
  MeshTopology(const IndexedMeshPart& part, float near_distance2);

  // The three corners' identities of a triangle, kUnknown for an unknown corner.
  const int32_t* corners(int triangle) const { return &corner_ids_[3 * static_cast<size_t>(triangle)]; }
  bool resolved(int triangle) const {
    const int32_t* c = corners(triangle);
    return c[0] >= 0 && c[1] >= 0 && c[2] >= 0;
  }

  static constexpr int32_t kUnknown = -1;

  // Every triangle with the known identity at a corner, once per such corner.
  template <typename F>
  void for_each_at(int32_t identity, F&& f) const {
    for (int32_t k = first_at_[identity]; k < first_at_[identity + 1]; ++k) f(triangles_at_[k]);
  }

 private:
  // Per triangle three identities: the lowest index of the vertices at that position.
  std::vector<int32_t> corner_ids_;
  // The triangles at each identity, grouped by identity.
  std::vector<int32_t> first_at_;
  std::vector<int32_t> triangles_at_;
};
