/*
 * Keeps a world's object list in step with the broadphase and answers ray queries against both. A
 * ray walks the dynamic tree, then the static one; each leaf that passes the collector's filter
 * goes to ray_test_single, which picks a convex cast, a triangle test or a walk over compound
 * children that calls ray_test_single again. The collector's closest_hit_fraction is the state
 * these tests share: it shrinks as hits arrive, and later candidates must beat it. An object has
 * to be added before its box can be updated, because add_object creates the proxy that update_aabb
 * moves.
 */
#include "common/physics/collision_world.h"

#include <cmath>

#include "common/physics/broadphase.h"
#include "common/physics/collision_shape.h"
#include "common/physics/compound_shape.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/convex_cast.h"
#include "common/physics/quantized_bvh.h"
#include "common/physics/simplex_solver.h"
#include "platform/base/log.h"

namespace {

// Compared with a squared length, so the limit on the diagonal itself is 1e6.
constexpr float kMaxDiagonal2 = 1e12f;

Broadphase* world_broadphase() {
  if (!phys_broadphase) FATAL("physics: collision world used without a broadphase");
  return phys_broadphase;
}

// Keeps the list in serial order. A new object has the largest serial, so this is usually an append.
void insert_by_serial(AlignedArray<CollisionObject*>& objects, CollisionObject* object) {
  objects.push(object);
  // One step of an insertion sort: larger serials move up until the gap fits. Adding serial 3 to
  // 1, 2, 5 moves the 5 up one place and gives 1, 2, 3, 5.
  int i = objects.size() - 1;
  for (; i > 0 && objects[i - 1]->serial > object->serial; --i) objects[i] = objects[i - 1];
  objects[i] = object;
}

// Takes the first entry of the object out, keeping the order of the others.
void erase_in_order(AlignedArray<CollisionObject*>& objects, const CollisionObject* object) {
  // An object that is not listed leaves the list unchanged.
  for (int i = 0; i < objects.size(); ++i) {
    if (objects[i] != object) continue;
    for (int j = i + 1; j < objects.size(); ++j) objects[j - 1] = objects[j];
    objects.resize(objects.size() - 1);
    return;
  }
}

// Drops the object's pairs and proxy; its pairs' algorithms go back first.
void release_proxy(CollisionObject* object) {
  BroadphaseProxy* proxy = object->broadphase_proxy;
  // A null proxy means the object is not in the broadphase, so there is nothing to release and no
  // broadphase is required.
  if (!proxy) return;
  Broadphase* broadphase = world_broadphase();
  for (OverlappingPair& pair : broadphase->pair_cache.entries) {
    if ((pair.proxy0 == proxy || pair.proxy1 == proxy) && pair.algorithm) phys_pair_release_algorithm(&pair);
  }
  phys_broadphase_remove_proxy(broadphase, proxy);
  // Clearing the pointer makes a second release return early and leaves the object ready to be
  // added again.
  object->broadphase_proxy = nullptr;
}

bool box_is_finite(const Vector3& aabb_min, const Vector3& aabb_max) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(aabb_min[axis]) || !std::isfinite(aabb_max[axis])) return false;
  }
  return true;
}

// The ray as a shape: a point without margin, moved by the convex cast.
class RayPointShape : public ConvexShape {
 public:
  RayPointShape() : ConvexShape(kShapeRayPoint) {}

  void get_aabb(const Transform&, Vector3&, Vector3&) const override { stop_unsupported("get_aabb"); }
  void calculate_local_inertia(float, Vector3&) const override {}
  // Overridden because the inherited version would push the point out by the collision margin, and
  // the ray would then behave like a small sphere.
  Vector3 local_support(const Vector3&) const override { return Vector3{}; }
  Vector3 local_support_without_margin(const Vector3&) const override { return Vector3{}; }
};

// Tests the ray against each triangle of a concave shape, in the shape's axes, always against the
// nearest hit so far so that the walk order does not matter.
class TriangleRayCollector : public TriangleCallback {
 public:
  // The nearest fraction is copied from the collector here and afterwards follows what report_hit
  // returns, so triangles behind an earlier hit on another object are dropped too.
  TriangleRayCollector(const Vector3& from, const Vector3& to, RayResultCollector* collector,
                       const CollisionObjectRef& ref)
      : from_(from),
        to_(to),
        hit_fraction_(collector->closest_hit_fraction),
        collector_(collector),
        object_(ref.object),
        world_transform_(*ref.world_transform) {}

