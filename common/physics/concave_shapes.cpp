/*
 * Hands the triangles near a query box to a callback, for meshes and for the ground plane. The
 * plain mesh shape scans its whole mesh through a box filter; the tree-backed one walks its
 * quantized tree, or falls back to that scan without one; the plane makes up two triangles per
 * query. A mesh without a premade box gets its local box from the same scan, run with a callback
 * that remembers the furthest vertex.
 */
#include "common/physics/concave_shapes.h"

#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/quantized_bvh.h"

namespace {

// Passes on the triangles whose box overlaps the query box.
class FilteredTriangleCallback : public TriangleCallback {
 public:
  FilteredTriangleCallback(TriangleCallback* callback, const Vector3& aabb_min, const Vector3& aabb_max)
      : callback_(callback), aabb_min_(aabb_min), aabb_max_(aabb_max) {}

  // The test is box against box, so a triangle that is passed on may still miss the query box
  // itself. Boxes that just touch count as overlapping.
  void process_triangle(const Vector3* triangle, int part, int triangle_index) override {
    Vector3 low = phys_min(phys_min(triangle[0], triangle[1]), triangle[2]);
    Vector3 high = phys_max(phys_max(triangle[0], triangle[1]), triangle[2]);
    for (int axis = 0; axis < 3; ++axis) {
      if (low[axis] > aabb_max_[axis] || high[axis] < aabb_min_[axis]) return;
    }
    callback_->process_triangle(triangle, part, triangle_index);
  }

 private:
  TriangleCallback* callback_;
  Vector3 aabb_min_;
  Vector3 aabb_max_;
};

// The vertex furthest along a direction; an earlier vertex wins a tie.
class SupportVertexCallback : public TriangleCallback {
 public:
  explicit SupportVertexCallback(const Vector3& direction) : direction_(direction) {}

  void process_triangle(const Vector3* triangle, int, int) override {
    for (int k = 0; k < 3; ++k) {
      float dot = phys_dot(triangle[k], direction_);
      // The strict comparison is what lets the earlier vertex win a tie. If no triangle arrives,
      // the support vertex keeps its default value.
      if (dot > best_dot_) {
        best_dot_ = dot;
        support_vertex_ = triangle[k];
      }
    }
  }

  const Vector3& support_vertex() const { return support_vertex_; }

 private:
  Vector3 support_vertex_;
  float best_dot_ = -1e18f;
  Vector3 direction_;
};

// Serves both as a query box that lets the whole mesh through and as the plane's own extent.
const Vector3 kHuge = {1e18f, 1e18f, 1e18f, 0.0f};

}  // namespace

TriangleMeshShape::TriangleMeshShape(const IndexedTriangleMesh* mesh)
    : ConcaveShape(kShapeTriangleMesh), mesh_interface(mesh) {
  if (mesh->has_premade_aabb) {
    local_aabb_min = mesh->premade_aabb_min;
    local_aabb_max = mesh->premade_aabb_max;
    // Twice the margin, since the diagonal grows at both ends on each axis. The disc is half that
    // grown diagonal plus the distance of the box centre from the origin, so a box of side 2
    // around the origin gives about 1.77.
    const Vector3 kDoubleMargin = {0.04f, 0.04f, 0.04f, 0.0f};
    angular_motion_disc = 0.5f * phys_length(local_aabb_max - local_aabb_min + kDoubleMargin) +
                          phys_length((local_aabb_min + local_aabb_max) / 2.0f);
  } else {
    recalc_local_aabb();
  }
}

