/*
 * Keeps the painted forest as one group number per cell, row by row, and derives the trees by
 * looking up the group's pattern at the same column and row. For a race, the coverage text becomes
 * a list of separately allocated objects. For the editor, vegetation_load_editor must come first:
 * it sizes the cell arrays and makes the pool from which planted trees are taken. Planting,
 * painting and removing then keep the group numbers, the tree pointers and the pool in step, and
 * clear the sprite cache so that the next drawing rebuilds it.
 */
#include "common/vegetation/vegetation_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "common/gfx/render_target.h"
#include "common/model/scenery_object.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/resources/vegetation_groups.h"
#include "common/utils/cell_grid.h"
#include "common/utils/codecs.h"
#include "platform/base/log.h"

VegetationGrid vegetation_grid;

namespace {

constexpr uint32_t kRaceListStart = 4096;

// The pattern's tree for a cell of the group, or null: no tree there, or a cell beyond the pattern.
const VegetationCell* pattern_tree(uint8_t group, uint32_t col, uint32_t row) {
  const MicroVector<VegetationCell>& pattern = res_vegetation_pattern(group);
  // Computed in 64 bits so that a far row cannot wrap round to a valid index.
  const uint64_t index = static_cast<uint64_t>(row) * kVegetationPatternRow + col;
  if (index >= pattern.size) return nullptr;
  const VegetationCell& cell = pattern[static_cast<uint32_t>(index)];
  return cell.object_index == kVegetationNoTree ? nullptr : &cell;
}

void set_size_from_area() {
  vegetation_grid.width = area_width * kVegetationCellsPerAreaCell;
  vegetation_grid.height = area_height * kVegetationCellsPerAreaCell;
}

uint32_t cell_count() { return vegetation_grid.width * vegetation_grid.height; }

// Group 0 passes, as it stands for an unpainted cell. The others count from 1, hence the group - 1
// wherever vegetation_groups is indexed.
void check_group(uint8_t group) {
  if (group > kVegetationGroupCount) FATAL("vegetation group %u does not exist", group);
}

// Plants the pattern's tree of a painted cell into cell_trees, if it has one and the theme knows it.
void plant_tree(uint32_t col, uint32_t row, uint8_t group) {
  const VegetationCell* tree = pattern_tree(group, col, row);
  if (!tree) return;
  EditorSceneryObject* object = vegetation_take_object();
  const float position[2] = {tree->x(), tree->y()};
  if (!model_init_object_by_name(object, vegetation_groups[group - 1].tree_names[tree->object_index],
                                 position, tree->heading())) {
    // The cell stays painted but without a tree, and the unused object can be taken again.
    vegetation_return_object(object);
    return;
  }
  // The old entry is overwritten unseen, so callers make sure that the cell holds no tree;
  // otherwise its object would never get back to the pool.
  vegetation_grid.cell_trees[row * vegetation_grid.width + col] = object;
}

// The cells of a rectangle's window, one beyond each edge, clamped to the grid.
struct CellWindow {
  // Both ends are inclusive.
  uint32_t lo_x, lo_y, hi_x, hi_y;
  bool empty() const { return lo_x > hi_x || lo_y > hi_y; }
};

// Limits a cell coordinate to 0..n-1, for n of at least 1. The negated test also sends NaN to 0,
// and both limits are checked before the cast because converting an out-of-range float to an
// integer is undefined.
uint32_t clamp_cell(float a, uint32_t n) {
  const float high = static_cast<float>(n) - 1.0f;
  if (!(a >= 0.0f)) return 0;
  if (a > high) return n - 1;
  return static_cast<uint32_t>(a);
}

// Edges at 2.5 cells give 1 as a low end (2 - 1) and 4 as a high end (3 + 1).
CellWindow cell_window(const AxisBox& rect) {
  const VegetationGrid& grid = vegetation_grid;
  return {clamp_cell(std::trunc(rect.min_x / kVegetationCellSize) - 1.0f, grid.width),
          clamp_cell(std::trunc(rect.min_y / kVegetationCellSize) - 1.0f, grid.height),
          clamp_cell(std::ceil(rect.max_x / kVegetationCellSize) + 1.0f, grid.width),
          clamp_cell(std::ceil(rect.max_y / kVegetationCellSize) + 1.0f, grid.height)};
}

// Visits row by row and passes the column, the row and the index into the cell arrays.
template <typename Visit>
void for_each_cell(const CellWindow& window, Visit visit) {
  if (window.empty()) return;
  for (uint32_t row = window.lo_y; row <= window.hi_y; ++row) {
    for (uint32_t col = window.lo_x; col <= window.hi_x; ++col)
      visit(col, row, row * vegetation_grid.width + col);
  }
}

// The objects live in the blocks and the free list merely points into them, so this also ends
// trees that are still planted.
void release_pool(TreeObjectPool* pool) {
  for (EditorSceneryObject* block : pool->blocks) delete[] block;
  pool->blocks.destroy();
  pool->free.destroy();
  delete pool;
}

// The cell of a point, clamped to the grid.
uint32_t cell_of(Vec2 p) {
  const VegetationGrid& grid = vegetation_grid;
  const uint32_t col = clamp_cell(std::trunc(p.x / kVegetationCellSize), grid.width);
  const uint32_t row = clamp_cell(std::trunc(p.y / kVegetationCellSize), grid.height);
  // A point outside the grid thus falls into the nearest edge cell.
  return row * grid.width + col;
}

}  // namespace