  void process_triangle(const Vector3* q, int part, int triangle_index) override {
    // The normal stays unnormalised until a hit is certain: its length cancels out of t and is
    // allowed for in the edge tolerance.
    Vector3 n = phys_cross(q[1] - q[0], q[2] - q[0]);
    float dist = phys_dot(n, q[0]);
    float da = phys_dot(n, from_) - dist;
    float db = phys_dot(n, to_) - dist;
    // Both ends on one side, or an end in the plane.
    if (da * db >= 0.0f) return;
    // da and db have opposite signs here, so the divisor is not zero and t lies between 0 and 1.
    // With da = 2 and db = −6, t = 2 / 8 = 0.25.
    float t = da / (da - db);
    if (t >= hit_fraction_) return;
    Vector3 p = from_ * (1.0f - t) + to_ * t;
    // Slightly negative, so that a hit on an edge counts.
    float tolerance = -0.0001f * phys_length2(n);
    // Each product equals |n|² times the weight of the opposite corner at p, so the tolerance
    // accepts a weight down to −0.0001 whatever the triangle's size.
    if (phys_dot(phys_cross(q[0] - p, q[1] - p), n) < tolerance) return;
    if (phys_dot(phys_cross(q[1] - p, q[2] - p), n) < tolerance) return;
    if (phys_dot(phys_cross(q[2] - p, q[0] - p), n) < tolerance) return;
    Vector3 normal = phys_normalized(n);
    // da > 0 means the ray starts on the side n points to; otherwise the normal is flipped so that
    // it faces the start.
    hit_fraction_ = report_hit(da > 0.0f ? normal : -normal, t, part, triangle_index);
  }

 private:
  float report_hit(const Vector3& local_normal, float t, int part, int triangle_index) {
    // The info lives on the stack, so a collector that wants to keep it must copy the values
    // during the call.
    RayHitShapeInfo info = {part, triangle_index};
    RayHit hit = {object_, &info, world_transform_.basis * local_normal, t};
    return collector_->add_single_result(hit);
  }

  Vector3 from_;
  Vector3 to_;
  float hit_fraction_;
  RayResultCollector* collector_;
  CollisionObject* object_;
  Transform world_transform_;
};

void ray_test_convex(const Transform& from, const Transform& to, const CollisionObjectRef& ref,
                     RayResultCollector& collector) {
  RayPointShape point;
  SimplexSolver solver;
  CastResult result;
  result.fraction = collector.closest_hit_fraction;
  ConvexCast cast = {&solver, &point, static_cast<const ConvexShape*>(ref.shape)};
  const Transform& placed = *ref.world_transform;
  // The point moves from the ray's start to its end while the target gets the same transform twice
  // and so stands still.
  if (!phys_convex_cast_time_of_impact(cast, from, to, placed, placed, result)) return;
  // A normal shorter than about 0.01 is refused before it is normalised. The negated comparison
  // also refuses a fraction that is NaN.
  if (phys_length2(result.normal) <= 0.0001f || !(result.fraction < collector.closest_hit_fraction)) return;
  // The null shape info marks a convex hit, which is what lets ChildRayCollector fill in the
  // child's index.
  RayHit hit = {ref.object, nullptr, phys_normalized(result.normal), result.fraction};
  collector.add_single_result(hit);
}

void ray_test_concave(const Transform& from, const Transform& to, const CollisionObjectRef& ref,
                      RayResultCollector& collector) {
  // The ray is taken into the shape's axes once instead of moving every triangle to the world.
  // Fractions along the segment are the same in both, so only the normal has to be turned back.
  Vector3 a = phys_inverse_transform_point(*ref.world_transform, from.origin);
  Vector3 b = phys_inverse_transform_point(*ref.world_transform, to.origin);
  TriangleRayCollector triangles(a, b, &collector, ref);
  if (ref.shape->shape_type == kShapeTriangleMesh) {
    const auto* mesh = static_cast<const TriangleMeshShape*>(ref.shape);
    // A mesh without a ray tree falls through to the general enumeration below.
    if (const QuantizedBvh* tree = mesh->ray_tree()) {
      phys_bvh_report_ray_overlap(tree, BvhMeshCallback{mesh->mesh_interface, &triangles}, a, b, 0,
                                  tree->current_node_index);
      return;
    }
  }
  // The box spanned by the two ends encloses the whole segment, so no triangle the ray crosses
  // lies outside it.
  static_cast<const ConcaveShape*>(ref.shape)->process_all_triangles(&triangles, phys_min(a, b),
                                                                     phys_max(a, b));
}

