#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"
#include "common/road/road.h"
#include "platform/gl/gl_api.h"

// Drawing one road segment of the track being edited: hill sides, edge surfaces and their
// transitions, bridge parts, the road surface with its road-type transition, the borders and the
// aids of the current mode. Everything is drawn from client memory: the geometry changes with
// every edit. GL thread only.

// Raised: a bridge (set or automatic) or a hill.
bool editor_segment_raised(const RoadSegment& segment);
// A bridge, set or automatic.
bool editor_segment_bridge(const RoadSegment& segment);

// Draws segment i of the road with the current camera. With minimap set, only what the minimap
// overlay shows: the road surface, its road-type transition and the minimap-flag outline.
void editor_draw_segment(const Road& road, uint32_t i, bool minimap);

// Draws the positions of a segment vertex list with the current program, uniforms and render state.
void editor_draw_road_positions(const MicroVector<RoadVertex>& mesh, GLenum mode);
