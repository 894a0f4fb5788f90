/*
 * Collects the triangles that a query reports, with their part and index, and builds meshes of
 * unshared vertices whose triangle numbers a test can predict.
 */
#pragma once

#include <set>
#include <vector>

#include "common/physics/collision_shape.h"
#include "common/physics/indexed_triangle_mesh.h"

// Keeps every triangle a shape, mesh or tree hands over.
class TriangleRecorder : public TriangleCallback {
 public:
  struct Seen {
    Vector3 corners[3];
    int part;
    int index;
  };

  void process_triangle(const Vector3* triangle, int part, int triangle_index) override {
    seen.push_back({{triangle[0], triangle[1], triangle[2]}, part, triangle_index});
    indices.insert(triangle_index);
  }

  std::vector<Seen> seen;
  // A set, so a triangle reported twice counts once here but twice in `seen`.
  std::set<int> indices;
};

// Appends one triangle of three new vertices.
inline void add_separate_triangle(IndexedTriangleMesh& mesh, const Vector3& a, const Vector3& b,
                                  const Vector3& c) {
  // Must be read before the new vertices go in. The array is flat, three entries a vertex: with 9
  // entries the next vertex is number 3.
  uint16_t first = static_cast<uint16_t>(mesh.vertices.size() / 3);
  for (const Vector3& v : {a, b, c}) mesh.add_vertex(v);
  for (int k = 0; k < 3; ++k) mesh.add_index(static_cast<uint16_t>(first + k));
}
