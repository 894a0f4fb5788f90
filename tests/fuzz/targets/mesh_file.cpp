// The unpacked bytes of a ".mlz" model. The mesh reader stops the program on broken bundle data by
// design; here that stop is the refusal. An accepted mesh is looked up through its edge info and
// tree, and differential: it encodes, the encoding reads, and encoding that gives the same bytes.
#include "common/resources/mesh_file.h"

#include <cstring>

#include "common/mesh/mesh.h"
#include "common/physics/collision_shape.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

bool same_bytes(const ByteBuffer& a, const ByteBuffer& b) {
  return a.length == b.length && (a.length == 0 || std::memcmp(a.data, b.data, size_t(a.length)) == 0);
}

struct CountTriangles : TriangleCallback {
  void process_triangle(const Vector3*, int, int) override { ++count; }
  int count = 0;
};

// What the race's collider does with a model: every stored key is looked up (and a few others), and
// the tree is walked over the collision triangles.
void look_up(const Mesh& mesh) {
  if (!mesh.edge_info || !mesh.bvh) return;
  const InternalEdgeInfo& info = *mesh.edge_info;
  for (int32_t i = 0; i < info.keys.size(); ++i) phys_edge_info_find(&info, info.keys[i]);
  for (int32_t key : {0, 1, 5, 100, 1 << 21}) phys_edge_info_find(&info, key);

  IndexedTriangleMesh triangles;
  for (const Point3& p : mesh.collision_vertices) triangles.add_vertex({p.x, p.y, p.z, 0.0f});
  for (uint32_t i = 0; i + 2 < mesh.collision_indices.size; i += 3) {
    for (uint32_t k = i; k < i + 3; ++k) triangles.add_index(mesh.collision_indices[k]);
  }
  const QuantizedBvh& bvh = *mesh.bvh;
  CountTriangles counter;
  BvhMeshCallback record{&triangles, &counter};
  phys_bvh_report_aabb_overlap(&bvh, record, bvh.bvh_aabb_min, bvh.bvh_aabb_max);
  phys_bvh_report_ray_overlap(&bvh, record, bvh.bvh_aabb_min, bvh.bvh_aabb_max, 0, bvh.current_node_index);
}

}  // namespace

FUZZ_TARGET(mesh_file) {
  Mesh* mesh = mesh_create();
  if (fuzz_stops_as_refusal([&] { mesh_file_parse(mesh, data, uint32_t(size), "fuzz.mlz"); })) {
    look_up(*mesh);
    ByteBuffer written = mesh_file_encode(*mesh);
    Mesh* read = mesh_create();
    fuzz_require(
        fuzz_stops_as_refusal([&] { mesh_file_parse(read, written.data, uint32_t(written.length), "w"); }),
        "a written mesh reads");
    fuzz_require(same_bytes(mesh_file_encode(*read), written), "a read mesh writes the same bytes");
    mesh_destroy(read);
  }
  mesh_destroy(mesh);
  return 0;
}
