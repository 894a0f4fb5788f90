#pragma once

#include "common/physics/collision_dispatcher.h"

// The algorithms of two convex shapes and of a convex shape against the ground plane. An algorithm
// that owns its manifold refreshes it after each run and releases it when it ends; a manifold handed
// in by a parent algorithm is the parent's to refresh and release.

// The manifold of a pair algorithm: an owned one is listed for the island pass and released with the
// algorithm.
class ManifoldHoldingAlgorithm : public CollisionAlgorithm {
 public:
  ~ManifoldHoldingAlgorithm() override;
  void get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) override;

  bool owns_manifold;
  ContactManifold* manifold;

 protected:
  ManifoldHoldingAlgorithm(ContactManifold* held, bool owned) : owns_manifold(owned), manifold(held) {}
};

// GJK with the penetration fallback: at most one new contact per run.
class ConvexConvexAlgorithm : public ManifoldHoldingAlgorithm {
 public:
  explicit ConvexConvexAlgorithm(ContactManifold* shared_manifold)
      : ManifoldHoldingAlgorithm(shared_manifold, false) {}
  // Takes a manifold of its own on the first run when none was handed in.
  void process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                         ManifoldResult& result) override;
};

// The box-box detector: up to four contacts per run.
class BoxBoxAlgorithm : public ManifoldHoldingAlgorithm {
 public:
  // Without a manifold (both objects slept when the pair was made) the algorithm never finds contacts.
  explicit BoxBoxAlgorithm(ContactManifold* own_manifold)
      : ManifoldHoldingAlgorithm(own_manifold, own_manifold != nullptr) {}
  void process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                         ManifoldResult& result) override;
};

// A convex shape against the plane z = 0 (whatever the plane object's transform): the convex shape's
// lowest support point gives at most one contact per run.
class ConvexPlaneAlgorithm : public ManifoldHoldingAlgorithm {
 public:
  // swapped: the plane is object A. The manifold, if any, is owned, with the convex object as body 0.
  ConvexPlaneAlgorithm(ContactManifold* own_manifold, bool swapped_pair)
      : ManifoldHoldingAlgorithm(own_manifold, true), swapped(swapped_pair) {}
  void process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                         ManifoldResult& result) override;

  bool swapped;
};

// The makers of the dispatcher's table. Box-box and convex-plane take a manifold of their own at once
// unless both objects sleep, and ignore one handed in.
CollisionAlgorithm* phys_make_convex_convex_algorithm(ContactManifold* manifold, const CollisionObjectRef& a,
                                                      const CollisionObjectRef& b, bool swapped);
CollisionAlgorithm* phys_make_box_box_algorithm(ContactManifold* manifold, const CollisionObjectRef& a,
                                                const CollisionObjectRef& b, bool swapped);
CollisionAlgorithm* phys_make_convex_plane_algorithm(ContactManifold* manifold, const CollisionObjectRef& a,
                                                     const CollisionObjectRef& b, bool swapped);
