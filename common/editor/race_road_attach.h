#pragma once

struct EditorSceneryObject;

// How near an object's footprint must come to the race road's centreline to be attached to it.
inline constexpr float kEditorAttachDistance = 30.0f;

// Attaches the object to the nearest centreline point of the whole race road (road parameter and
// side offset, positive to the left of the race direction) when its footprint lies within
// kEditorAttachDistance of it, else detaches it (parameter -1); railroad pieces and objects that
// snap onto them never attach. Then updates the object's placement.
void editor_attach_to_race_road_full(EditorSceneryObject* object);
