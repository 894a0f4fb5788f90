#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/geometry/rect.h"
#include "common/microstl/micro_vector.h"
#include "common/microstl/string_hash_map.h"
#include "common/utils/byte_buffer.h"
#include "common/vegetation/tree_sprite_cache.h"

// The painted forests of a track: a grid of 4 x 4 world-unit cells over the track area with one
// vegetation group (1 to 3, 0 for none) per cell, its "vegetation_coverage" text, the editor's tree
// objects (one per painted cell whose group's fixed pattern has a tree there, recycled through a
// pool), and the race's tree objects. The same cell of the same group always holds the same tree, in
// the editor and in the race. Module state, main (GL) thread only.

struct EditorSceneryObject;
struct RenderTarget;
struct SceneryObject;

constexpr int kVegetationCellSize = 4;
constexpr uint32_t kTreeObjectsPerBlock = 4096;
constexpr int kTreeImpostorNameBytes = 24;

// The editor's tree objects: blocks of 4096 slots that are never released while the editor runs,
// and a stack of the free ones (taken from and returned to the end).
struct TreeObjectPool {
  uint32_t objects_per_block;
  MicroVector<EditorSceneryObject*> free;
  MicroVector<EditorSceneryObject*> blocks;  // each an array of objects_per_block objects
};

// Cell (col, row) is element row x width + col and covers x from 4 col and y from 4 row.
struct VegetationGrid {
  uint32_t width;   // cells per row: area_width x 100
  uint32_t height;  // rows: area_height x 100
  MicroVector<uint8_t> cells;
  MicroVector<EditorSceneryObject*> cell_trees;  // editor only; null for a cell without a tree
  TreeObjectPool* tree_pool;                     // null until the editor first loads a track
  // Each tree model seen from above (common/vegetation/vegetation_draw.h); null for a model that
  // cannot be pictured.
  StringHashMap<RenderTarget*, kTreeImpostorNameBytes> tree_impostors;
  TreeSpriteCache tree_sprites;  // the editor's sprites of the view in tree_sprites_rect
  float tree_sprites_rect[4];
};

extern VegetationGrid vegetation_grid;

// The cells of a "vegetation_coverage" text for a grid of width x height cells, values above 3 read
// as 0, or none (logged) when the text does not decode to exactly that size.
std::optional<ByteBuffer> vegetation_decode_coverage(const char* coverage, uint32_t width, uint32_t height);

// The race's trees of a "vegetation_coverage" text (null or empty: none): one new SceneryObject per
// painted cell with a tree, in cell order; the caller owns the list and deletes the objects. Sets
// only the grid's width and height. A text that does not decode to exactly the grid's payload is
// logged and read as no forest; cell values above 3 count as 0. No current theme stops the program.
// The patterns it read are released after (see res_release_vegetation_patterns).
MicroVector<SceneryObject*> vegetation_load_race_objects(const char* coverage);

// The editor's load: sizes the grid from the track area, frees every pooled tree object, and reads
// the text (null or empty: no forest) as vegetation_load_race_objects does. Creates no tree objects.
void vegetation_load_editor(const char* coverage);

// Plants the tree of every painted cell (after vegetation_load_editor).
void vegetation_create_all_objects();

// The editor's forest brush (group 0 erases) at the cell under point: returns the newly planted tree,
// or null when the cell already held the group, was erased or gets no tree from the pattern.
EditorSceneryObject* vegetation_paint_at(Vec2 point, uint8_t group);

// Paints the group (1 to 3) into every unpainted cell of the rectangle's window (one cell beyond each
// edge) and plants their trees; painted cells keep their group. Group 0 or above 3 stops the program.
void vegetation_fill_rect(const AxisBox& rect, uint8_t group);

// Plants the missing trees of the painted cells in the rectangle's window and puts lifted trees back
// on the ground. Returns the world rectangle of the cells visited.
AxisBox vegetation_create_objects_in_rect(const AxisBox& rect);

// Returns the tree of the object's cell to the pool; the cell stays painted.
void vegetation_remove_object(const EditorSceneryObject* object);

// The trees of the rectangle's window in cell order, on scratch_allocator (the caller frees it).
MicroVector<EditorSceneryObject*> vegetation_query_rect(const AxisBox& rect);

// The trees whose footprint overlaps the rectangle, from the window of its enclosing box, on
// scratch_allocator.
MicroVector<EditorSceneryObject*> vegetation_query_obb(const OrientedRect& rect);

// The grid's "vegetation_coverage" text: one byte per cell, deflated, in base64.
std::string vegetation_encode_grid();

// Grid cells along one 400-unit cell of the track area.
inline constexpr uint32_t kVegetationCellsPerAreaCell = 100;

// The "vegetation_coverage" text of a grid made for an area of area_w x area_h 400-unit cells, remade
// for an area of new_area_w x new_area_h: every cell keeps its place on the ground, new cells hold no
// forest. No value when the text does not decode at the old size.
std::optional<std::string> vegetation_resize_coverage(const char* coverage, uint32_t area_w, uint32_t area_h,
                                                      uint32_t new_area_w, uint32_t new_area_h);

// The editor's teardown: frees the cells, the pool with every tree object, the impostors and the
// sprite cache.
void vegetation_destroy();

// Adds a block of 4096 free objects; the block's last slot is taken first.
void vegetation_pool_grow(TreeObjectPool* pool);

// A free tree object of the pool (growing it when none is free), and its return.
EditorSceneryObject* vegetation_take_object();
void vegetation_return_object(EditorSceneryObject* object);

// Empties the editor's sprite cache so that the next frame rebuilds it; every edit calls it.
void vegetation_clear_sprite_cache();
