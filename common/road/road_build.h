#pragma once

#include <cstdint>

#include "common/microstl/micro_hash_set.h"
#include "common/road/road.h"

struct Theme;

// Rings of the hill slope grids: the race sets 11 (high quality) or 5 while a track is loaded, the
// editor 2 while it runs; 0 (no grid) otherwise. Fewer than 2 rings build no grid.
extern int32_t hill_slope_rings;

// Rebuilds the geometry of the rows in the set, of each row's successor, and of the rows whose
// automatic bridge state changes together with the bridge runs next to them. Keys outside the road
// are ignored; the set is only read. The automatic-bridge test runs over the whole road on every call,
// so an empty set may still rebuild rows. Texture ids come from current_theme; a name it does not list
// gets texture 0 (loaders refuse such tracks first with road_check_surface_names).
void road_build_geometry(Road* road, const MicroHashSet& rows);

// Rebuilds every segment whose dirty byte is set (and what road_build_geometry adds to them).
void road_rebuild_dirty(Road* road);

// Whether the theme lists every non-empty surface, border and side name of the road's segments. Each
// missing name is logged with its segment; a null theme accepts only a road without names. Track
// loaders call it after making the theme current, before the first build.
bool road_check_surface_names(const Road& road, const Theme* theme);
