#pragma once

#include <cstdint>

#include "common/geometry/rect.h"
#include "common/mesh/mesh_point.h"
#include "common/microstl/micro_vector.h"
#include "platform/gl/gl_api.h"

struct InternalEdgeInfo;
struct ShadowCaster;
class QuantizedBvh;

// What a model is drawn as. Every kind other than these three is an ordinary model.
using MeshKind = int32_t;
enum : MeshKind {
  MESH_KIND_CAR_PART = 1,        // drawn with the car program
  MESH_KIND_COLLISION_ONLY = 3,  // never put on the GPU
  MESH_KIND_FOLIAGE = 5,         // drawn with the foliage program; its file carries a pair list
};

// The 28-byte vertex of every model (vertex layout 6): texture coordinates as normalised u16.
struct MeshVertex {
  float position[3];
  float normal[3];
  uint16_t uv[2];
};
static_assert(sizeof(MeshVertex) == 28);

struct MeshPair {
  uint32_t first;
  uint32_t second;
};

constexpr int kMeshNameBytes = 48;

// A loaded model, shared by file name through the mesh cache (common/resources/mesh_cache.h).
struct Mesh {
  MeshKind kind = 0;
  int32_t vertex_count = 0;
  MeshVertex* vertices = nullptr;  // heap_allocator; null when the count is 0
  int32_t index_count = 0;
  uint16_t* indices = nullptr;  // triangle list; heap_allocator; null when the count is 0
  ShadowCaster* shadow_caster = nullptr;
  GLuint vertex_buffer = 0;  // the three GL names stay 0 until mesh_upload
  GLuint index_buffer = 0;
  GLuint vertex_array = 0;
  char name[kMeshNameBytes] = {};
  float bounds_2d[4] = {};        // min x, min y, max x, max y on the ground plane
  float bounding_circle[3] = {};  // centre x, centre y, radius of the collision circle
  OrientedRect footprint_rect = {};
  MicroVector<MeshPair> pairs;  // kind 5 only, stored unchanged
  float vertical_first = 0.0f;  // stored unchanged
  float z_min = 0.0f;           // the model's bottom
  float z_max = 0.0f;           // its top
  MicroVector<Point3> collision_vertices;
  MicroVector<uint16_t> collision_indices;  // three per collision triangle
  InternalEdgeInfo* edge_info = nullptr;    // present exactly when bvh is
  QuantizedBvh* bvh = nullptr;
};

// A new empty mesh on heap_allocator (all numbers 0, no arrays, empty lists).
Mesh* mesh_create();
// Frees the CPU data (mesh_free) and the record. Its GL objects must be deleted before.
void mesh_destroy(Mesh* mesh);

// Give the mesh vertex and index arrays of exactly count elements (none for 0), replacing none:
// the mesh must not have them yet.
void mesh_alloc_vertices(Mesh* mesh, int32_t count);
void mesh_alloc_indices(Mesh* mesh, int32_t count);

// Creates the mesh's vertex buffer, index buffer and vertex array with the program of its kind.
// Nothing for a mesh already uploaded, a collision-only mesh or one without vertices.
void mesh_upload(Mesh* mesh);

// The box of the mesh's vertex positions in its own coordinates; all 0 for a mesh without vertices.
void mesh_vertex_box(const Mesh& mesh, float min[3], float max[3]);

// The world box around a box's eight corners placed by the model matrix (column-major).
void mesh_placed_box(const float model[16], const float min[3], const float max[3], float world_min[3],
                     float world_max[3]);

// Deletes the mesh's vertex array and buffers, unbinding them from the state cache first.
void mesh_delete_gl_objects(Mesh* mesh);

// Frees the CPU-side data: vertices, indices, shadow caster, edge info, tree and the three lists.
// The GL objects are the caller's to delete first; the record stays.
void mesh_free(Mesh* mesh);
