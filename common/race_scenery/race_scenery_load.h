#pragma once

#include "common/microstl/micro_vector.h"
#include "common/utils/json_fwd.h"

struct SceneryObject;

// The gates the triggers are built for; the objects belong to race_state.
struct RaceGates {
  MicroVector<SceneryObject*> checkpoints;  // in checkpoint order
  SceneryObject* finish = nullptr;
};

// The track load's placing of objects: the scenery blob's objects (static or movable by their
// collision entry) with their bodies, the area bounds, the start, finish and checkpoint gates with
// posts on bridge decks, trees cleared under all of them and everything settled on hills, and the
// static objects grouped by texture. Needs race_state's roads, segment trees, vegetation tree and the
// hill colliders. False (logged) when the scenery is refused: the blob, an unknown or unplaceable
// name, a position outside the area, too many poles, a gate size with no gate model. What was made
// stays in race_state for race_unload_track.
bool race_load_scenery(const Json& document, RaceGates* gates);

// The colliders of the grouped static objects, the gate triggers and the area walls.
void race_build_static_physics(const RaceGates& gates);

// After the scenery batches and the static physics are built: the placed objects without a second
// mesh are freed, their geometry living on in the batches and the collision world, and the groups
// are dropped. Objects with a second mesh stay in race_state.placed_objects, the trees in the
// vegetation tree.
void race_free_batched_objects();

// Called, when set, by race_free_batched_objects while race_state's groups and placed objects are
// still whole. Null in the game; tests look at the placements through it.
extern void (*race_placed_objects_observer)();
