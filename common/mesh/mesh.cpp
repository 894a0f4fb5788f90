#include "common/mesh/mesh.h"

#include <new>

#include "common/physics/internal_edge_info.h"
#include "common/mesh/shadow_volume.h"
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
