#pragma once

#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"

// The trees of a race: which of the forest's trees survive the roads and the placed objects, and
// where they stand on hills. Works on race_state's roads, segment trees and vegetation tree.

struct SceneryObject;

// Keeps the trees that stand off every road (nearer to a segment's centre line than half its width,
// at least 9 wide on a bridge, is on the road): each survivor goes into the vegetation tree with its
// footprint box grown by 0.1, the others are freed. The list is emptied.
void race_filter_vegetation(MicroVector<SceneryObject*>* trees);

// Removes and frees every tree whose leaf box overlaps the rectangle's box and whose footprint
// overlaps the rectangle.
void race_clear_scenery_in_rect(const OrientedRect& rect);

// The rectangle with its half extents times the scale, same centre and axes, and the box of its
// corners.
OrientedRect race_scale_rect(const OrientedRect& rect, float scale);

// Every tree whose leaf box overlaps a hill segment's hill rectangle stands at the ground height
// under its position.
void race_settle_vegetation_on_hills();

// Frees the vegetation tree with its trees.
void race_free_vegetation();
