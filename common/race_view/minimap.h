#pragma once

#include <cstdint>

#include "common/geometry/vec2.h"
#include "common/mesh/shape.h"
#include "common/microstl/micro_vector.h"

// The small map of the track in a corner of each player's view: the roads marked for the minimap as
// flat bands, turned and shifted so that the player's car sits at the centre, with a dot for the car.
// Built once per track load; GL thread only.

struct Road;

struct RaceMinimap {
  Shape car_marker;  // filled circle, uploaded; its points are freed after the upload
  GLuint strip_buffer = 0;
  GLuint strip_vertex_array = 0;  // for program solid; 0 when no segment is marked
  int32_t strip_vertex_count = 0;
};

// The two edges of one marked segment's band, in the order of the centre line.
struct MinimapBandEdges {
  MicroVector<Vec2> first;   // the centre line moved by -w/2
  MicroVector<Vec2> second;  // and by +w/2
};

// The bands of every marked segment of the roads, in road and segment order; a segment that follows
// a marked one on the same road starts at the previous band's last points, so the two join.
MicroVector<MinimapBandEdges> minimap_band_edges(const MicroVector<Road*>& roads);

// One triangle strip over the bands: each band's edge points in pairs (second, first), bands joined by
// two repeated vertices that make degenerate triangles.
MicroVector<Vec2> minimap_strip(const MicroVector<MinimapBandEdges>& bands);

// The band strip uploaded (none without marked segments) and the car marker.
void minimap_create(RaceMinimap* minimap, const MicroVector<Road*>& roads);

// projection x rotation about z by -angle x translation by -car: the car at the origin, its heading up
// the map's turned axis.
void minimap_matrix(const float projection[16], Vec2 car, float angle, float out[16]);

// Draws the band in the theme's minimap road colour and the car dot in its car colour, blended, with
// no depth test. Needs a current theme.
void minimap_draw(RaceMinimap* minimap, const float projection[16], Vec2 car, float angle);

// Deletes the GL objects and frees the point lists; the record is empty afterwards.
void minimap_destroy(RaceMinimap* minimap);

// The slot's minimap viewport in pixels of the drawable (x and y of its bottom-left corner, width,
// height): its size by device class and race type, its place in points (the bound render target's
// pixels when one is current).
void race_minimap_viewport(uint32_t slot, int32_t viewport[4]);

// The minimap of a player slot in its corner of the screen (the countdown and the race only): the
// viewport by device class and race type, the minimap projection of the slot and the car's heading and
// drawn position. Main (GL) thread only.
void race_draw_minimap(uint32_t slot);
// The same in any state of the race: the warm-up before the countdown draws it too.
void race_draw_minimap_in_any_state(uint32_t slot);
