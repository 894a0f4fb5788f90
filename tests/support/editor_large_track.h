#pragma once

#include "common/utils/json_fwd.h"

// Large editor tracks for benchmarks, built through the editor as it saves a track: the race road's
// segments carry the surfaces of the theme's default track (the road the editor starts from and
// extends) and are drawn on the minimap as the default track's are, on a 4 x 3 area with 2,000 placed objects
// (100 of them electric poles). Each needs the launch resources and a GL context; the editor must be closed
// and is left closed.

// A 200-segment serpentine race road with hills and bridges, forest rows and painted ground.
Json test_editor_large_track_document();

// The largest legal track: a race road of 8,192 points (the most a road may have) winding over the
// whole area, and forest over the whole area.
Json test_editor_largest_track_document();
// The same track made to be raced: its road level and without bridges, its finish at the point
// `finishPoint` (its four checkpoints spread evenly before it).
Json test_editor_largest_raced_track_document(int finishPoint);