// Tests the ray against one child of a compound, reporting through a ChildRayCollector so that a convex
// child's hit carries the child index.
void ray_test_compound_child(const Transform& from, const Transform& to, const CollisionObjectRef& ref,
                             const CompoundChild& child, int index, RayResultCollector& collector) {
  // child_ref points at this local transform, so it has to live until the test below returns.
  Transform child_transform = *ref.world_transform * child.transform;
  CollisionObjectRef child_ref;
  child_ref.shape = child.shape;
  // Hits are reported for the compound's object, since a child has no collision object of its own
  // here.
  child_ref.object = ref.object;
  child_ref.world_transform = &child_transform;
  child_ref.index = index;
  ChildRayCollector child_collector(&collector, index);
  CollisionWorld::ray_test_single(from, to, child_ref, child_collector);
}

// Hands every child-tree leaf the ray reaches to the child test.
class CompoundLeafCallback : public TreeCallback {
 public:
  CompoundLeafCallback(const Transform& from, const Transform& to, const CollisionObjectRef& ref,
                       RayResultCollector& collector)
      : from_(from), to_(to), ref_(ref), collector_(collector) {}

  void process_leaf(AabbTreeNode* leaf) override {
    const auto* compound = static_cast<const CompoundShape*>(ref_.shape);
    int index = phys_compound_leaf_child(leaf);
    ray_test_compound_child(from_, to_, ref_, compound->children[index], index, collector_);
  }

 private:
  const Transform& from_;
  const Transform& to_;
  const CollisionObjectRef& ref_;
  RayResultCollector& collector_;
};

// With a child tree only the children whose boxes the ray crosses (in the compound's axes) are tested;
// otherwise every child in index order.
void ray_test_compound(const Transform& from, const Transform& to, const CollisionObjectRef& ref,
                       RayResultCollector& collector) {
  const auto* compound = static_cast<const CompoundShape*>(ref.shape);
  AabbTree* tree = compound->child_tree;
  if (!tree) {
    for (int i = 0; i < compound->children.size(); ++i) {
      ray_test_compound_child(from, to, ref, compound->children[i], i, collector);
    }
    return;
  }
  Vector3 a = phys_inverse_transform_point(*ref.world_transform, from.origin);
  Vector3 b = phys_inverse_transform_point(*ref.world_transform, to.origin);
  // The ray's length is not zero, but a huge transform can still round its local ends together.
  if (!(phys_length2(b - a) > 0.0f)) return;
  RaySlab slab(a, b);
  // The walk uses the local ray because the tree's boxes are in the compound's axes, while the
  // child tests still receive the world transforms.
  CompoundLeafCallback leaves(from, to, ref, collector);
  phys_tree_ray_test(tree, tree->root, a, slab.inverse, slab.signs, slab.lambda_max, &leaves);
}

}  // namespace

// Overwrites without comparing: the tests hand over only hits nearer than closest_hit_fraction, so
// the latest is the nearest. For a ray from x = 0 to x = 10, f = 0.3 puts the hit point at x = 3.
float ClosestRayCollector::add_single_result(const RayHit& hit) {
  float f = hit.hit_fraction;
  closest_hit_fraction = f;
  collision_object = hit.object;
  hit_normal = hit.hit_normal;
  hit_point = ray_from * (1.0f - f) + ray_to * f;
  return f;
}

ChildRayCollector::ChildRayCollector(RayResultCollector* parent_collector, int index)
    : parent(parent_collector), child_index(index) {
  // Starting from the parent's fraction lets the child's tests skip anything behind a hit already
  // found.
  closest_hit_fraction = parent_collector->closest_hit_fraction;
}

float ChildRayCollector::add_single_result(const RayHit& hit) {
  RayHitShapeInfo child_info = {-1, child_index};
  RayHit passed = hit;
  // Info that is already set passes through, so a mesh child keeps its part and triangle, and in
  // nested compounds the innermost child's index survives. child_info outlives the parent's call,
  // which is as long as the pointer is needed.
  if (!passed.shape_info) passed.shape_info = &child_info;
  float fraction = parent->add_single_result(passed);
  // Read back from the parent, whose own rule decides the limit for the rest of this child's test.
  closest_hit_fraction = parent->closest_hit_fraction;
  return fraction;
}

CollisionWorld::~CollisionWorld() {
  // release_proxy does not touch the list, so iterating over it here is sound.
  for (CollisionObject* object : objects) release_proxy(object);
}