void TriangleMeshShape::recalc_local_aabb() {
  for (int axis = 0; axis < 3; ++axis) {
    Vector3 direction;
    direction[axis] = 1.0f;
    SupportVertexCallback high(direction);
    // The qualified call keeps to the full scan even when the object is a tree-backed shape. Two
    // scans per axis, one for each direction, make six passes over the mesh, so this is costly on
    // a large one.
    TriangleMeshShape::process_all_triangles(&high, -kHuge, kHuge);
    local_aabb_max[axis] = high.support_vertex()[axis] + kCollisionMargin;
    SupportVertexCallback low(-direction);
    TriangleMeshShape::process_all_triangles(&low, -kHuge, kHuge);
    local_aabb_min[axis] = low.support_vertex()[axis] - kCollisionMargin;
  }
  update_angular_motion_disc();
}

void TriangleMeshShape::get_aabb(const Transform& t, Vector3& aabb_min, Vector3& aabb_max) const {
  Vector3 half = (local_aabb_max - local_aabb_min) / 2.0f + kCollisionMarginVector;
  phys_local_box_to_world(t, (local_aabb_min + local_aabb_max) / 2.0f, half, aabb_min, aabb_max);
}

void TriangleMeshShape::calculate_local_inertia(float, Vector3& inertia) const { inertia = Vector3{}; }

void TriangleMeshShape::process_all_triangles(TriangleCallback* callback, const Vector3& aabb_min,
                                              const Vector3& aabb_max) const {
  FilteredTriangleCallback filter(callback, aabb_min, aabb_max);
  mesh_interface->process_all_triangles(&filter);
}

BvhTriangleMeshShape::BvhTriangleMeshShape(const IndexedTriangleMesh* mesh, QuantizedBvh* tree, bool owns)
    : TriangleMeshShape(mesh), bvh(tree), owns_bvh(owns ? 1 : 0) {}

BvhTriangleMeshShape::~BvhTriangleMeshShape() {
  if (owns_bvh) delete bvh;
}

void BvhTriangleMeshShape::process_all_triangles(TriangleCallback* callback, const Vector3& aabb_min,
                                                 const Vector3& aabb_max) const {
  if (!bvh) {
    // The base class must be named here; a plain call would come straight back into this override.
    TriangleMeshShape::process_all_triangles(callback, aabb_min, aabb_max);
    return;
  }
  phys_bvh_report_aabb_overlap(bvh, BvhMeshCallback{mesh_interface, callback}, aabb_min, aabb_max);
}

StaticPlaneShape::StaticPlaneShape() : ConcaveShape(kShapeStaticPlane) { update_angular_motion_disc(); }

void StaticPlaneShape::get_aabb(const Transform&, Vector3& aabb_min, Vector3& aabb_max) const {
  aabb_min = -kHuge;
  aabb_max = kHuge;
}

void StaticPlaneShape::calculate_local_inertia(float, Vector3&) const {
  stop_unsupported("calculate_local_inertia");
}

void StaticPlaneShape::process_all_triangles(TriangleCallback* callback, const Vector3& aabb_min,
                                             const Vector3& aabb_max) const {
  // The half diagonal r is at least as long as the half extents in x and y, so the square covers
  // the box's footprint. A query from (0, 0, 0) to (6, 8, 0) has r = 5 and centre (3, 4), giving x
  // from -2 to 8 and y from -1 to 9. The height of the box is not tested against the plane: both
  // triangles are reported however far away it is.
  Vector3 half = (aabb_max - aabb_min) / 2.0f;
  float r = phys_length(half);
  Vector3 c = (aabb_min + aabb_max) / 2.0f;
  Vector3 first[3] = {{c.x + r, c.y - r, 0.0f}, {c.x - r, c.y - r, 0.0f}, {c.x - r, c.y + r, 0.0f}};
  callback->process_triangle(first, 0, 0);
  // Shares the diagonal from (-2, 9) to (8, -1) in that example and winds the same way as the
  // first; the triangle index 1 tells them apart.
  Vector3 second[3] = {{c.x - r, c.y + r, 0.0f}, {c.x + r, c.y + r, 0.0f}, {c.x + r, c.y - r, 0.0f}};
  callback->process_triangle(second, 0, 1);
}
