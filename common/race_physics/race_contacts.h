#pragma once

#include <cstdint>

#include "common/microstl/micro_hash_set.h"
#include "common/microstl/micro_set.h"

// What the physics world tells the race about the player cars' contacts. The track load installs the
// three hooks (near, contact added, contact processed); they fill each slot's per-step records, which
// the race step reads after the physics: touched gates, the material of each contact point, the
// contact and finish flags of the car. After the physics the step also counts the wheels on the
// ground, turns hard hits into damage and sounds, and hops and jumps into landing damage and jump
// statistics. Main thread only.

class CollisionObject;
struct CollisionObjectRef;
struct ManifoldPoint;
struct OverlappingPair;

// The material of a contact point; equality and hash see only the point.
struct ContactMaterial {
  const ManifoldPoint* point = nullptr;
  uint8_t material = 0;
  bool operator==(const ContactMaterial& other) const { return point == other.point; }
};
struct ContactMaterialHash {
  static uint32_t hash(const ContactMaterial& entry) { return MicroPointerKeyHash::hash(entry.point); }
};

// The records of one slot that the hooks fill during a physics step. Emptied every step, they keep
// their storage, so that steps allocate nothing once they have grown.
struct RaceCarContacts {
  MicroSet touched_gates;  // checkpoint indices
  MicroHashTable<ContactMaterial, ContactMaterialHash> materials;
};

extern RaceCarContacts race_car_contacts[2];

// Skips the pair of the two player chassis bodies and pairs of two sleeping objects; otherwise the
// physics engine's own narrow phase.
void race_near_callback(OverlappingPair& pair);

// Material of the point for the slots' cars, the roll-over friction on the ground or a road deck,
// keeps touched movable objects in the world, and the internal-edge correction off the gates.
bool race_contact_added(ManifoldPoint& point, const CollisionObjectRef* ref0, int part0, int index0,
                        const CollisionObjectRef* ref1, int part1, int index1);

// Gates, finish and contact flag of the slots' cars.
bool race_contact_processed(ManifoldPoint& point, CollisionObject* body0, CollisionObject* body1);

// Empties the slot's per-step records and the car's contact and finish flags (end of the input phase).
void race_contacts_clear(uint32_t slot);

// After the physics: how many of the car's wheels touch the ground.
void race_count_wheels_in_contact(uint32_t slot);

// After the physics: every hard hit of the chassis faster than 2 km/h damages the car while running
// and sounds by the touched material.
void race_collision_damage(uint32_t slot);

// After the road position: take-off pose while on the ground; a touch-down after a flight is a
// landing, which damages by the distance flown and counts as a jump beyond 1 m while racing.
void race_jumps_and_landings(uint32_t slot);

// How far the car's up axis leans from the world's, radians.
float race_car_tilt(uint32_t slot);

// Both sets and maps freed (track unload).
void race_contacts_destroy();
