#pragma once

#include "common/utils/json_fwd.h"

// A track written by hand, turned into a track document with the track model's own encoders. The
// source is a JSON dictionary:
//   "theme": theme name; "area": [x cells, y cells, base surface (optional)];
//   "horiz_light_angle": degrees (optional);
//   "roads": [{"points": [[x, y], ...], "width": metres, "surface": {"road", "border", "side"},
//              "bridges": [[first, last segment]], "hills": [[first, last segment, level]],
//              "widths": [[first, last segment, metres]], "start", "finish": road parameters,
//              "checkpoints": [road parameters], "secondary": true for a side road}, ...]; a main road
//              shows whole on the race minimap, a side road not;
//   "scenery": [[name, x, y, angle in degrees], ...];
//   "painted": [[x0, y0, x1, y1, value], ...] ground rectangles (value: theme surface index + 1);
//   "forest": [[x0, y0, x1, y1, group], ...] vegetation rectangles (group 1 to 3).
// The theme's names are not checked here: the race refuses what its theme lacks. A source of the
// wrong shape stops the program naming the key.
Json track_source_to_document(const Json& source);
