#pragma once

#include <string>
#include <vector>

#include "common/mesh/mesh.h"

// Models as the bundle tools make them: a triangle list that becomes a complete Mesh with its
// bounds, footprint, collision circle and, on request, collision mesh, tree and shadow caster.

struct MeshSource {
  MeshKind kind = 0;
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
  bool collision = false;         // collision mesh: the triangles with equal positions welded
  bool bvh = false;               // with collision: the physics tree over the collision mesh
  bool shadow = false;            // prebuilt shadow caster of the triangles
};

// Reads a Wavefront OBJ file (v, vt, vn and f lines; polygons become fans; texture v is turned so
// that v = 0 is the bottom of the image). False with the reason in *error.
bool mesh_source_read_obj(const std::string& path, MeshSource* source, std::string* error);

// A new mesh (mesh_destroy it) from the source: bounds_2d and the heights from the positions, the
// footprint as the axis-aligned box, the collision circle around the box centre through the farthest
// point.
Mesh* mesh_source_build(const MeshSource& source);

// Builds the mesh and writes it as a ".mlz" file in place of path. False when it cannot be written.
bool mesh_source_write_mlz(const MeshSource& source, const std::string& path);

// Texture coordinate in [0, 1] as the normalised u16 of a vertex.
uint16_t mesh_source_uv(float t);
