/*
 * Moves a rigid body to a known pose, syncs a movable object to it and checks the model matrix,
 * bounds and shadow volume that result. The pose is given to the body alone, so matching values
 * can only have come through the sync. A second sync follows, and the placement fields are read
 * last, after both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/rigid_body.h"
#include "tests/support/mesh_models.h"

TEST(DynamicObjectSync, ModelFollowsTheBodyAndKeepsItsPlacement) {
  BoxShape box({0.5f, 0.5f, 0.5f, 0.0f});
  RigidBodyInfo info;
  info.mass = 1.0f;
  info.collision_shape = &box;
  RigidBody body;
  ASSERT_TRUE(body.setup(info));
  Transform pose;
  // A slanted axis fills the off-diagonal elements too, so a row and column swapped in the copy
  // would show.
  pose.basis = phys_quaternion_to_basis(phys_quaternion_from_axis_angle({1.0f, 2.0f, 3.0f}, 0.8f));
  pose.origin = {4.0f, -5.0f, 1.5f, 0.0f};
  body.set_world_transform(pose);

  Mesh* mesh = test_make_cube_mesh(0, true);
  DynamicSceneryObject object{};
  object.body = &body;
  object.mesh = mesh;
  // Unlike the body's x of 4, so the checks at the end can tell the two apart.
  object.position[0] = 7.0f;
  object.rotation[3] = 1.0f;
  mesh_vertex_box(*mesh, object.mesh_min, object.mesh_max);
  // Global state, set before the sync; the direction has unit length: 0.36 + 0.64 = 1.
  gfx_state.light_direction[0] = 0.0f;
  gfx_state.light_direction[1] = 0.6f;
  gfx_state.light_direction[2] = 0.8f;

  model_sync_dynamic_object(&object);

  // Column-major: column c of the matrix is basis column c, column 3 the origin.
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r)
      EXPECT_NEAR(object.model_matrix[4 * c + r], pose.basis.rows[r][c], 1e-5f) << r << c;
  }
  EXPECT_FLOAT_EQ(object.model_matrix[12], 4.0f);
  EXPECT_FLOAT_EQ(object.model_matrix[13], -5.0f);
  EXPECT_FLOAT_EQ(object.model_matrix[14], 1.5f);
  EXPECT_FLOAT_EQ(object.model_matrix[15], 1.0f);
  test_expect_box_of_placed_mesh(*mesh, object.model_matrix, object.bounds_min, object.bounds_max);
  EXPECT_GT(object.shadow_volume.size, 0u);
  // Syncing again rebuilds the volume rather than adding to it.
  uint32_t volume_size = object.shadow_volume.size;
  model_sync_dynamic_object(&object);
  EXPECT_EQ(object.shadow_volume.size, volume_size);
  EXPECT_EQ(object.position[0], 7.0f);
  EXPECT_EQ(object.rotation[3], 1.0f);
  mesh_destroy(mesh);
}
