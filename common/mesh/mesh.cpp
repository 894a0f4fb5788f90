/*
 * Creates and frees mesh records with their CPU arrays, and measures boxes around their vertices.
 * The record and its vertex and index arrays come from heap_allocator, so the record is built by
 * placement new and its destructor is run by hand before the block goes back. The box that
 * mesh_vertex_box finds in local coordinates can be passed to mesh_placed_box with a model matrix.
 */
#include "common/mesh/mesh.h"

#include <algorithm>
#include <new>

#include "common/mesh/shadow_volume.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "platform/base/log.h"

Mesh* mesh_create() {
  void* block = heap_allocator.allocate(sizeof(Mesh), alignof(Mesh));
  return new (block) Mesh();
}

void mesh_destroy(Mesh* mesh) {
  mesh_free(mesh);
  mesh->~Mesh();
  heap_allocator.free(mesh);
}

namespace {

template <typename T>
T* alloc_array(int32_t count, const char* what, const Mesh* mesh) {
  // Must precede the cast below, which would turn a negative count into a huge unsigned one.
  if (count < 0) FATAL("mesh %s: %d %s", mesh->name, count, what);
  if (count == 0) return nullptr;
  return static_cast<T*>(
      heap_allocator.allocate(microstl_array_bytes(static_cast<uint32_t>(count), sizeof(T)), alignof(T)));
}

}  // namespace

void mesh_alloc_vertices(Mesh* mesh, int32_t count) {
  mesh->vertices = alloc_array<MeshVertex>(count, "vertices", mesh);
  mesh->vertex_count = count;
}

void mesh_alloc_indices(Mesh* mesh, int32_t count) {
  mesh->indices = alloc_array<uint16_t>(count, "indices", mesh);
  mesh->index_count = count;
}

// Pointers and counts are reset, so the record can be given new arrays afterwards.
void mesh_free(Mesh* mesh) {
  heap_allocator.free(mesh->vertices);
  heap_allocator.free(mesh->indices);
  mesh->vertices = nullptr;
  mesh->indices = nullptr;
  mesh->vertex_count = 0;
  mesh->index_count = 0;
  if (mesh->shadow_caster) mesh_free_shadow_caster(mesh->shadow_caster);
  mesh->shadow_caster = nullptr;
  delete mesh->edge_info;
  mesh->edge_info = nullptr;
  delete mesh->bvh;  // through its virtual destructor
  mesh->bvh = nullptr;
  mesh->pairs.destroy();
  mesh->collision_vertices.destroy();
  mesh->collision_indices.destroy();
}

void mesh_vertex_box(const Mesh& mesh, float min[3], float max[3]) {
  // Starting from vertex 0 keeps the origin out of a box that lies away from it.
  for (int k = 0; k < 3; ++k) min[k] = max[k] = mesh.vertex_count > 0 ? mesh.vertices[0].position[k] : 0.0f;
  for (int32_t i = 1; i < mesh.vertex_count; ++i) {
    for (int k = 0; k < 3; ++k) {
      min[k] = std::min(min[k], mesh.vertices[i].position[k]);
      max[k] = std::max(max[k], mesh.vertices[i].position[k]);
    }
  }
}

void mesh_placed_box(const float model[16], const float min[3], const float max[3], float world_min[3],
                     float world_max[3]) {
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of corner pick max for x, y and z: corner 5 (binary 101) is max x, min y, max z.
    const float local[3] = {corner & 1 ? max[0] : min[0], corner & 2 ? max[1] : min[1],
                            corner & 4 ? max[2] : min[2]};
    for (int r = 0; r < 3; ++r) {
      const float world =
          model[r] * local[0] + model[4 + r] * local[1] + model[8 + r] * local[2] + model[12 + r];
      world_min[r] = corner == 0 ? world : std::min(world_min[r], world);
      world_max[r] = corner == 0 ? world : std::max(world_max[r], world);
    }
  }
}
