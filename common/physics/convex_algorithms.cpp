/*
 * Finds the contacts of a pair of convex shapes, or of a convex shape and the ground, and keeps
 * them in a manifold that lives across runs. The makers decide whether an algorithm starts with a
 * manifold, and each run points the result at it, adds new contacts and refreshes the old ones if
 * the manifold is owned. The shape casts are unchecked, so each algorithm must be given only the
 * shape types it is written for.
 */
#include "common/physics/convex_algorithms.h"

#include "common/physics/box_box_detector.h"
#include "common/physics/collision_configuration.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/convex_shapes.h"

namespace {

constexpr float kGjkDistanceAllowance = 0.04f;

// A manifold unless both objects sleep; without one the algorithm finds no contacts while it lives.
ContactManifold* manifold_unless_asleep(CollisionObject* first, CollisionObject* second) {
  // One object awake is enough to get a manifold.
  if (phys_is_sleeping(first) && phys_is_sleeping(second)) return nullptr;
  return phys_get_new_manifold(phys_current_dispatcher(), first, second);
}

// Runs the detector on the two references' transforms into the manifold, then refreshes it when owned.
void run_detector(DiscreteCollisionDetector& detector, const CollisionObjectRef& a,
                  const CollisionObjectRef& b, float maximum_distance_squared, bool owned,
                  ContactManifold* manifold, ManifoldResult& result) {
  // Set before the detector runs, because the detector reports its contacts through result.
  result.manifold = manifold;
  ClosestPointInput input;
  input.transform_a = *a.world_transform;
  input.transform_b = *b.world_transform;
  input.maximum_distance_squared = maximum_distance_squared;
  detector.get_closest_points(input, result);
  if (owned) phys_refresh_result_manifold(manifold, result);
}

}  // namespace

static_assert(sizeof(ConvexConvexAlgorithm) <= kAlgorithmBlockSize &&
                  sizeof(BoxBoxAlgorithm) <= kAlgorithmBlockSize &&
                  sizeof(ConvexPlaneAlgorithm) <= kAlgorithmBlockSize,
              "the pair algorithms fit a block of the algorithm pool");

ManifoldHoldingAlgorithm::~ManifoldHoldingAlgorithm() {
  // Both tests are needed: ConvexPlaneAlgorithm is marked as owner even when it was made without a
  // manifold.
  if (owns_manifold && manifold) phys_release_manifold(phys_current_dispatcher(), manifold);
}

void ManifoldHoldingAlgorithm::get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) {
  if (owns_manifold && manifold) manifolds.push(manifold);
}

void ConvexConvexAlgorithm::process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                                              ManifoldResult& result) {
  // Ownership is set together with the new manifold, so that later runs refresh it and the
  // destructor releases it.
  if (!manifold) {
    manifold = phys_get_new_manifold(phys_current_dispatcher(), a.object, b.object);
    owns_manifold = true;
  }
  GjkPairDetector detector(static_cast<const ConvexShape*>(a.shape), static_cast<const ConvexShape*>(b.shape),
                           true);
  // The search reaches a little beyond the breaking threshold: with a threshold of 0.02 the reach
  // is 0.06, passed on squared as 0.0036.
  float reach = manifold->contact_breaking_threshold + kGjkDistanceAllowance;
  run_detector(detector, a, b, reach * reach, owns_manifold, manifold, result);
}

void BoxBoxAlgorithm::process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                                        ManifoldResult& result) {
  if (!manifold) return;
  BoxBoxDetector detector(static_cast<const BoxShape*>(a.shape), static_cast<const BoxShape*>(b.shape));
  run_detector(detector, a, b, ClosestPointInput{}.maximum_distance_squared, owns_manifold, manifold, result);
}

void ConvexPlaneAlgorithm::process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                                             ManifoldResult& result) {
  if (!manifold) return;
  const CollisionObjectRef& convex = swapped ? b : a;
  const Transform& placed = *convex.world_transform;
  // Support points are looked up in the shape's own axes, so world down is first turned into them
  // and the point found is then placed in the world.
  Vector3 down = phys_transpose_times(placed.basis, Vector3{0.0f, 0.0f, -1.0f, 0.0f});
  Vector3 lowest =
      phys_transform_point(placed, static_cast<const ConvexShape*>(convex.shape)->local_support(down));
  result.manifold = manifold;
  // With the plane at z = 0, the height of the lowest point is the distance itself: z = −0.02
  // means an overlap of 0.02. A height equal to the threshold adds no point.
  if (lowest.z < manifold->contact_breaking_threshold) {
    result.add_contact_point(Vector3{0.0f, 0.0f, 1.0f, 0.0f}, Vector3{lowest.x, lowest.y, 0.0f, 0.0f},
                             lowest.z);
  }
  // Runs even when no contact was added, since points from earlier runs may still be in the
  // manifold.
  phys_refresh_result_manifold(manifold, result);
}

CollisionAlgorithm* phys_make_convex_convex_algorithm(ContactManifold* manifold, const CollisionObjectRef&,
                                                      const CollisionObjectRef&, bool) {
  return phys_new_algorithm<ConvexConvexAlgorithm>(phys_current_dispatcher(), manifold);
}

CollisionAlgorithm* phys_make_box_box_algorithm(ContactManifold*, const CollisionObjectRef& a,
                                                const CollisionObjectRef& b, bool) {
  ContactManifold* own = manifold_unless_asleep(a.object, b.object);
  return phys_new_algorithm<BoxBoxAlgorithm>(phys_current_dispatcher(), own);
}

CollisionAlgorithm* phys_make_convex_plane_algorithm(ContactManifold*, const CollisionObjectRef& a,
                                                     const CollisionObjectRef& b, bool swapped) {
  // Putting the convex object first, whatever the pair's order, makes the upward normal in
  // process_collision point from body 1 towards body 0.
  const CollisionObjectRef& convex = swapped ? b : a;
  const CollisionObjectRef& plane = swapped ? a : b;
  ContactManifold* own = manifold_unless_asleep(convex.object, plane.object);
  return phys_new_algorithm<ConvexPlaneAlgorithm>(phys_current_dispatcher(), own, swapped);
}
