/*
 * Changes the global editor state directly, so that tests can set up edits without going through
 * touches. Road edits share one path: the caller's change runs between two dirty marks and is
 * followed by a geometry rebuild. Placed objects are entered in both the object set and the object
 * tree. The forest helper fills the first vegetation group with generated records, and the
 * document text is built from whatever the state holds at that moment.
 */
#include "tests/support/editor_edits.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/editor/race_road_attach.h"
#include "common/editor/road_scenery.h"
#include "common/editor/track_document_writer.h"
#include "common/resources/vegetation_groups.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/utils/byte_buffer.h"
#include "common/utils/int_range_set.h"
#include "common/utils/json.h"
#include "common/vegetation/vegetation_grid.h"

namespace {

constexpr uint32_t kAreaCells = 100;  // cells along each side of a 1 x 1 area

// The segments a change of a point or segment reaches.
constexpr int32_t kReach = 2;

// Marks the segments around the index dirty, makes the change, rebuilds them and marks them again.
template <typename Change>
void change_road(Road* road, int32_t index, Change change) {
  // The first mark is made on the old shape and the one after the rebuild on the new shape, so
  // both the ground the road leaves and the ground it takes are covered.
  editor_mark_road_range_dirty(*road, index - kReach, index + kReach);
  change();
  // The lower bound is clamped at zero here but not in the marks: for index 1 the set is made from
  // 0 and 4, while the marks get -1 and 3.
  MicroHashSet rows = utils_make_int_range_set(std::max(index - kReach, 0), index + kReach + 1);
  road_build_geometry(road, rows);
  editor_mark_road_range_dirty(*road, index - kReach, index + kReach);
}

}  // namespace

// Returns null when the name can't be initialised, before the editor state is touched. Otherwise
// the pointer is held by the editor's set and tree, so the caller must not delete it.
EditorSceneryObject* editor_test_place(const char* name, float x, float y, float heading) {
  auto* object = new EditorSceneryObject;
  const float position[2] = {x, y};
  if (!model_init_object_by_name(object, name, position, heading)) {
    delete object;
    return nullptr;
  }
  editor_attach_to_race_road(object);
  editor_state.objects.insert(object);
  editor_object_tree_insert(editor_state.object_tree, object);
  return object;
}

EditorSceneryObject* editor_test_place_railroad(float x, float y, float heading) {
  EditorSceneryObject* piece = editor_test_place("fence", x, y, heading);
  std::strcpy(piece->name, "railroad_straight");
  piece->road_param = -1;
  return piece;
}

void editor_test_move_point(Road* road, uint32_t index, Vec2 position) {
  const auto at = static_cast<int32_t>(index);
  change_road(road, at, [&] {
    road->points[index].position = position;
    // The handles depend on the point positions, so they are recalculated before change_road
    // rebuilds the geometry from them.
    road->calchandles();
  });
  // Scenery is replaced only after change_road has returned, so that it follows the rebuilt road.
  if (road == editor_race_road()) editor_replace_road_scenery(at - kReach, at + kReach);
}

void editor_test_set_width(Road* road, uint32_t index, int32_t width) {
  change_road(road, static_cast<int32_t>(index), [&] { road->segments[index].width = width; });
}

void editor_test_set_level(Road* road, uint32_t index, int32_t level) {
  change_road(road, static_cast<int32_t>(index), [&] { road->segments[index].level = level; });
}

ScopedDenseForest::ScopedDenseForest() {
  // The group with id 1 sits in slot 0 of the table.
  VegetationGroup& group = vegetation_groups[0];
  group.id = 1;
  group.object_count = 1;
  std::strcpy(group.tree_names[0], "bush1");
  group.distribution_file[0] = '\0';  // the pattern below, never the bundle's file
  ByteBuffer records;
  for (uint32_t row = 0; row < kAreaCells; ++row) {
    for (uint32_t col = 0; col < kAreaCells; ++col) {
      // x and y in tenths of a unit: the cell's centre; heading 0; the group's first name.
      const uint16_t x = static_cast<uint16_t>((kVegetationCellSize * col + 2) * 10);
      const uint16_t y = static_cast<uint16_t>((kVegetationCellSize * row + 2) * 10);
      // A record is seven bytes with 16-bit values low byte first: column 0 gives x = 20, stored
      // as 20 and 0. The largest coordinate, in column or row 99, has to fit in 16 bits once
      // counted in tenths.
      const uint8_t record[7] = {static_cast<uint8_t>(x),
                                 static_cast<uint8_t>(x >> 8),
                                 static_cast<uint8_t>(y),
                                 static_cast<uint8_t>(y >> 8),
                                 0,
                                 0,
                                 0};
      byte_buffer_append(records, record, 7);
    }
  }
  res_fill_vegetation_pattern(&group, records, "dense.dist");
}

ScopedDenseForest::~ScopedDenseForest() { vegetation_groups[0].pattern.destroy(); }

std::string editor_test_document_text() {
  return utils_json_to_string(editor_build_track_document()).value();
}
