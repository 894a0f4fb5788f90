#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"
#include "common/physics/collision_shape.h"

// One part of a triangle mesh: three u16 vertex indices per triangle, three floats per vertex, read
// through byte strides.
struct IndexedMeshPart {
  int32_t triangle_count = 0;
  const uint16_t* index_base = nullptr;
  int32_t index_stride = 6;
  int32_t vertex_count = 0;
  const float* vertex_base = nullptr;
  int32_t vertex_stride = 12;
};

// The vertices and 16-bit indices of one collision mesh, with the walk over its triangles. It has
// exactly one part, whose bases and counts follow the two arrays as they grow.
class IndexedTriangleMesh : public PhysAlignedObject {
 public:
  IndexedTriangleMesh();

  void add_vertex(const Vector3& v);
  void add_index(uint16_t index);
  // Gives back the room the arrays hold beyond their contents, once the mesh is complete.
  void fit_storage();
  // A box the mesh shape takes instead of computing its own.
  void set_premade_aabb(const Vector3& aabb_min, const Vector3& aabb_max);

  // Hands every triangle of every part, in order, to the callback with its part and index.
  void process_all_triangles(TriangleCallback* callback) const;
  // The corners of one triangle; false (and nothing written) when the part, the triangle or one of
  // its vertex indices is outside the mesh, as a damaged stored tree could ask for.
  bool get_triangle(int part, int triangle_index, Vector3 corners[3]) const;

  AlignedArray<IndexedMeshPart> parts;
  int32_t has_premade_aabb = 0;
  Vector3 premade_aabb_min;
  Vector3 premade_aabb_max;
  AlignedArray<float> vertices;    // x, y, z per vertex
  AlignedArray<uint16_t> indices;  // three per triangle

 private:
  void refresh_part();
};
