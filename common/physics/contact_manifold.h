#pragma once

#include <cstdint>

#include "common/physics/linear_math.h"

class CollisionObject;

// One cached contact of a pair of collision objects.
struct ManifoldPoint {
  Vector3 local_point_a;  // in body 0's local axes
  Vector3 local_point_b;  // in body 1's local axes
  Vector3 world_point_b;
  Vector3 world_point_a;
  // World axes, unit length, from B towards A.
  Vector3 normal_on_b;
  // (world point on A − world point on B) · normal; negative when the bodies overlap.
  float distance = 0.0f;
  float combined_friction = 0.0f;
  // The sub-shapes of the two sides (mesh part and triangle index, or compound child).
  int32_t part0 = -1;
  int32_t part1 = -1;
  int32_t index0 = -1;
  int32_t index1 = -1;
  // Written by the contact solver at the end of a step and read back as its warm start.
  float applied_impulse = 0.0f;
  float applied_lateral_impulse = 0.0f;
  Vector3 lateral_friction_direction;
};

// The persistent contact cache of one pair: up to four points kept from step to step. Manifolds are
// blocks of the dispatcher's pool.
struct ContactManifold {
  ManifoldPoint points[4];
  CollisionObject* body0 = nullptr;  // owns local point A
  CollisionObject* body1 = nullptr;  // owns local point B
  int32_t point_count = 0;
  float contact_breaking_threshold = 0.0f;
  // The manifold's position in the dispatcher's list, kept up to date by the dispatcher.
  int32_t index = -1;
};

// Called for every point that survives a refresh, with the manifold's two bodies; its result is
// ignored. Null until the race installs its own when a track loads.
using ContactProcessedCallback = bool (*)(ManifoldPoint& point, CollisionObject* body0,
                                          CollisionObject* body1);
extern ContactProcessedCallback phys_contact_processed_callback;

// A fresh manifold for (body0, body1): no points, zero impulses everywhere.
void phys_manifold_init(ContactManifold* manifold, CollisionObject* body0, CollisionObject* body1,
                        float breaking_threshold);

// The cached point whose local point on A is nearest to the new one's, counting only squared distances
// strictly below the squared breaking threshold (the first of equal distances wins), or −1.
int phys_manifold_find_nearest(const ContactManifold* manifold, const ManifoldPoint& point);

// Which of four cached points a new point replaces: never the deepest one (unless the new point is
// deeper than all), and otherwise the one whose loss leaves the largest area; ties go to the lower index.
int phys_manifold_replace_index(const ContactManifold* manifold, const ManifoldPoint& point);

// Stores a new contact and returns its slot. A nearest match is overwritten but keeps its applied
// impulses (the solver's warm start); otherwise the point is appended, or replaces one of four, with
// zero impulses.
int phys_manifold_add_point(ContactManifold* manifold, const ManifoldPoint& point);

// Recomputes the world points and distances from the bodies' transforms (tr0 of body 0, tr1 of body
// 1), drops points that separated or slid sideways beyond the breaking threshold and calls the
// contact-processed hook for each one that stays.
void phys_manifold_refresh(ContactManifold* manifold, const Transform& tr0, const Transform& tr1);

// Moves the last point into slot i (zeroing the impulses left in the last slot) and shrinks the count.
void phys_manifold_remove_point(ContactManifold* manifold, int i);
