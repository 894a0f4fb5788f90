#pragma once

#include <cstdint>

#include "common/physics/aligned_memory.h"
#include "common/physics/linear_math.h"

class CollisionShape;
struct BroadphaseProxy;

// Bits of CollisionObject::collision_flags.
enum CollisionFlag : int32_t {
  // Never moves: never in the body list, its box never updated.
  kCollisionFlagStatic = 1,
  // Contacts are found but never solved; rays still hit it.
  kCollisionFlagNoContactResponse = 4,
  // The race's contact-added callback runs for its contacts.
  kCollisionFlagContactCallback = 8,
};

// CollisionObject::internal_type.
enum CollisionObjectType : int32_t {
  kCollisionObjectPlain = 1,
  kCollisionObjectRigidBody = 2,
};

// A collision shape placed by a transform, with the values the solver and the race read. Whoever
// creates an object owns it and its shape; a world only refers to both.
class CollisionObject : public PhysAlignedObject {
 public:
  virtual ~CollisionObject() = default;
  // Counts as an update; the broadphase box stays as it was.
  virtual void set_collision_shape(CollisionShape* shape);

  bool is_static() const { return (collision_flags & kCollisionFlagStatic) != 0; }

  Transform world_transform;
  // The predicted transform of the current step, kept for rigid bodies only.
  Transform interpolation_world_transform;
  BroadphaseProxy* broadphase_proxy = nullptr;  // null while in no world
  CollisionShape* collision_shape = nullptr;
  CollisionShape* root_collision_shape = nullptr;
  int32_t collision_flags = kCollisionFlagStatic;
  int32_t island_tag = -1;
  int32_t companion_id = -1;
  int32_t activation_state = 1;  // active
  float deactivation_time = 0.0f;
  float friction = 0.5f;
  int32_t internal_type = kCollisionObjectPlain;
  void* user_pointer = nullptr;  // never read by the engine
  int32_t update_revision = 0;
  // Given by the first world the object enters, in the order objects enter it. Objects are ordered by
  // it instead of by address, so that a race replays bit for bit.
  uint32_t serial = 0;
};

// One shape of one object, as a narrow-phase or ray operation sees it: the whole object at the top, a
// compound child below it.
struct CollisionObjectRef {
  const CollisionObjectRef* parent = nullptr;
  const CollisionShape* shape = nullptr;
  CollisionObject* object = nullptr;
  const Transform* world_transform = nullptr;
  int32_t part = -1;
  int32_t index = -1;
};