// The text is base64 of a deflated stream with one byte per cell, so a 2 x 3 grid must yield
// exactly 6 bytes. Bad base64, a failed inflation and a wrong length all end in the same log line
// and no value.
std::optional<ByteBuffer> vegetation_decode_coverage(const char* coverage, uint32_t width, uint32_t height) {
  std::optional<ByteBuffer> stream = utils_base64_decode(coverage);
  const int32_t expected = static_cast<int32_t>(width * height);
  std::optional<ByteBuffer> payload;
  if (stream) payload = utils_inflate_buffer(*stream, expected, expected);
  if (!payload || payload->length != expected) {
    LOG("vegetation: \"vegetation_coverage\" does not hold the %d cells of a %u x %u grid, read without "
        "forest",
        expected, width, height);
    return std::nullopt;
  }
  // Unknown groups become unpainted cells, because later code indexes vegetation_groups with these
  // numbers unchecked.
  for (int32_t i = 0; i < expected; ++i) {
    if (payload->data[i] > kVegetationGroupCount) payload->data[i] = 0;
  }
  return payload;
}

void vegetation_clear_sprite_cache() { tree_sprites_empty(&vegetation_grid.tree_sprites); }

// Adds a whole new block instead of enlarging an old one, so pointers to objects already handed
// out stay valid.
void vegetation_pool_grow(TreeObjectPool* pool) {
  EditorSceneryObject* block = new EditorSceneryObject[pool->objects_per_block];
  pool->blocks.append(block);
  pool->free.reserve_exact(pool->free.size + pool->objects_per_block);
  for (uint32_t i = 0; i < pool->objects_per_block; ++i) pool->free.append(block + i);
}

// Takes the most recently freed object. It is not reset here, so the taker has to initialise it.
EditorSceneryObject* vegetation_take_object() {
  TreeObjectPool* pool = vegetation_grid.tree_pool;
  if (pool->free.empty()) vegetation_pool_grow(pool);
  EditorSceneryObject* object = pool->free[pool->free.size - 1];
  pool->free.remove_at(pool->free.size - 1);
  return object;
}

// An object may come back only once per taking: listed twice, it would be handed out for two
// trees.
void vegetation_return_object(EditorSceneryObject* object) { vegetation_grid.tree_pool->free.append(object); }

// These trees come from new and not from the pool, so whoever receives the list has to delete
// them. Cells whose tree the theme lacks or whose object fails to initialise are skipped.
MicroVector<SceneryObject*> vegetation_load_race_objects(const char* coverage) {
  res_require_current_theme("vegetation: race trees loaded");
  // The size must be known before decoding, which checks the coverage against it.
  set_size_from_area();
  MicroVector<SceneryObject*> trees(&heap_allocator);
  if (!coverage || !coverage[0]) return trees;
  std::optional<ByteBuffer> cells =
      vegetation_decode_coverage(coverage, vegetation_grid.width, vegetation_grid.height);
  if (!cells) return trees;
  trees.reserve_exact(kRaceListStart);
  const VegetationGrid& grid = vegetation_grid;
  for (uint32_t row = 0; row < grid.height; ++row) {
    for (uint32_t col = 0; col < grid.width; ++col) {
      const uint8_t group = cells->data[row * grid.width + col];
      if (!group) continue;
      const VegetationCell* tree = pattern_tree(group, col, row);
      if (!tree) continue;
      std::optional<uint32_t> index =
          res_find_theme_object(*current_theme, vegetation_groups[group - 1].tree_names[tree->object_index]);
      if (!index) continue;
      const float position[3] = {tree->x(), tree->y(), 0.0f};
      SceneryObject* object = new SceneryObject;
      if (model_init_object(object, *index, position, nullptr, tree->heading())) {
        trees.append(object);
      } else {
        delete object;
      }
    }
  }
  // Planted once: the patterns (about 3 MB a group) would otherwise stay for the whole race.
  res_release_vegetation_patterns();
  return trees;
}

