#pragma once

#include <cstdint>

#include "common/celltree/celltree.h"
#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"
#include "common/model/batch_buffers.h"
#include "platform/gl/gl_api.h"

// The static scenery objects of a track that share one texture, merged into cells of about a cell
// size square: vertices in world space (vertex layout 0), the cells one after another in one vertex
// and one index buffer, one indexed draw call per run of adjacent visible cells.
// Built once at the track load, drawn every frame, freed at the unload. Main (GL) thread only.

struct ScratchArena;
struct SceneryObject;

// A vertex of vertex layout 0: a model's vertex placed in the world, its normal packed (the shader
// normalises it again), which the driver holds for the whole race.
struct SceneryVertex {
  float position[3];
  uint32_t normal;  // gfx_pack_normal
  uint16_t uv[2];
};
static_assert(sizeof(SceneryVertex) == 20);

struct SceneryCell {
  float top = 0;           // the largest of 0 and the objects' mesh tops (z_max + z)
  CellRange range;         // of the batch's indices
  MicroVector<Vec2> hull;  // of the objects' footprint corners
};

struct SceneryBatch {
  MicroVector<SceneryCell> cells;  // by the leaves' cell index
  CellTreeNode* tree = nullptr;    // null for an empty batch
  BatchBuffers buffers;
  GLuint texture = 0;     // the first object's
  float ambient[4] = {};  // u_ambient (r, g, b, 0)
  float diffuse[4] = {};  // u_diffuse
};

// Fills the batch from objects that share one texture (the race passes a cell size of 120). The
// colours are the light of current_daytime and current_weather in current_theme times the first
// object's theme-object coefficients; no current theme, or a daytime or weather outside 1 to 3,
// stops the program. The work arrays come from the arena.
void model_build_scenery_batch(SceneryBatch* batch, int cell_size, const MicroVector<SceneryObject*>& objects,
                               ScratchArena* arena);

// Draws the visible cells below node (the caller passes batch->tree). The caller has made modelnode
// (or modelnode_fog) current with its u_projection_view and set render state 21.
void model_draw_scenery_batch(SceneryBatch* batch, CellTreeNode* node);

// Deletes every cell's GL objects, frees the tree and the cells; the batch is empty afterwards.
void model_free_scenery_batch(SceneryBatch* batch);