void CollisionWorld::add_object(CollisionObject* object, uint16_t group, uint16_t mask) {
  // Zero means no serial was given yet; the first object gets 1. An object that is removed and
  // added again keeps its serial and returns to its old place in the order.
  if (object->serial == 0) object->serial = ++object_serial_counter;
  insert_by_serial(objects, object);
  Vector3 aabb_min, aabb_max;
  object->collision_shape->get_aabb(object->world_transform, aabb_min, aabb_max);
  object->broadphase_proxy =
      phys_broadphase_add_proxy(world_broadphase(), aabb_min, aabb_max, object, group, mask);
}

void CollisionWorld::remove_object(CollisionObject* object) {
  release_proxy(object);
  erase_in_order(objects, object);
}

bool CollisionWorld::update_aabb(CollisionObject* object) {
  const CollisionShape* shape = object->collision_shape;
  Vector3 aabb_min, aabb_max;
  shape->get_aabb(object->world_transform, aabb_min, aabb_max);
  aabb_min -= kCollisionMarginVector;
  aabb_max += kCollisionMarginVector;
  // Covering both the current and the predicted pose lets the broadphase find pairs the body will
  // reach during its motion.
  if ((object->internal_type & kCollisionObjectRigidBody) && !object->is_static()) {
    Vector3 end_min, end_max;
    shape->get_aabb(object->interpolation_world_transform, end_min, end_max);
    aabb_min = phys_min(aabb_min, end_min - kCollisionMarginVector);
    aabb_max = phys_max(aabb_max, end_max + kCollisionMarginVector);
  }
  // A NaN compares false, so the size test is written to catch it too.
  if (!box_is_finite(aabb_min, aabb_max)) return false;
  // Static objects are exempt from the size limit but not from the finiteness test. A squared
  // diagonal of exactly 1e12 is refused.
  if (!object->is_static() && !(phys_length2(aabb_max - aabb_min) < kMaxDiagonal2)) return false;
  phys_broadphase_move_proxy(world_broadphase(), object->broadphase_proxy, aabb_min, aabb_max);
  return true;
}

void RayLeafCallback::process_leaf(AabbTreeNode* leaf) {
  // Nothing can be nearer than the start of the ray, so the remaining leaves are skipped cheaply.
  if (collector_.closest_hit_fraction == 0.0f) return;
  const BroadphaseProxy* proxy = static_cast<const BroadphaseProxy*>(leaf->data);
  // Both directions must agree. With the collector's defaults (group 1, mask 0xFFFF), a proxy of
  // group 2 and mask 1 passes, but one with mask 2 fails because 1 & 2 is 0.
  if ((proxy->collision_filter_group & collector_.filter_mask) == 0 ||
      (collector_.filter_group & proxy->collision_filter_mask) == 0) {
    return;
  }
  CollisionObject* object = proxy->client_object;
  CollisionObjectRef ref;
  ref.shape = object->collision_shape;
  ref.object = object;
  ref.world_transform = &object->world_transform;
  CollisionWorld::ray_test_single(from_, to_, ref, collector_);
}

void CollisionWorld::ray_test(const Vector3& from, const Vector3& to, RayResultCollector& collector) const {
  Vector3 segment = to - from;
  // Also refuses a segment that is not finite.
  if (!(phys_length2(segment) > 0.0f)) return;
  Transform ray_from, ray_to;
  ray_from.origin = from;
  ray_to.origin = to;
  RaySlab slab(from, to);
  RayLeafCallback leaves(ray_from, ray_to, collector);
  Broadphase* broadphase = world_broadphase();
  phys_tree_ray_test(&broadphase->dynamic_tree, broadphase->dynamic_tree.root, from, slab.inverse, slab.signs,
                     slab.lambda_max, &leaves);
  // The same callback and collector serve both walks, so a static object is reported only if it is
  // nearer than the dynamic hits.
  phys_tree_ray_test(&broadphase->static_tree, broadphase->static_tree.root, from, slab.inverse, slab.signs,
                     slab.lambda_max, &leaves);
}

void CollisionWorld::ray_test_single(const Transform& from, const Transform& to,
                                     const CollisionObjectRef& ref, RayResultCollector& collector) {
  // The cast of a zero-length ray is not defined; such a ray hits nothing.
  if (!(phys_length2(to.origin - from.origin) > 0.0f)) return;
  ShapeType type = ref.shape->shape_type;
  // The convex test comes first and covers every code below 9. A type that matches no branch
  // produces no hit.
  if (ref.shape->is_convex()) {
    ray_test_convex(from, to, ref, collector);
  } else if (type == kShapeTriangleMesh || type == kShapeStaticPlane) {
    ray_test_concave(from, to, ref, collector);
  } else if (type == kShapeCompound) {
    ray_test_compound(from, to, ref, collector);
  }
}
