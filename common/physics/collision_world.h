#pragma once

#include <cstdint>

#include "common/physics/aabb_tree.h"
#include "common/physics/aligned_array.h"
#include "common/physics/collision_object.h"

// Which triangle of a concave shape a ray hit.
struct RayHitShapeInfo {
  int32_t shape_part;
  int32_t triangle_index;
};

struct RayHit {
  CollisionObject* object;
  // Null when the hit shape is convex.
  const RayHitShapeInfo* shape_info;
  Vector3 hit_normal;  // world axes, unit length, facing the ray's start
  float hit_fraction;  // 0 at the start, 1 at the end
};

// Receives the hits of a ray test. The tests hand over only hits nearer than the closest hit fraction.
class RayResultCollector {
 public:
  virtual ~RayResultCollector() = default;
  // Returns the collector's new closest hit fraction.
  virtual float add_single_result(const RayHit& hit) = 0;

  float closest_hit_fraction = 1.0f;
  CollisionObject* collision_object = nullptr;  // the last reported object
  // The collector takes an object only when each side's group has a bit of the other side's mask.
  uint16_t filter_group = 1;
  uint16_t filter_mask = 0xFFFF;
};

// Keeps the nearest hit; a hit is recognised by a non-null collision object.
class ClosestRayCollector : public RayResultCollector {
 public:
  ClosestRayCollector(const Vector3& from, const Vector3& to) : ray_from(from), ray_to(to) {}
  float add_single_result(const RayHit& hit) override;

  Vector3 ray_from;
  Vector3 ray_to;
  Vector3 hit_normal;
  Vector3 hit_point;
};

// Stands between one compound child and the caller's collector: a convex child's hit is reported as
// shape part −1 and the child's index.
class ChildRayCollector : public RayResultCollector {
 public:
  ChildRayCollector(RayResultCollector* parent, int child_index);
  float add_single_result(const RayHit& hit) override;

  RayResultCollector* parent;
  int32_t child_index;
};

// The objects of one world, registered with the module's broadphase (which must exist while objects
// are added or removed), and the ray queries over them.
class CollisionWorld {
 public:
  CollisionWorld() = default;
  // Takes every remaining object out of the broadphase; the objects themselves stay.
  virtual ~CollisionWorld();
  CollisionWorld(const CollisionWorld&) = delete;
  CollisionWorld& operator=(const CollisionWorld&) = delete;

  // Lists the object (in serial order) and gives it a proxy with its shape's box, without extra margin.
  virtual void add_object(CollisionObject* object, uint16_t group, uint16_t mask);
  // Drops the object's proxy and pairs, then takes it off the list (whether or not it was there).
  virtual void remove_object(CollisionObject* object);
  // Moves the object's proxy to its shape's box grown by 0.02 (for a rigid body, also covering the
  // predicted transform). A box that is not finite, or a moving object's box whose squared diagonal
  // reaches 1e12, leaves the proxy as it was and returns false: the caller decides what becomes of an
  // object whose simulation broke down.
  bool update_aabb(CollisionObject* object);

  // Tests the segment from one world point to another against every object whose box it crosses. A
  // segment of zero length hits nothing.
  void ray_test(const Vector3& from, const Vector3& to, RayResultCollector& collector) const;
  // Tests the ray against one shape of one object (convex, mesh, plane or compound).
  static void ray_test_single(const Transform& from, const Transform& to, const CollisionObjectRef& ref,
                              RayResultCollector& collector);

  AlignedArray<CollisionObject*> objects;  // ascending by serial
  uint32_t object_serial_counter = 0;
};

// Hands every broadphase leaf it is given to the single-object ray test of the leaf's object, while the
// collector has not hit at fraction 0 and the proxy passes its filter. Tree walks of ray tests and of
// the ground-height query use it.
class RayLeafCallback : public TreeCallback {
 public:
  RayLeafCallback(const Transform& from, const Transform& to, RayResultCollector& collector)
      : from_(from), to_(to), collector_(collector) {}

  void process_leaf(AabbTreeNode* leaf) override;

 private:
  const Transform& from_;
  const Transform& to_;
  RayResultCollector& collector_;
};
