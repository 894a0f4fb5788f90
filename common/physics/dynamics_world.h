#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"
#include "common/physics/collision_world.h"
#include "common/physics/island_manager.h"
#include "common/physics/rigid_body.h"

class DynamicsWorld;
struct CollisionConfiguration;
struct ContactSolver;

// Something the world updates once per step after integration (the raycast vehicle).
class PhysAction {
 public:
  virtual ~PhysAction() = default;
  virtual void update_action(DynamicsWorld* world) = 0;
};

// The simulated world: rigid bodies, islands with sleeping, the contact solver and the actions, over
// the module's broadphase, pair cache and dispatcher. Bodies and actions are not owned.
class DynamicsWorld : public CollisionWorld, public PhysAlignedObject {
 public:
  // The configuration is not used; it is taken so that the world is made after it.
  explicit DynamicsWorld(CollisionConfiguration* configuration);
  ~DynamicsWorld() override;

  // Also takes a rigid body off the body list.
  void remove_object(CollisionObject* object) override;

  // Stores the gravity and gives it to every body that is not asleep.
  void set_gravity(const Vector3& gravity);
  // A static body stops the program (a caller error); a body without shape is left out; a body
  // whose mass was refused is refused again, with a log line.
  void add_rigid_body(RigidBody* body, uint16_t group, uint16_t mask);
  // One step of 1/60 s. Gravity is neither applied nor cleared here: the owner of the step adds each
  // awake body's gravity force to its total force before and clears it after.
  void step_simulation();

  IslandBatcher* island_batcher;
  ContactSolver* contact_solver;
  IslandManager* island_manager;
  Vector3 gravity = {0.0f, -10.0f, 0.0f};
  AlignedArray<PhysAction*> actions;
  AlignedArray<RigidBody*> bodies;  // ascending by serial

 private:
  // A body whose box is not finite or ran away: logged, stopped and put back at its last good pose.
  void park_body(RigidBody* body);
};
