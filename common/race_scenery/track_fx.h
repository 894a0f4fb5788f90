#pragma once

#include <cstdint>
#include <vector>

#include "common/microstl/micro_vector.h"
#include "common/road/road.h"
#include "platform/gl/gl_api.h"

// The race's road surfaces as static cell batches, one per pass and texture, built once at the track
// load and drawn right after the ground. The batch order is the draw order: flat surfaces without
// depth test, the secondary roads first so that the main road covers them where they meet; then the
// raised surfaces (hills, bridges) with depth test. Main (GL) thread only.

struct CellBatch;
struct ScratchArena;

// The textures of the passes that draw every list with one fixed texture.
struct TrackFxTextures {
  GLuint bridge_border;    // bridge parapets
  GLuint bridge_approach;  // bridge ramp walls
  GLuint ground;           // hill ground: the track area's ground surface
};

// One batch to build: its pass (1 to 19, the draw order), its texture and the vertex lists it merges.
struct TrackFxBatchPlan {
  int pass;
  GLuint texture;
  std::vector<const MicroVector<RoadVertex>*> lists;
};

// The batches for the roads (road 0 the main road) in draw order, each pass yielding one batch per
// texture in the order the textures first appear. Empty lists and texture 0 add nothing.
std::vector<TrackFxBatchPlan> track_fx_plan(const Road* const* roads, uint32_t count,
                                            const TrackFxTextures& textures);

struct TrackFx {
  MicroVector<CellBatch*> batches;  // in draw order
  std::vector<int> passes;          // the pass of each batch
  ScratchArena* arena = nullptr;    // the track load's, while building
};

// Fills fx with the batches of the roads. Needs the built road geometry, the current theme and the
// track area's ground surface, and a GL context.
TrackFx* track_fx_create(TrackFx* fx, const Road* const* roads, uint32_t count, ScratchArena* arena);

// Draws every batch; after the ground and before the cars.
void track_fx_draw(TrackFx* fx);

// Frees the batches and the object.
void track_fx_destroy(TrackFx* fx);
