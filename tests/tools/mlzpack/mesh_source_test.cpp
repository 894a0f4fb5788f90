/*
 * Turns OBJ text into a model file and checks what the game's loader gets back from it. The text
 * is written to disk, read into a MeshSource, marked with the extra data wanted, stored in the
 * temporary bundle and then fetched by name through the mesh cache. That cache outlives a single
 * test, so the fixture empties it each time. Broken input is checked by the message it leaves.
 */
#include "tools/mlzpack/mesh_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "common/mesh/shadow_volume.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/quantized_bvh.h"
#include "common/resources/mesh_cache.h"
#include "tests/support/temp_bundle.h"

namespace {

// A unit cube of six quads with one texture corner and one normal per face.
const char kCubeObj[] =
    "# cube\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 1 0 0\nvn 0 1 0\nvn -1 0 0\n"
    "f 1/1/1 4/4/1 3/3/1 2/2/1\n"
    "f 5/1/2 6/2/2 7/3/2 8/4/2\n"
    "f 1/1/3 2/2/3 6/3/3 5/4/3\n"
    "f 2/1/4 3/2/4 7/3/4 6/4/4\n"
    "f 3/1/5 4/2/5 8/3/5 7/4/5\n"
    "f 4/1/6 1/2/6 5/3/6 8/4/6\n";

class MeshSourceTool : public testing::Test {
 protected:
  // This runs before the fixture's members are destroyed, so the meshes are released while the
  // bundle still exists.
  void TearDown() override { res_release_all_meshes(); }

  std::string write_obj(const std::string& text) {
    std::string path = bundle_.dir() + "/model.obj";
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before anyone reads it.
    std::ofstream(path) << text;
    return path;
  }

  TempBundle bundle_;
};

}  // namespace

TEST_F(MeshSourceTool, ObjBecomesAModelWithItsCollisionData) {
  MeshSource source;
  std::string error;
  ASSERT_TRUE(mesh_source_read_obj(write_obj(kCubeObj), &source, &error)) << error;
  EXPECT_EQ(source.vertices.size(), 24u) << "a corner per face: normals differ";
  EXPECT_EQ(source.indices.size(), 36u) << "quads become two triangles";
  // The image's rows count from the top, so v is turned over: 1 - 0 becomes the full 16-bit value.
  EXPECT_EQ(source.vertices[0].uv[1], 65535) << "texture v 0 is the bottom of the image";
  source.kind = 2;
  source.collision = source.bvh = source.shadow = true;
  ASSERT_TRUE(mesh_source_write_mlz(source, bundle_.dir() + "/cube.mlz"));

  const Mesh* mesh = res_get_mesh("cube.mlz", false);
  EXPECT_EQ(mesh->kind, 2);
  EXPECT_EQ(mesh->vertex_count, 24);
  EXPECT_EQ(mesh->bounds_2d[2], 1.0f);
  EXPECT_EQ(mesh->z_min, 0.0f);
  EXPECT_EQ(mesh->z_max, 1.0f);
  EXPECT_EQ(mesh->bounding_circle[0], 0.5f);
  // The circle reaches the corners of the unit square: the root of 0.5 squared plus 0.5 squared,
  // about 0.707.
  EXPECT_FLOAT_EQ(mesh->bounding_circle[2], std::sqrt(0.5f));
  EXPECT_EQ(mesh->footprint_rect.hx, 0.5f);
  EXPECT_EQ(mesh->footprint_rect.box.max_y, 1.0f);
  EXPECT_EQ(mesh->collision_vertices.size, 8u) << "equal positions welded";
  EXPECT_EQ(mesh->collision_indices.size, 36u);
  ASSERT_NE(mesh->bvh, nullptr);
  // A binary tree over 12 triangles has 12 leaves and 11 inner nodes, 23 in all.
  EXPECT_EQ(mesh->bvh->current_node_index, 2 * 12 - 1);
  ASSERT_NE(mesh->edge_info, nullptr);
  // Read back, every triangle of the cube finds its face's other half across the diagonal (angle 0)
  // and two convex cube edges of -90 degrees.
  for (int triangle = 0; triangle < 12; ++triangle) {
    const TriangleInfo* info = phys_edge_info_find(mesh->edge_info, phys_triangle_key(0, triangle));
    ASSERT_NE(info, nullptr) << triangle;
    int flat = 0, ridges = 0;
    for (int edge = 0; edge < 3; ++edge) {
      if (info->edge_angles[edge] == 0.0f) ++flat;
      // The flag bit with the edge's own number must be set too; the angle alone is not enough.
      if (std::fabs(info->edge_angles[edge] + 1.5707964f) < 1e-5f && (info->flags & (1 << edge))) ++ridges;
    }
    EXPECT_EQ(flat, 1) << triangle;
    EXPECT_EQ(ridges, 2) << triangle;
  }
  ASSERT_NE(mesh->shadow_caster, nullptr);
  // Twelve cube edges and six face diagonals, or 36 triangle sides shared in pairs.
  EXPECT_EQ(mesh->shadow_caster->edge_count, 18);
}

TEST_F(MeshSourceTool, BrokenObjIsRefusedWithItsLine) {
  MeshSource source;
  std::string error;
  // Corners count from 1 and only two vertices exist, so corner 3 is the first one out of range.
  EXPECT_FALSE(mesh_source_read_obj(write_obj("v 0 0 0\nv 1 0 0\nf 1 2 3\n"), &source, &error));
  EXPECT_NE(error.find("model.obj:3: bad face corner 3"), std::string::npos) << error;
  EXPECT_FALSE(mesh_source_read_obj(bundle_.dir() + "/none.obj", &source, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}
