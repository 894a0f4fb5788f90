#pragma once

#include "common/geometry/vec2.h"

struct EditorSceneryObject;

// Objects near the race road belong to a point of it (road parameter and side offset, positive to
// the left of the race direction), so they can follow when the road changes shape.

// How near an object's footprint must come to the race road's centreline to be attached to it.
inline constexpr float kEditorAttachDistance = 30.0f;

// Attaches the object to the nearest centreline point of the whole race road when its footprint
// lies within kEditorAttachDistance of it, else detaches it (parameter -1); railroad pieces and
// objects that snap onto them never attach. Then updates the object's placement.
void editor_attach_to_race_road_full(EditorSceneryObject* object);

// The same with the nearest point taken from the race-road segments drawn in the last frame; over
// the whole race road while no frame has been drawn.
void editor_attach_to_race_road(EditorSceneryObject* object);

// Moves an attached object with the race road: to its side offset from the centreline point at its
// road parameter, heading along the road when it faces the road; an unattached one stays. With
// auto_move_scenery off the object stays where it is and is attached again from its position.
// Updates the object's placement.
void editor_follow_race_road(EditorSceneryObject* object);

// The road parameter of the race road's centreline point nearest to the point among the race-road
// segments drawn in the last frame; -1 when none of them is.
float editor_find_race_road_param(Vec2 point);
