#pragma once

#include "common/geometry/vec2.h"

struct EditorSceneryObject;

// Objects near the race road belong to a point of it (road parameter and side offset, positive to
// the left of the race direction), so they can follow when the road changes shape.

// How near an object's footprint must come to the race road's centreline to be attached to it.
inline constexpr float kEditorAttachDistance = 30.0f;

// Updates the object's placement from its position and heading, then attaches it to the nearest
// centreline point of the whole race road when its footprint lies within kEditorAttachDistance of
// it, else detaches it (parameter -1); railroad pieces and objects that snap onto them never attach.
// The one rule of loads and edits alike.
void editor_attach_to_race_road(EditorSceneryObject* object);

// Moves an attached object with the race road while auto_move_scenery is on: to its side offset from
// the centreline point at its road parameter, heading along the road when it faces the road; an
// unattached one stays. With the setting off the object stays and is attached again from where it
// stands. Updates the object's placement.
void editor_follow_race_road(EditorSceneryObject* object);

// Attaches every placed object again from where it stands, as a load does. Run as an edit of the
// race road's shape ends: an object the road came near belongs to it from then on, and every road
// parameter is the one a reload finds.
void editor_attach_all_to_race_road();

// The road parameter of the race road's centreline point nearest to the point among the race-road
// segments drawn in the last frame; -1 when none of them is.
float editor_find_race_road_param(Vec2 point);
