#pragma once

#include <cstdint>
#include <vector>

#include "common/microstl/micro_vector.h"

// The scenery passes of a race view, drawn after the camera is applied: the static scenery batches,
// the wires, the visible movable objects, the vegetation's ground shadows, the stencil shadow volumes
// of the static and moving casters, and the visible trees. Main (GL) thread only; reads race_state.

struct DynamicSceneryObject;
struct SceneryBatch;

// The movable objects whose drawn box the frustum holds, with their shadow volumes added to the
// slot's stream ring (after the car's) and sent when the track casts volume shadows.
void race_collect_visible_movables(uint32_t slot);

// Static scenery batches with modelnode (modelnode_fog when the weather is not clear).
void race_draw_static_scenery(const std::vector<SceneryBatch*>& batches);

// The objects, sorted by texture in place, with model (model_fog when the weather is not clear); an
// empty list changes no state.
void race_draw_dynamic_objects(MicroVector<DynamicSceneryObject*>* objects);

// After the player's car: static scenery, wires, movable objects, then the ground shadows.
void race_draw_scenery_passes();

// After the other cars and the dust: the shadow volumes and the visible trees seen from the eye.
void race_draw_shadows_and_trees(uint32_t slot, const float eye[3]);
