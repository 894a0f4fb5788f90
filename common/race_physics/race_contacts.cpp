/*
 * Turns what the physics engine reports about the car bodies into race state. During a physics
 * step race_near_callback drops the pair of car bodies, race_contact_added records materials and
 * changes friction, and race_contact_processed sets flags and notes gates; the results land in
 * race_car_contacts and in the cars themselves. After the step race_collision_damage looks up
 * materials by the address of each manifold point, so race_contacts_clear must not run between the
 * two. race_count_wheels_in_contact has to come before race_jumps_and_landings, which reads its
 * count.
 */
#include "common/race_physics/race_contacts.h"

#include <algorithm>
#include <cmath>

#include "common/physics/broadphase.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/internal_edge_info.h"
#include "common/physics/pair_cache.h"
#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_car/race_poses.h"
#include "common/race_physics/race_world.h"
#include "common/race_scenery/race_movables.h"
#include "common/sound/sound.h"
#include "platform/base/log.h"

RaceCarContacts race_car_contacts[2];

namespace {

constexpr float kRollOverAngle = 1.0471976f;  // 60 degrees
constexpr float kRollOverFrictionFactor = 3.0f;
// Compared with the speed change of one step times kPhysStepsPerSecond, so the limit on the change
// itself is 15 / kPhysStepsPerSecond.
constexpr float kHitIntensity = 15.0f;  // change of speed per step that counts as a hit
constexpr float kHitDamageFactor = 0.29999998f;
constexpr float kHitLogVolume = 0.030226698f;
constexpr float kMinHitSpeedKmh = 2.0f;
// The car's speed is a distance per step: 0.01 gives 2.16 km/h, just above kMinHitSpeedKmh, while
// 0.009 gives 1.944 and stays below it.
constexpr float kKmhPerStepSpeed = 216.0f;
constexpr float kLandingDamagePerMetre = 0.002f;
constexpr float kJumpMinDistance = 1.0f;
constexpr uint8_t kNoMaterial = 255;

struct MaterialSound {
  SoundEffect effect;
  const char* name;
};
// By material code 1 to 8.
constexpr MaterialSound kMaterialSounds[] = {
    {SOUND_CRASH, "ground"},       {SOUND_HIT_WOOD, "wood"}, {SOUND_CRASH, "metal"},
    {SOUND_HIT_RUBBER, "plastic"}, {SOUND_CRASH, "stone"},   {SOUND_HIT_RUBBER, "rubber"},
    {SOUND_HIT_HAY, "hay"},        {SOUND_HIT_TREE, "tree"},
};

const ObjectTag* tag_of(const CollisionObject* object) {
  return static_cast<const ObjectTag*>(object->user_pointer);
}

// Null for an empty slot, which then matches neither body of a contact.
const CollisionObject* chassis_of(uint32_t slot) {
  const RaceCar* car = race_state.cars[slot];
  return car ? car_chassis(car) : nullptr;
}

// The touched shape's material: the whole mesh for a triangle mesh, else the part touched.
uint8_t material_of(const CollisionObjectRef* ref) {
  const CollisionShape* shape = ref->object->collision_shape;
  // A triangle mesh has its material on the mesh shape, not on the single triangle reported. The
  // cell compounds of the static scenery have none of their own, so there the touched child must
  // be asked.
  if (shape->shape_type != kShapeTriangleMesh) shape = ref->shape;
  return static_cast<uint8_t>(shape->user_index);
}

bool rolled_over_on(uint32_t slot, const CollisionObject* other) {
  const ObjectTag* tag = tag_of(other);
  const bool ground = other == race_state.ground_plane || (tag && tag->road_deck);
  // The tilt is worked out only for the ground or a deck. race_car_tilt needs a car in the slot,
  // which race_contact_added ensures by matching the chassis first.
  return ground && race_car_tilt(slot) > kRollOverAngle;
}

bool is_gate(const CollisionObject* object) {
  const ObjectTag* tag = tag_of(object);
  // Index 0 is a valid checkpoint; -1, as movable objects get, means none.
  return tag && (tag->checkpoint_index >= 0 || tag->finish);
}

float speed_kmh(const RaceCar* car) { return std::fabs(car->dynamics.speed * kKmhPerStepSpeed); }

}  // namespace

