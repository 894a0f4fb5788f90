#pragma once

#include "common/mesh/mesh.h"

// Meshes for the mesh tests, built in memory: a unit cube standing on the ground plane at the given
// kind. full fills every optional part (pairs for kind 5, collision mesh with edge info and tree,
// shadow caster); otherwise only vertices and indices.
Mesh* test_make_cube_mesh(MeshKind kind, bool full);

// Compares every stored field of two meshes (names and GL objects aside).
void test_expect_same_mesh(const Mesh& expected, const Mesh& actual);

// Expects the world box [min, max] to be the tightest one around the mesh's vertices placed by the
// model matrix (column-major).
void test_expect_box_of_placed_mesh(const Mesh& mesh, const float model[16], const float min[3],
                                    const float max[3]);
