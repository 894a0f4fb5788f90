#pragma once

#include <cstdint>

#include "common/physics/linear_math.h"

// The collision world of one race: the physics singletons, the colliders built from a loaded track
// (ground plane, hill and bridge runs, gate triggers, area walls, placed and movable scenery) and the
// vertical ground-height query. Every shape, mesh and edge-info record made here is kept in a registry
// and freed once by phys_shutdown. The track load queues the road colliders (phys_build_road_range per
// hill run into one queue, phys_build_road_colliders into another), then calls phys_init,
// phys_add_ground_plane, adds the hill queue, phys_add_movable_objects, adds the bridge queue,
// phys_build_static_scenery, phys_add_gate_triggers and phys_add_area_walls in that order. Main thread
// only.

struct ColliderQueue;
class CollisionObject;
class CollisionShape;
class DynamicsWorld;
class RigidBody;
struct DynamicSceneryObject;
struct Road;
struct SceneryObject;
struct VertexWeldMap;

// The record on the user pointer of gate triggers, road decks and movable bodies.
struct ObjectTag {
  DynamicSceneryObject* owner;  // a movable object's, else null
  int32_t checkpoint_index;     // a checkpoint gate's position in the track's list, else -1
  uint8_t finish;               // 1 on the finish trigger
  uint8_t road_deck;            // 1 on the deck of a hill or bridge run
};

// Collision filters of the race.
inline constexpr uint16_t kRaceStaticGroup = 2;
inline constexpr uint16_t kRaceStaticMask = static_cast<uint16_t>(-3);
inline constexpr uint16_t kRaceMovableGroup = 1;
inline constexpr uint16_t kRaceMovableMask = static_cast<uint16_t>(-1);
inline constexpr uint16_t kRaceCarGroup = 4;
inline constexpr uint16_t kRaceCarMask = static_cast<uint16_t>(-5);

// The race's world; null outside a race.
extern DynamicsWorld* phys_world;

// Creates the configuration, dispatcher, broadphase and world with gravity (0, 0, -20). Stops the
// program when a world, dispatcher or broadphase exists already.
void phys_init();
// Frees the objects still in the world (with their tags), every registered shape, mesh and edge-info
// record, then the world and the singletons. Stops the program when no world exists. Movable bodies
// and cars taken out of the world before are their owners' to destroy.
void phys_shutdown();

// A static, sleeping object in the world (group 2, mask -3) with the shape, transform and friction.
CollisionObject* phys_add_static_object(CollisionShape* shape, const Transform& transform, float friction);
// The ground: the plane z = 0, material 1, friction 0.5.
CollisionObject* phys_add_ground_plane();

// The weld map of the road builders: equal corners (bit for bit) share one vertex of a collider.
VertexWeldMap* phys_weld_map_create();
void phys_weld_map_destroy(VertexWeldMap* map);
// Queues one hill collider over segments first..last (inclusive) of the road: the deck strips and the
// side and slope triangles, welded through the caller's map.
void phys_build_road_range(ColliderQueue* queue, VertexWeldMap* map, uint32_t first, uint32_t last,
                           const Road* road);
// Queues the deck and side colliders of every bridge run of the roads.
void phys_build_road_colliders(ColliderQueue* queue, Road* const* roads, uint32_t road_count);

// A vertical trigger triangle across each checkpoint gate (checkpoint index i) and the finish gate (null
// for none). Gates must be start-gate models; another model stops the program.
void phys_add_gate_triggers(SceneryObject* const* checkpoints, uint32_t checkpoint_count,
                            const SceneryObject* finish);
// Four walls 40 units outside the current track area.
void phys_add_area_walls();

// Static colliders of the placed objects whose model has a collision entry: small shapes gathered into
// one compound per 50-unit cell, trimesh models as their own colliders.
void phys_build_static_scenery(SceneryObject* const* objects, uint32_t count);
// A rigid body for each movable object, stored in its body slot and not added to the world. Entries of
// type 0 (no entry) or 5 (trimesh) get none, with a log line.
void phys_add_movable_objects(DynamicSceneryObject* const* objects, uint32_t count);
// Takes a movable body out of the world when it is there and frees it with its tag.
void phys_destroy_movable_body(RigidBody* body);

// The highest surface between z = 50 and z = -10 at (x, y), cars and triggers left out; 0 when there
// is none.
float phys_query_ground_height(float x, float y);