void race_near_callback(OverlappingPair& pair) {
  const CollisionObject* a = pair.proxy0->client_object;
  const CollisionObject* b = pair.proxy1->client_object;
  if (race_slot_count() == 2) {
    const CollisionObject* car0 = chassis_of(0);
    const CollisionObject* car1 = chassis_of(1);
    // The two proxies can come in either order, so both are tested.
    if ((a == car0 && b == car1) || (a == car1 && b == car0)) return;
  }
  phys_near_callback(pair);
}

bool race_contact_added(ManifoldPoint& point, const CollisionObjectRef* ref0, int, int,
                        const CollisionObjectRef* ref1, int part1, int index1) {
  const CollisionObject* a = ref0->object;
  const CollisionObject* b = ref1->object;
  bool changed = false;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    const CollisionObject* chassis = chassis_of(slot);
    if (chassis != a && chassis != b) continue;
    // Only overlapping points get a material, the same distance test that race_collision_damage
    // applies.
    if (point.distance < 0.0f) {
      const ContactMaterial entry{&point, material_of(chassis == a ? ref1 : ref0)};
      auto& materials = race_car_contacts[slot].materials;
      // Equality sees only the point, so an address already present takes the newer material
      // instead of a second entry.
      if (ContactMaterial* present = materials.find(entry)) {
        present->material = entry.material;
      } else {
        materials.insert(entry);
      }
    }
    if (rolled_over_on(slot, chassis == a ? b : a)) {
      // Frictions of 0.5 and 0.4 give 0.6 here, which brakes a car sliding on its side or roof.
      point.combined_friction = a->friction * kRollOverFrictionFactor * b->friction;
      changed = true;
    }
  }
  // Done whether or not a car takes part, so a movable object struck by another movable one is
  // kept too.
  for (const CollisionObject* object : {a, b}) {
    const ObjectTag* tag = tag_of(object);
    if (tag && tag->owner) race_movables_keep(tag->owner);
  }
  if (ref1->shape->shape_type == kShapeTriangle && !is_gate(a) && !is_gate(b)) {
    phys_adjust_internal_edge_contact(point, ref1, ref0, part1, index1);
  }
  return changed;
}

bool race_contact_processed(ManifoldPoint&, CollisionObject* body0, CollisionObject* body1) {
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    const CollisionObject* chassis = chassis_of(slot);
    const ObjectTag* tag = nullptr;
    if (body0 == chassis && body1 != race_state.ground_plane) {
      tag = tag_of(body1);
    } else if (body1 == chassis) {
      tag = tag_of(body0);
    } else {
      continue;
    }
    RaceCar* car = race_state.cars[slot];
    if (!tag) {
      // An untagged body counts as an obstacle. Among tagged ones a gate is only noted and a road
      // deck changes nothing; the finish sets its own flag, and the contact flag then needs an
      // owner.
      car->contact_flag = 1;
    } else if (tag->checkpoint_index >= 0) {
      race_car_contacts[slot].touched_gates.insert(tag->checkpoint_index);
    } else if (!tag->road_deck) {
      if (tag->finish) car->finish_flag = 1;
      if (tag->owner) car->contact_flag = 1;
    }
  }
  return false;
}

void race_contacts_clear(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  car->contact_flag = 0;
  car->finish_flag = 0;
  race_car_contacts[slot].touched_gates.clear();
  race_car_contacts[slot].materials.clear();
}

void race_count_wheels_in_contact(uint32_t slot) {
  RaycastVehicle* vehicle = race_state.cars[slot]->vehicle;
  // Starts from zero because the loop adds to the field itself.
  vehicle->wheels_in_contact = 0;
  for (const WheelInfo& wheel : vehicle->wheels) vehicle->wheels_in_contact += wheel.in_contact ? 1 : 0;
}

