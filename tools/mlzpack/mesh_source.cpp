/*
 * Turns OBJ text into indexed triangles and those into a packed mesh file. The reader merges
 * identical face corners into shared vertices; the builder copies them into a new Mesh and derives
 * the bounds, then the optional parts. The collision mesh has to exist before the tree, which is
 * built from its vertices and indices. The shadow caster is built from the render triangles
 * instead, so it does not depend on collision.
 */
#include "tools/mlzpack/mesh_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "common/mesh/shadow_volume.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "common/resources/mesh_file.h"
#include "platform/base/paths.h"

namespace {

using Corner = std::tuple<int, int, int>;  // position, texture, normal (1-based, 0 absent)

// "7//3" gives {7, 0, 3}: an empty or non-numeric part stays 0, meaning absent. A corner needs a
// positive position, so OBJ's negative, relative indices are refused there.
bool parse_corner(const std::string& word, Corner* corner) {
  int parts[3] = {0, 0, 0};
  std::stringstream in(word);
  std::string part;
  for (int i = 0; i < 3 && std::getline(in, part, '/'); ++i) {
    if (!part.empty()) parts[i] = static_cast<int>(std::strtol(part.c_str(), nullptr, 10));
  }
  *corner = {parts[0], parts[1], parts[2]};
  return parts[0] > 0;
}

// Looks up a 1-based OBJ index; 0, negative and too large ones give nullptr, which callers treat
// as absent.
template <typename T>
const T* at(const std::vector<T>& list, int index) {
  return index > 0 && index <= static_cast<int>(list.size()) ? &list[static_cast<size_t>(index - 1)]
                                                             : nullptr;
}

// Welds by exact float equality, so corners split for their normals or texture coordinates share
// one collision vertex again. Triangles keep their order and number. The linear search makes the
// cost grow with vertices times indices.
void set_collision(Mesh* mesh, const MeshSource& source) {
  for (uint16_t index : source.indices) {
    const float* p = source.vertices[index].position;
    uint32_t found = 0;
    while (found < mesh->collision_vertices.size) {
      const Point3& q = mesh->collision_vertices[found];
      if (q.x == p[0] && q.y == p[1] && q.z == p[2]) break;
      ++found;
    }
    if (found == mesh->collision_vertices.size) mesh->collision_vertices.append({p[0], p[1], p[2]});
    mesh->collision_indices.append(static_cast<uint16_t>(found));
  }
}

// Expects set_collision to have run. The mesh keeps the tree and the edge info, while the triangle
// list and the shape live just for this call.
void set_tree(Mesh* mesh) {
  IndexedTriangleMesh triangles;
  // Inverted limits, so the first vertex replaces both.
  Vector3 low = {3.4e38f, 3.4e38f, 3.4e38f, 0.0f};
  Vector3 high = {-3.4e38f, -3.4e38f, -3.4e38f, 0.0f};
  for (const Point3& p : mesh->collision_vertices) {
    Vector3 v = {p.x, p.y, p.z, 0.0f};
    triangles.add_vertex(v);
    low = phys_min(low, v);
    high = phys_max(high, v);
  }
  for (uint16_t index : mesh->collision_indices) triangles.add_index(index);
  mesh->bvh = new QuantizedBvh();
  phys_optimized_bvh_build(mesh->bvh, &triangles, low, high);
  // The angles across shared edges, stored so that a race need not find the neighbours at load.
  BvhTriangleMeshShape shape(&triangles, mesh->bvh, false);
  mesh->edge_info = new InternalEdgeInfo();
  phys_generate_internal_edge_info(&shape, mesh->edge_info);
}

}  // namespace

// Clamping comes first because a value beyond 1 would wrap in 16 bits. 0.5 becomes 32767.5 and
// rounds to 32768; 1.25 becomes 65535.
uint16_t mesh_source_uv(float t) {
  return static_cast<uint16_t>(std::lround(std::clamp(t, 0.0f, 1.0f) * 65535.0f));
}

