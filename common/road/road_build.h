#pragma once

#include <cstdint>

#include "common/microstl/micro_hash_set.h"
#include "common/road/road.h"

struct Theme;

// Rings of the hill slope grids: the race sets 11 (high quality) or 5 while a track is loaded, the
// editor 2 while it runs; 0 (no grid) otherwise. Fewer than 2 rings build no grid.
extern int32_t hill_slope_rings;

// Rebuilds the geometry of the rows in the set (the rows whose points, curve or settings changed)
// and of every row within two of them, then of the rows whose automatic bridge state changes, with
// the rows within two of those and the bridge runs next to them. Afterwards the rebuilt rows equal a
// build of the whole road: a row's geometry depends on its own inputs and those of the rows two on
// each side, and on the crossing test, which runs over the whole road. Keys outside the road are
// ignored; the set is only read. The rows rebuilt go into *rebuilt in ascending order when it is
// given, so that callers can refresh what lies under them. Texture ids come from current_theme; a name
// it does not list gets texture 0 (loaders refuse such tracks first with road_check_surface_names).
void road_build_geometry(Road* road, const MicroHashSet& rows, MicroVector<int32_t>* rebuilt = nullptr);

// Rebuilds every segment whose dirty byte is set (and what road_build_geometry adds to them).
void road_rebuild_dirty(Road* road);

// Whether the theme lists every non-empty surface, border and side name of the road's segments. Each
// missing name is logged with its segment; a null theme accepts only a road without names. Track
// loaders call it after making the theme current, before the first build.
bool road_check_surface_names(const Road& road, const Theme* theme);