void race_collision_damage(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  const RigidBody* chassis = car_chassis(car);
  const AlignedArray<ContactManifold*>& manifolds = phys_dispatcher->manifolds;
  for (int m = 0; m < manifolds.size(); ++m) {
    const ContactManifold* manifold = manifolds[m];
    if (manifold->body0 != chassis && manifold->body1 != chassis) continue;
    for (int p = 0; p < manifold->point_count; ++p) {
      const ManifoldPoint& point = manifold->points[p];
      if (point.distance >= 0.0f) continue;
      const float intensity = point.applied_impulse * chassis->inverse_mass;
      // Impulse times inverse mass is the speed change this point caused in the step. The negated
      // form also skips a point whose intensity is not a number.
      if (!(intensity * kPhysStepsPerSecond > kHitIntensity && speed_kmh(car) > kMinHitSpeedKmh)) continue;
      if (race_state.state_code == RACE_RUNNING) {
        // Applied per point: three qualifying points of one hit add damage three times. An
        // intensity of 0.5 passes 0.15, and the host's answer replaces the car's condition.
        car->condition =
            race_state.host.call(&RaceHost::addCarDamage, std::fabs(intensity * kHitDamageFactor));
      }
      // The 0 is a filler, as the lookup compares only the address. A point first reported while
      // still apart may have no record; it damages but makes no sound.
      const ContactMaterial* found = race_car_contacts[slot].materials.find(ContactMaterial{&point, 0});
      if (!found || found->material == 0 || found->material > 8) continue;
      // Codes start at 1 and the table at 0: code 5 takes entry 4, stone.
      const MaterialSound& sound = kMaterialSounds[found->material - 1];
      sound_start_effect_at_sfx_volume(sound.effect);
      LOG("playing %s collision sfx (%.2f)", sound.name,
          static_cast<double>(std::clamp(intensity * kHitLogVolume, 0.0f, 1.0f)));
    }
  }
}

void race_jumps_and_landings(uint32_t slot) {
  RaceCar* car = race_state.cars[slot];
  const Vector3 position = car_chassis(car)->world_transform.origin;
  const int wheels = car->vehicle->wheels_in_contact;
  // While grounded, the pose is refreshed on each call, the last time in the call that finds no
  // wheel down; it then stays frozen as the take-off pose until a wheel touches again.
  if (!car->airborne) {
    car->placement_position = position;
    car->placement_heading = race_rotation_heading(car->current_rotation);
    if (wheels == 0) car->airborne = 1;
    return;
  }
  if (wheels == 0) return;
  car->airborne = 0;
  if (race_state.state_code != RACE_RUNNING && race_state.state_code != RACE_FINISHED) return;
  sound_start_effect_at_sfx_volume(SOUND_CRASH);
  // Straight-line distance from take-off, height included. A flight of 12 m passes 0.024 as damage
  // and adds 12 to jump_total; one of 0.5 m passes 0.001 and is no jump.
  const float d = phys_length(position - car->placement_position);
  car->condition =
      race_state.host.call(&RaceHost::addCarDamage, std::clamp(d * kLandingDamagePerMetre, 0.0f, 1.0f));
  if (d > kJumpMinDistance) {
    car->jump_max = std::max(car->jump_max, d);
    car->jump_total += d;
  }
}

float race_car_tilt(uint32_t slot) {
  const Quaternion q = phys_basis_to_quaternion(car_chassis(race_state.cars[slot])->world_transform);
  const Vector3 up = phys_quaternion_rotate(q, Vector3{0.0f, 0.0f, 1.0f});
  const float length2 = phys_length2(up);
  // Avoids dividing by a length of almost zero.
  if (length2 < 1.1920929e-7f) return 0.0f;
  // Rounding could push the quotient just past 1, where acos has no result. Upright gives 0, lying
  // on the side about 1.57, on the roof about 3.14.
  return std::acos(std::clamp(up.z / std::sqrt(length2), -1.0f, 1.0f));
}

void race_contacts_destroy() {
  for (RaceCarContacts& contacts : race_car_contacts) {
    contacts.touched_gates.destroy();
    contacts.materials.destroy();
  }
}