// Only the group numbers are loaded here; the cells get their trees from
// vegetation_create_all_objects or vegetation_create_objects_in_rect. Missing or unreadable
// coverage gives an unpainted grid.
void vegetation_load_editor(const char* coverage) {
  VegetationGrid& grid = vegetation_grid;
  set_size_from_area();
  const uint32_t count = cell_count();
  grid.cells.resize_exact(count);
  if (!grid.tree_pool) {
    grid.tree_pool =
        new TreeObjectPool{kTreeObjectsPerBlock, MicroVector<EditorSceneryObject*>(&heap_allocator),
                           MicroVector<EditorSceneryObject*>(&heap_allocator)};
  } else {
    // On a reload every object of every block becomes free again, planted or not. Tree pointers
    // kept from the previous track must no longer be used.
    TreeObjectPool* pool = grid.tree_pool;
    pool->free.clear();
    for (EditorSceneryObject* block : pool->blocks) {
      for (uint32_t i = 0; i < pool->objects_per_block; ++i) pool->free.append(block + i);
    }
  }
  grid.cell_trees.resize_exact(count);
  // Cleared so that no cell still names an object the pool may now hand out again.
  std::fill(grid.cell_trees.begin(), grid.cell_trees.end(), nullptr);
  std::optional<ByteBuffer> cells;
  if (coverage && coverage[0])
    cells = vegetation_decode_coverage(coverage, vegetation_grid.width, vegetation_grid.height);
  if (cells) {
    // The decoder returned exactly width * height bytes, which is count.
    std::memcpy(grid.cells.data, cells->data, count);
  } else {
    std::fill(grid.cells.begin(), grid.cells.end(), uint8_t{0});
  }
  vegetation_clear_sprite_cache();
}

// Expects cells without trees, as vegetation_load_editor leaves them, since planting does not look
// for an earlier tree.
void vegetation_create_all_objects() {
  const VegetationGrid& grid = vegetation_grid;
  for (uint32_t row = 0; row < grid.height; ++row) {
    for (uint32_t col = 0; col < grid.width; ++col) {
      const uint8_t group = grid.cells[row * grid.width + col];
      if (group) plant_tree(col, row, group);
    }
  }
  vegetation_clear_sprite_cache();
}

// Returns the newly planted tree, which stays the grid's. Null can mean that the cell already had
// this group, was erased, or has no tree that can be planted.
EditorSceneryObject* vegetation_paint_at(Vec2 point, uint8_t group) {
  check_group(group);
  VegetationGrid& grid = vegetation_grid;
  const uint32_t cell = cell_of(point);
  if (grid.cells[cell] == group) return nullptr;
  grid.cells[cell] = group;
  vegetation_clear_sprite_cache();
  // The old tree goes back first, so the planting below may reuse the same object.
  if (grid.cell_trees[cell]) {
    vegetation_return_object(grid.cell_trees[cell]);
    grid.cell_trees[cell] = nullptr;
  }
  if (!group) return nullptr;
  // The index is split back into column and row: in a grid 10 wide, cell 23 is column 3, row 2.
  plant_tree(cell % grid.width, cell / grid.width, group);
  return grid.cell_trees[cell];
}

void vegetation_fill_rect(const AxisBox& rect, uint8_t group) {
  check_group(group);
  // Group 0 erases, which a fill of unpainted cells cannot do.
  if (group == 0) FATAL("vegetation group 0 cannot fill a rectangle");
  for_each_cell(cell_window(rect), [&](uint32_t col, uint32_t row, uint32_t cell) {
    // Painted cells keep their group and their tree, whichever group is being filled in.
    if (vegetation_grid.cells[cell]) return;
    vegetation_grid.cells[cell] = group;
    plant_tree(col, row, group);
  });
  vegetation_clear_sprite_cache();
}

