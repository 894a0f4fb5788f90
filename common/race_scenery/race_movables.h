#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"

// Movable scenery near the cars: a movable object's body stays in the dynamics world only while it
// is awake or a player car is within 10 units (box distance) of its leaf in the movable-object tree,
// so however many a track has, the world simulates a few. Works on race_state; main thread only.

struct DynamicSceneryObject;

inline constexpr float kMovableNearDistance = 10.0f;
inline constexpr float kTreeLeafMargin = 0.1f;

// Inserts the object into race_state.movable_tree with its footprint box grown by 0.1 and stores the
// leaf in the object.
void race_movables_insert(DynamicSceneryObject* object);

// After a physics step: brings every object of the activation map up to date from its body, keeps
// the awake ones in the map, adds to the world the bodies whose leaf lies within 10 units of a car
// position, and takes out of the world every movable body that is asleep, untouched and far.
void race_movables_step(const Vec2* cars, uint32_t car_count);

// Keeps the object's body in the world through the next activation pass: the contact callback calls
// it for every movable object a contact touches.
void race_movables_keep(DynamicSceneryObject* object);

// The race reset's part: empties the activation map, takes every movable body out of the world and
// puts each back at its first pose, at rest and asleep.
void race_movables_reset();