// Appends to *source, so a failure can leave it partly filled. Lines of other kinds are skipped. A
// face can use just the positions listed above it, since corners are resolved as they are read.
bool mesh_source_read_obj(const std::string& path, MeshSource* source, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  std::vector<Point3> positions, normals;
  std::vector<std::pair<float, float>> uvs;
  std::map<Corner, uint16_t> corners;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    std::stringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "v" || kind == "vn") {
      Point3 p = {};
      in >> p.x >> p.y >> p.z;
      (kind == "v" ? positions : normals).push_back(p);
    } else if (kind == "vt") {
      float u = 0, v = 0;
      in >> u >> v;
      uvs.emplace_back(u, v);
    } else if (kind == "f") {
      std::vector<uint16_t> polygon;
      for (std::string word; in >> word;) {
        Corner corner;
        if (!parse_corner(word, &corner) || !at(positions, std::get<0>(corner))) {
          *error = path + ":" + std::to_string(number) + ": bad face corner " + word;
          return false;
        }
        // The key is the whole index triple: 5/1/1 and 5/2/1 become two vertices at one position.
        auto [it, added] = corners.try_emplace(corner, static_cast<uint16_t>(source->vertices.size()));
        if (added) {
          // 65536 vertices already exist here, so the index cast above has wrapped to 0; returning
          // keeps it out of the indices.
          if (source->vertices.size() > 0xFFFF) {
            *error = path + ": more than 65536 vertices";
            return false;
          }
          MeshVertex vertex = {};
          const Point3* p = at(positions, std::get<0>(corner));
          vertex.position[0] = p->x, vertex.position[1] = p->y, vertex.position[2] = p->z;
          // An absent or out-of-range normal or texture index is no error; those fields stay zero.
          if (const Point3* n = at(normals, std::get<2>(corner))) {
            vertex.normal[0] = n->x, vertex.normal[1] = n->y, vertex.normal[2] = n->z;
          }
          if (const auto* uv = at(uvs, std::get<1>(corner))) {
            vertex.uv[0] = mesh_source_uv(uv->first);
            vertex.uv[1] = mesh_source_uv(1.0f - uv->second);
          }
          source->vertices.push_back(vertex);
        }
        polygon.push_back(it->second);
      }
      // Corners 0 1 2 3 become 0 1 2 and 0 2 3, a split that suits convex polygons. Writing k + 1
      // < size avoids unsigned underflow, and fewer than three corners add nothing.
      for (size_t k = 1; k + 1 < polygon.size(); ++k) {
        source->indices.insert(source->indices.end(), {polygon[0], polygon[k], polygon[k + 1]});
      }
    }
  }
  return true;
}

Mesh* mesh_source_build(const MeshSource& source) {
  Mesh* mesh = mesh_create();
  mesh->kind = source.kind;
  mesh_alloc_vertices(mesh, static_cast<int32_t>(source.vertices.size()));
  std::copy(source.vertices.begin(), source.vertices.end(), mesh->vertices);
  mesh_alloc_indices(mesh, static_cast<int32_t>(source.indices.size()));
  std::copy(source.indices.begin(), source.indices.end(), mesh->indices);

  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (size_t i = 0; i < source.vertices.size(); ++i) {
    for (int a = 0; a < 3; ++a) {
      float c = source.vertices[i].position[a];
      // The first vertex seeds both limits; starting from 0 would stretch a model spanning 5 to 9
      // back to the origin. Without vertices the bounds stay zero.
      low[a] = i == 0 ? c : std::min(low[a], c);
      high[a] = i == 0 ? c : std::max(high[a], c);
    }
  }
  const float bounds[4] = {low[0], low[1], high[0], high[1]};
  std::copy(bounds, bounds + 4, mesh->bounds_2d);
  mesh->z_min = low[2];
  mesh->z_max = high[2];
  // For a box 4 by 2 with vertices at its corners, the radius is hypot(2, 1), about 2.24.
  float cx = (low[0] + high[0]) / 2, cy = (low[1] + high[1]) / 2;
  float radius = 0;
  for (const MeshVertex& v : source.vertices)
    radius = std::max(radius, std::hypot(v.position[0] - cx, v.position[1] - cy));
  mesh->bounding_circle[0] = cx;
  mesh->bounding_circle[1] = cy;
  mesh->bounding_circle[2] = radius;
  mesh->footprint_rect = {{cx, cy},
                          (high[0] - low[0]) / 2,
                          (high[1] - low[1]) / 2,
                          {1, 0},
                          {0, 1},
                          {low[0], low[1], high[0], high[1]}};

  if (source.collision) set_collision(mesh, source);
  // The tree needs collision data, so bvh without collision has no effect here.
  if (source.collision && source.bvh) set_tree(mesh);
  if (source.shadow) {
    MicroVector<Point4> triangles;
    for (uint16_t index : source.indices) {
      const float* p = source.vertices[index].position;
      triangles.append({p[0], p[1], p[2], 0.0f});
    }
    mesh->shadow_caster = mesh_build_shadow_caster(&triangles);
  }
  return mesh;
}

bool mesh_source_write_mlz(const MeshSource& source, const std::string& path) {
  // The mesh is destroyed as soon as it is packed, whether or not the write succeeds.
  Mesh* mesh = mesh_source_build(source);
  ByteBuffer packed = mesh_file_pack(*mesh);
  mesh_destroy(mesh);
  return path_write_file_atomic(
      path, std::string_view(reinterpret_cast<const char*>(packed.data), static_cast<size_t>(packed.length)));
}