// Gives painted cells in the window their missing trees and sets the z of existing ones back to 0.
// The result is the world rectangle covered, somewhat larger than the one asked for.
AxisBox vegetation_create_objects_in_rect(const AxisBox& rect) {
  const CellWindow window = cell_window(rect);
  for_each_cell(window, [&](uint32_t col, uint32_t row, uint32_t cell) {
    const uint8_t group = vegetation_grid.cells[cell];
    if (!group) return;
    EditorSceneryObject* tree = vegetation_grid.cell_trees[cell];
    if (!tree) {
      plant_tree(col, row, group);
    } else if (std::fabs(tree->z) > 0x1p-23f) {
      // The placement is set again only for trees whose z really differed from 0.
      tree->z = 0.0f;
      model_set_object_placement(tree);
    }
  });
  vegetation_clear_sprite_cache();
  // Turns a cell range into world units with one more cell on either side: cells 3 to 5 give 2 to
  // 7 cell sizes. The upper end stops at the area's edge.
  auto world_range = [](uint32_t lo, uint32_t hi, uint32_t area_cells, float* min, float* max) {
    // Tested because subtracting a cell from 0 would wrap in unsigned arithmetic.
    const uint32_t lo_w = lo > 0 ? kVegetationCellSize * lo - kVegetationCellSize : 0;
    const uint32_t hi_w = std::min(kVegetationCellSize * hi + 2 * kVegetationCellSize, area_cells * 400u);
    *min = static_cast<float>(std::min(lo_w, hi_w));
    *max = static_cast<float>(std::max(lo_w, hi_w));
  };
  AxisBox visited;
  world_range(window.lo_x, window.hi_x, area_width, &visited.min_x, &visited.max_x);
  world_range(window.lo_y, window.hi_y, area_height, &visited.min_y, &visited.max_y);
  return visited;
}

// The cell is found from the object's position, and whatever tree is recorded there goes back to
// the pool. The cell keeps its group, so vegetation_create_objects_in_rect would plant the tree
// again.
void vegetation_remove_object(const EditorSceneryObject* object) {
  VegetationGrid& grid = vegetation_grid;
  const uint32_t cell = cell_of({object->position[0], object->position[1]});
  if (grid.cell_trees[cell]) {
    vegetation_return_object(grid.cell_trees[cell]);
    grid.cell_trees[cell] = nullptr;
  }
  vegetation_clear_sprite_cache();
}

// Returns the trees of all cells in the window without testing them against the rectangle, so some
// may lie slightly outside. The list is on scratch_allocator and the trees remain the grid's.
MicroVector<EditorSceneryObject*> vegetation_query_rect(const AxisBox& rect) {
  MicroVector<EditorSceneryObject*> found(scratch_allocator);
  for_each_cell(cell_window(rect), [&](uint32_t, uint32_t, uint32_t cell) {
    if (vegetation_grid.cell_trees[cell]) found.append(vegetation_grid.cell_trees[cell]);
  });
  return found;
}

MicroVector<EditorSceneryObject*> vegetation_query_obb(const OrientedRect& rect) {
  MicroVector<EditorSceneryObject*> found(scratch_allocator);
  for_each_cell(cell_window(rect.box), [&](uint32_t, uint32_t, uint32_t cell) {
    EditorSceneryObject* tree = vegetation_grid.cell_trees[cell];
    // The window only narrows down the candidates; the footprint decides.
    if (tree && geom_test_obb_overlap(tree->footprint, rect)) found.append(tree);
  });
  return found;
}

// Produces what vegetation_decode_coverage reads. Group numbers suffice, as the trees follow from
// the patterns.
std::string vegetation_encode_grid() {
  const MicroVector<uint8_t>& cells = vegetation_grid.cells;
  return utils_base64_encode(
      utils_deflate_buffer(byte_buffer_from_bytes(cells.data, static_cast<int32_t>(cells.size))));
}

// Works on the text alone and leaves the loaded grid untouched. Sizes are in area cells, and
// unknown groups come out as 0 because decoding clears them.
std::optional<std::string> vegetation_resize_coverage(const char* coverage, uint32_t area_w, uint32_t area_h,
                                                      uint32_t new_area_w, uint32_t new_area_h) {
  const uint32_t width = area_w * kVegetationCellsPerAreaCell, height = area_h * kVegetationCellsPerAreaCell;
  std::optional<ByteBuffer> payload = vegetation_decode_coverage(coverage, width, height);
  if (!payload) return std::nullopt;
  const uint32_t new_width = new_area_w * kVegetationCellsPerAreaCell;
  const uint32_t new_height = new_area_h * kVegetationCellsPerAreaCell;
  const std::vector<uint8_t> resized =
      utils_resize_cell_grid(std::span<const uint8_t>(payload->data, static_cast<size_t>(payload->length)),
                             width, height, new_width, new_height);
  return utils_base64_encode(
      utils_deflate_buffer(byte_buffer_from_bytes(resized.data(), static_cast<int32_t>(resized.size()))));
}

void vegetation_destroy() {
  VegetationGrid& grid = vegetation_grid;
  grid.cells.destroy();
  grid.cell_trees.destroy();
  if (grid.tree_pool) {
    // Frees the planted trees as well; cell_trees held only pointers to them.
    release_pool(grid.tree_pool);
    grid.tree_pool = nullptr;
  }
  // A model that could not be pictured has a null entry, which delete ignores.
  for (auto& slot : grid.tree_impostors) delete slot.value;
  grid.tree_impostors.destroy();
  tree_sprites_destroy(&grid.tree_sprites);
}
