#pragma once

#include "common/geometry/rect.h"

// The ground regions an edit touched, and their rebuild: forest, objects and gates give way to each
// other and to the roads, and settle on hills.

// Adds a region to rebuild: nothing when a listed region holds it; else it joins the list, which
// stays ordered by the size of the regions (smallest first) with no region inside another.
void editor_add_dirty_rect(const AxisBox& rect);

// Rebuilds every listed region, largest first, and empties the list: the gates are placed again
// from their road parameters; in each region the painted forest is replanted on flat ground, trees
// give way to objects (whose heights return to 0), gates and road surfaces; trees and objects on hill
// segments (railroad pieces and what snaps onto them excepted) stand on the hill. The forest is
// batched again at the next frame.
void editor_rebuild_dirty_regions();

// The same rules over the whole track for a freshly loaded one: trees give way to every object,
// gate and road surface, and trees and every object (railroad pieces included) settle on hills;
// object heights are not reset first.
void editor_settle_track();
