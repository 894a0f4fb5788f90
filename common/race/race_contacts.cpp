#include "common/race/race_contacts.h"

#include "common/physics/collision_dispatcher.h"
#include "common/physics/internal_edge_info.h"

bool race_contact_added(ManifoldPoint& point, const CollisionObjectRef* ref0, int, int,
                        const CollisionObjectRef* ref1, int part1, int index1) {
  // Only mesh triangles with edge angles are changed; the call checks that itself.
  phys_adjust_internal_edge_contact(point, ref1, ref0, part1, index1);
  return false;
}
