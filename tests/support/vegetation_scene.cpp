/*
 * Builds a small vegetation world in the global tables and encodes coverage maps for it. The trees
 * are packed into the binary distribution format and go through the resource code's own pattern
 * filler. The scene holds the globals from construction to destruction, so two scenes must not
 * overlap.
 */
#include "tests/support/vegetation_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/resources/game_resources.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/track_area.h"
#include "common/resources/vegetation_groups.h"
#include "common/utils/codecs.h"
#include "common/vegetation/vegetation_grid.h"

// The first two numbers are the cell, x and y divided by 4 and rounded down: 41.5 gives 10 and
// 42.5 gives 10.
const PatternTree kTree1 = {10, 10, "tree1", 41.5f, 42.5f, 1.0f};
const PatternTree kTree2 = {11, 10, "tree2", 45.0f, 41.0f, 0.0f};
const PatternTree kBush1 = {20, 10, "bush1", 82.0f, 43.0f, 0.5f};
const PatternTree kHaybale = {30, 10, "haybale", 121.0f, 41.0f, 0.0f};
const PatternTree kFarTree1 = {37, 15, "tree1", 150.0f, 62.0f, 2.0f};

namespace {

struct GroupTree {
  const PatternTree* tree;
  uint8_t object_index;
};

// Distribution records: u16 x and y in tenths, u16 heading in 1/8192 radians, u8 object index.
ByteBuffer records_of(const std::vector<GroupTree>& trees) {
  ByteBuffer bytes;
  for (const GroupTree& t : trees) {
    // Tenths, low byte first below: 41.5 becomes 415, stored as 9F 01. A heading of 1.0 becomes
    // 8192, stored as 00 20; headings must stay below 8 to fit.
    const uint16_t x = static_cast<uint16_t>(std::lround(t.tree->x * 10));
    const uint16_t y = static_cast<uint16_t>(std::lround(t.tree->y * 10));
    const uint16_t heading = static_cast<uint16_t>(std::lround(t.tree->heading * 8192));
    const uint8_t record[7] = {static_cast<uint8_t>(x),
                               static_cast<uint8_t>(x >> 8),
                               static_cast<uint8_t>(y),
                               static_cast<uint8_t>(y >> 8),
                               static_cast<uint8_t>(heading),
                               static_cast<uint8_t>(heading >> 8),
                               t.object_index};
    byte_buffer_append(bytes, record, 7);
  }
  return bytes;
}

void set_group(int id, std::vector<const char*> names, const std::vector<GroupTree>& trees) {
  // Ids count from 1, slots from 0.
  VegetationGroup& group = vegetation_groups[id - 1];
  group.id = id;
  group.object_count = static_cast<int32_t>(names.size());
  // A record's object index selects from these names, so their order matters.
  for (size_t i = 0; i < names.size(); ++i) std::strcpy(group.tree_names[i], names[i]);
  group.distribution_file[0] = '\0';  // the pattern below, never the bundle's file
  res_fill_vegetation_pattern(&group, records_of(trees), "test.dist");
}

const PatternTree kUnknown = {21, 10, "nosuch", 85.0f, 42.0f, 0.0f};

}  // namespace

VegetationScene::VegetationScene() : theme_(res_load_theme("themes/theme1.json")) {
  // Borrows the theme. Being declared after it, the scene is destroyed first and restores the old
  // theme before this one is freed.
  scene_ = std::make_unique<ScopedScene>(theme_.get(), 1, 1);
  area_widths.append(1);
  area_heights.append(1);
  EXPECT_TRUE(res_set_track_area(1, 1, nullptr));
  set_group(1, {"tree1", "tree2"}, {{&kTree1, 0}, {&kTree2, 1}, {&kFarTree1, 0}});
  set_group(2, {"bush1", "nosuch"}, {{&kBush1, 0}, {&kUnknown, 1}});
  set_group(3, {"haybale"}, {{&kHaybale, 0}});
}

VegetationScene::~VegetationScene() {
  // Runs before the members go, so the theme is still current here.
  vegetation_destroy();
  for (VegetationGroup& group : vegetation_groups) group.pattern.destroy();
  area_widths.destroy();
  area_heights.destroy();
  res_release_all_meshes();
}

std::string vegetation_test_coverage(const std::vector<CoverageCell>& cells) {
  ByteBuffer payload = byte_buffer_make(100 * 100);
  payload.length = 100 * 100;
  std::memset(payload.data, 0, 100 * 100);
  // Row by row: column 37, row 15 is byte 1537. Both must be below 100; a repeated cell keeps its
  // last value.
  for (const CoverageCell& cell : cells) payload.data[cell.row * 100 + cell.col] = cell.value;
  return utils_base64_encode(utils_deflate_buffer(payload));
}
