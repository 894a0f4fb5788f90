#pragma once

#include <cstdint>
#include <vector>

#include "common/celltree/celltree.h"
#include "common/geometry/vec2.h"
#include "common/mesh/tri_box_clip.h"
#include "common/microstl/micro_vector.h"
#include "common/model/batch_cells.h"
#include "common/model/hill_surface.h"
#include "platform/gl/gl_api.h"

// Static ground shadows of a track, baked into culled cells at the track load: shadow sprites of the
// trees in clear weather (a picture from the daytime's atlas by heading, turned away from the sun),
// blob shadows of the trees in rain and fog, and the stencil shadow volumes of the static scenery.
// Sprites and blobs lie at height 0 and are also clipped onto the hills of the roads. Drawn every
// frame, freed at the unload. Main (GL) thread only, but for laying the trees' shadows.

struct ScratchArena;
struct SceneryObject;
struct ShadowCaster;

using ShadowCell = BatchCell;

struct VolumeCell {
  float top = 0;  // the largest of 0 and the highest volume vertex
  CellRange range;
  MicroVector<Vec2> hull;
};

// Sprites and blobs: triangles of vertex layout 2 (position, texture coordinates).
struct ShadowBatch {
  MicroVector<ShadowCell> cells;  // by the leaves' cell index
  CellTreeNode* tree = nullptr;   // null for an empty batch
  BatchBuffers buffers;
};

// Volumes: triangle strips of vertex layout 4 (position) for the stencil pass, each placement's
// silhouette in chains, two points for an edge instead of its two triangles' six.
struct ShadowVolumeBatch {
  MicroVector<VolumeCell> cells;
  CellTreeNode* tree = nullptr;
  BatchBuffers buffers;
};

// The ground height under a point, asked where a shadow covers a hill: a shadow whose four corners
// all stand on height 0 needs no flat quad under its hill pieces. The race points it at the physics
// world's ground query; unset, the ground is the plane z = 0.
using GroundHeightQuery = float (*)(float x, float y);
extern GroundHeightQuery shadow_ground_height;

// The trees' shadows laid onto the ground and the hills, one item per shadow, each shadow's vertices
// whole in one block: what a sprite or blob batch is filled from.
struct LaidShadows {
  std::vector<MicroVector<ClipVertex>> blocks;
  std::vector<BatchItem<ClipVertex>> items;
};

// The trees' shadows laid onto the hills (from model_collect_hill_surfaces): this needs no GL context
// and may run on another thread while nothing changes the trees, the hills, the scene's daytime, the
// sun or what shadow_ground_height asks; model_fill_tree_shadow_batch then fills a batch's cells from
// them on the main thread.
// Sprites (the race fills them with a cell size of 100), from the vegetation shadows of
// current_daytime in current_theme and the sun azimuth of gfx_state. A tree without a foliage mesh,
// without a tree index, or whose tree index and heading name no entry of the daytime's shadow tables
// (a daytime without vegetation shadows has none) casts no sprite.
LaidShadows model_lay_shadow_sprites(SceneryObject* const* trees, uint32_t count,
                                     const MicroVector<HillSurface>& hills);
// Round blobs around the trees' feet (the race fills them with a cell size of 180); a tree without a
// foliage mesh casts none.
LaidShadows model_lay_blob_shadows(SceneryObject* const* trees, uint32_t count,
                                   const MicroVector<HillSurface>& hills);
void model_fill_tree_shadow_batch(ShadowBatch* batch, int cell_size, const LaidShadows& laid,
                                  ScratchArena* arena);

// Volumes of count casters, caster i posed by the 16 floats at matrices + 16 i (the race passes a
// cell size of 120), lit along gfx_state.light_direction. A null caster casts nothing.
void model_build_shadow_volume_batch(ShadowVolumeBatch* batch, int cell_size, ShadowCaster* const* casters,
                                     const float* matrices, uint32_t count, ScratchArena* arena);

// The volumes of a whole track take tens of megabytes: each is extruded once for its size and box,
// and again when its cell is filled, so that only one is held at a time. Its silhouette is found once
// and kept. Placing marks the casters' edges and needs no GL context: it may run on another thread
// while nothing else uses the casters or gfx_state.light_direction changes.
struct PlacedVolumes {
  struct Placement {
    uint32_t caster;
    uint32_t first_edge;  // in silhouettes
    uint32_t edges;
  };
  MicroVector<uint32_t> silhouettes;  // per placement one after another, chained
  std::vector<Placement> placements;
  std::vector<BatchItem<Point3>> items;  // by placement: strip length, box and top
};
PlacedVolumes model_place_shadow_volumes(ShadowCaster* const* casters, const float* matrices, uint32_t count);
void model_fill_shadow_volume_batch(ShadowVolumeBatch* batch, int cell_size, ShadowCaster* const* casters,
                                    const float* matrices, const PlacedVolumes& placed, ScratchArena* arena);

// Draw the visible cells below node (the caller passes the batch's tree) as triangles, runs of
// adjacent cells in one call; the caller chooses program, texture, render state and stencil
// operations.
void model_draw_shadow_sprite_batch(ShadowBatch* batch, CellTreeNode* node);
void model_draw_blob_shadow_batch(ShadowBatch* batch, CellTreeNode* node);
void model_draw_shadow_volume_batch(ShadowVolumeBatch* batch, CellTreeNode* node);

// Delete every cell's GL objects, free the tree and the cells; the batch is empty afterwards.
void model_free_shadow_sprite_batch(ShadowBatch* batch);
void model_free_blob_shadow_batch(ShadowBatch* batch);
void model_free_shadow_volume_batch(ShadowVolumeBatch* batch);
