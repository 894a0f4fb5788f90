#pragma once

#include "common/physics/convex_distance.h"

class BoxShape;

// Contacts of two boxes (with their margins) straight from a separating-axis test over the 15 axes of
// the pair: an edge-edge contact gives one point on B's edge, a face contact clips the incident face
// against the reference face and keeps up to four points. Face axes win unless an edge axis separates
// by a factor of 1.05 less. Only overlapping boxes give contacts: the input's maximum distance is not
// used. A non-finite transform reports nothing.
class BoxBoxDetector : public DiscreteCollisionDetector {
 public:
  BoxBoxDetector(const BoxShape* a, const BoxShape* b) : box_a(a), box_b(b) {}

  void get_closest_points(const ClosestPointInput& input, ContactResult& result) override;

  const BoxShape* box_a;
  const BoxShape* box_b;
};
