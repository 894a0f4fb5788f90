/*
 * Maintains a cache of up to four contact points between two bodies, packed at the front of the
 * array. A new point takes over a close cached one, fills a free slot, or replaces one chosen to
 * keep the contact area wide. Refreshing recomputes the points from the bodies' current transforms
 * and drops those that have separated or slid too far.
 */
#include "common/physics/contact_manifold.h"

// Optional hook shared by all manifolds; refreshing calls it for each point that survives, and
// null turns it off.
ContactProcessedCallback phys_contact_processed_callback = nullptr;

void phys_manifold_init(ContactManifold* manifold, CollisionObject* body0, CollisionObject* body1,
                        float breaking_threshold) {
  *manifold = ContactManifold{};
  manifold->body0 = body0;
  manifold->body1 = body1;
  manifold->contact_breaking_threshold = breaking_threshold;
}

int phys_manifold_find_nearest(const ContactManifold* manifold, const ManifoldPoint& point) {
  float threshold = manifold->contact_breaking_threshold;
  // Works in squared lengths: with a threshold of 0.02, a point 0.01 away matches because 0.0001
  // is below 0.0004. A point exactly at the threshold does not match.
  float shortest = threshold * threshold;
  int nearest = -1;
  for (int i = 0; i < manifold->point_count; ++i) {
    float distance2 = phys_length2(manifold->points[i].local_point_a - point.local_point_a);
    if (distance2 < shortest) {
      shortest = distance2;
      nearest = i;
    }
  }
  return nearest;
}

// Reads all four slots, so the manifold must be full. A smaller distance is deeper; when the new
// point is the deepest, no cached one is protected.
int phys_manifold_replace_index(const ContactManifold* manifold, const ManifoldPoint& point) {
  const ManifoldPoint* cached = manifold->points;
  int deepest = -1;
  float depth = point.distance;
  for (int i = 0; i < 4; ++i) {
    if (cached[i].distance < depth) {
      deepest = i;
      depth = cached[i].distance;
    }
  }
  const Vector3& p = point.local_point_a;
  const Vector3& p0 = cached[0].local_point_a;
  const Vector3& p1 = cached[1].local_point_a;
  const Vector3& p2 = cached[2].local_point_a;
  const Vector3& p3 = cached[3].local_point_a;
  // The area the other points span together with the new one when point i goes.
  float area[4] = {
      phys_length2(phys_cross(p - p1, p3 - p2)),
      phys_length2(phys_cross(p - p0, p3 - p2)),
      phys_length2(phys_cross(p - p0, p3 - p1)),
      phys_length2(phys_cross(p - p0, p2 - p1)),
  };
  // Zero area makes the deepest point lose to any positive one. With cached points (0,0), (1,0),
  // (1,1), (0,1) and a new one at (2,0), the values are 0, 0, 4, 4; if point 2 is deepest its 4
  // becomes 0 and slot 3 is replaced.
  if (deepest >= 0) area[deepest] = 0.0f;
  int largest = 0;
  for (int i = 1; i < 4; ++i) {
    if (area[i] > area[largest]) largest = i;
  }
  return largest;
}

int phys_manifold_add_point(ContactManifold* manifold, const ManifoldPoint& point) {
  int slot = phys_manifold_find_nearest(manifold, point);
  if (slot >= 0) {
    ManifoldPoint& kept = manifold->points[slot];
    // Saved before the overwrite, so that the contact keeps its accumulated impulses while its
    // geometry is renewed.
    float impulse = kept.applied_impulse;
    float lateral_impulse = kept.applied_lateral_impulse;
    kept = point;
    kept.applied_impulse = impulse;
    kept.applied_lateral_impulse = lateral_impulse;
    return slot;
  }
  if (manifold->point_count < 4) {
    slot = manifold->point_count++;
  } else {
    slot = phys_manifold_replace_index(manifold, point);
  }
  ManifoldPoint& fresh = manifold->points[slot];
  fresh = point;
  fresh.applied_impulse = 0.0f;
  fresh.applied_lateral_impulse = 0.0f;
  return slot;
}

// Fills the gap with the last point, so indices are not stable across a removal.
void phys_manifold_remove_point(ContactManifold* manifold, int i) {
  int last = manifold->point_count - 1;
  if (i != last) {
    manifold->points[i] = manifold->points[last];
    manifold->points[last].applied_impulse = 0.0f;
    manifold->points[last].applied_lateral_impulse = 0.0f;
  }
  manifold->point_count = last;
}

void phys_manifold_refresh(ContactManifold* manifold, const Transform& tr0, const Transform& tr1) {
  for (int i = manifold->point_count - 1; i >= 0; --i) {
    ManifoldPoint& point = manifold->points[i];
    point.world_point_a = phys_transform_point(tr0, point.local_point_a);
    point.world_point_b = phys_transform_point(tr1, point.local_point_b);
    point.distance = phys_dot(point.normal_on_b, point.world_point_a - point.world_point_b);
  }
  float threshold = manifold->contact_breaking_threshold;
  // Going down, the point that a removal moves into slot i has already been tested.
  for (int i = manifold->point_count - 1; i >= 0; --i) {
    ManifoldPoint& point = manifold->points[i];
    if (point.distance > threshold) {
      phys_manifold_remove_point(manifold, i);
      continue;
    }
    // Where A's point would be if the bodies had only moved along the normal.
    Vector3 along_normal = point.world_point_a - point.normal_on_b * point.distance;
    // Catches sideways sliding: with normal (0,0,1), A's point at (0.03, 0, 0.01) and B's at the
    // origin, the drift is 0.03, which breaks a threshold of 0.02 although the distance is just
    // 0.01.
    if (phys_length2(point.world_point_b - along_normal) > threshold * threshold) {
      phys_manifold_remove_point(manifold, i);
    } else if (phys_contact_processed_callback) {
      phys_contact_processed_callback(point, manifold->body0, manifold->body1);
    }
  }
}
