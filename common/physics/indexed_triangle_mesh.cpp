/*
 * Collects vertices and 16-bit indices into flat arrays and reads them back as triangles through
 * the part made in the constructor. The part holds raw pointers into those arrays, so each method
 * here that changes them ends by refreshing its bases and counts. Reading goes through the part
 * alone, and indices are tested before a vertex is touched.
 */
#include "common/physics/indexed_triangle_mesh.h"

#include <algorithm>

IndexedTriangleMesh::IndexedTriangleMesh() { parts.push(IndexedMeshPart{}); }

void IndexedTriangleMesh::refresh_part() {
  IndexedMeshPart& part = parts[0];
  // Integer division leaves an unfinished triangle out: 7 indices give a count of 2, and the third
  // triangle appears once 9 are in.
  part.triangle_count = indices.size() / 3;
  part.index_base = indices.data();
  part.vertex_count = vertices.size() / 3;
  part.vertex_base = vertices.data();
}

void IndexedTriangleMesh::add_vertex(const Vector3& v) {
  vertices.push(v.x);
  vertices.push(v.y);
  vertices.push(v.z);
  refresh_part();
}

void IndexedTriangleMesh::add_index(uint16_t index) {
  indices.push(index);
  refresh_part();
}

namespace {

template <typename T>
void fit_to_size(AlignedArray<T>& array) {
  if (array.capacity() == array.size()) return;
  AlignedArray<T> fitted;
  fitted.resize(array.size());
  std::copy(array.begin(), array.end(), fitted.begin());
  array = std::move(fitted);
}

}  // namespace

void IndexedTriangleMesh::fit_storage() {
  fit_to_size(vertices);
  fit_to_size(indices);
  // The contents now sit in other storage, so the part's bases must be taken again.
  refresh_part();
}

void IndexedTriangleMesh::set_premade_aabb(const Vector3& aabb_min, const Vector3& aabb_max) {
  has_premade_aabb = 1;
  premade_aabb_min = aabb_min;
  premade_aabb_max = aabb_max;
}

bool IndexedTriangleMesh::get_triangle(int part_index, int triangle_index, Vector3 corners[3]) const {
  if (part_index < 0 || part_index >= parts.size()) return false;
  const IndexedMeshPart& part = parts[part_index];
  if (triangle_index < 0 || triangle_index >= part.triangle_count) return false;
  const char* index_bytes = reinterpret_cast<const char*>(part.index_base);
  const uint16_t* triangle = reinterpret_cast<const uint16_t*>(
      index_bytes + static_cast<std::ptrdiff_t>(triangle_index) * part.index_stride);
  // All three indices are tested before a corner is written: with 4 vertices, 3 passes and 4 is
  // refused.
  if (triangle[0] >= part.vertex_count || triangle[1] >= part.vertex_count ||
      triangle[2] >= part.vertex_count) {
    return false;
  }
  const char* vertex_bytes = reinterpret_cast<const char*>(part.vertex_base);
  for (int k = 0; k < 3; ++k) {
    const float* v = reinterpret_cast<const float*>(vertex_bytes + static_cast<std::ptrdiff_t>(triangle[k]) *
                                                                       part.vertex_stride);
    corners[k] = {v[0], v[1], v[2], 0.0f};
  }
  return true;
}

void IndexedTriangleMesh::process_all_triangles(TriangleCallback* callback) const {
  Vector3 corners[3];
  for (int p = 0; p < parts.size(); ++p) {
    for (int j = 0; j < parts[p].triangle_count; ++j) {
      // A triangle with a bad index is skipped; those after it keep their own numbers.
      if (get_triangle(p, j, corners)) callback->process_triangle(corners, p, j);
    }
  }
}
