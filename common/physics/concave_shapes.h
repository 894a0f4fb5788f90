#pragma once

#include <cstdint>

#include "common/physics/collision_shape.h"

class IndexedTriangleMesh;
class QuantizedBvh;
struct InternalEdgeInfo;

// A triangle mesh collider over a mesh it does not own. Its local box comes from the mesh's premade
// box when it has one, otherwise from the extreme vertices plus the margin.
class TriangleMeshShape : public ConcaveShape {
 public:
  explicit TriangleMeshShape(const IndexedTriangleMesh* mesh);

  void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  // Zero: meshes are static.
  void calculate_local_inertia(float mass, Vector3& inertia) const override;
  // Every triangle whose own box overlaps the query box.
  void process_all_triangles(TriangleCallback* callback, const Vector3& aabb_min,
                             const Vector3& aabb_max) const override;
  void recalc_local_aabb();
  // The tree a ray walks instead of testing every triangle, if the shape has one.
  virtual const QuantizedBvh* ray_tree() const { return nullptr; }

  Vector3 local_aabb_min;  // without the margin
  Vector3 local_aabb_max;
  const IndexedTriangleMesh* mesh_interface;
};

// A mesh shape whose queries go through a quantized tree over its triangles.
class BvhTriangleMeshShape : public TriangleMeshShape {
 public:
  // owns_bvh: the shape deletes the tree with itself. A null tree (a model stored without one) makes
  // the shape test every triangle as the plain mesh shape does.
  BvhTriangleMeshShape(const IndexedTriangleMesh* mesh, QuantizedBvh* bvh, bool owns_bvh);
  ~BvhTriangleMeshShape() override;

  void process_all_triangles(TriangleCallback* callback, const Vector3& aabb_min,
                             const Vector3& aabb_max) const override;
  const QuantizedBvh* ray_tree() const override { return bvh; }

  QuantizedBvh* bvh;
  const InternalEdgeInfo* edge_info = nullptr;  // not owned
  uint8_t owns_bvh;
};

// The ground: the plane z = 0 with normal +z, whatever transform its object has.
class StaticPlaneShape : public ConcaveShape {
 public:
  StaticPlaneShape();

  // ±1e18 on every axis.
  void get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const override;
  // Stops the program: the plane is static.
  void calculate_local_inertia(float mass, Vector3& inertia) const override;
  // Two triangles covering the square of half size |half extents| of the query box around its centre,
  // on z = 0.
  void process_all_triangles(TriangleCallback* callback, const Vector3& aabb_min,
                             const Vector3& aabb_max) const override;
};
