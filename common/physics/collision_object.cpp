#include "common/physics/collision_object.h"

void CollisionObject::set_collision_shape(CollisionShape* shape) {
  ++update_revision;
  collision_shape = shape;
  root_collision_shape = shape;
}
