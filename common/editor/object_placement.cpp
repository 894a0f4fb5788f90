/*
 * Puts scenery on the ground, either one object at a time or as a brush stroke of trees. A single
 * object is attached to the race road, tried until it fits, and entered into the editor state at
 * the very end, so a failed one is just deleted. The brush works the other way round: it plants a
 * tree first and takes it out again when it does not fit.
 */
#include "common/editor/object_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/editor/editor_random.h"
#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/editor/race_road_attach.h"
#include "common/model/scenery_object.h"
#include "common/road/road.h"
#include "common/vegetation/vegetation_grid.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// The brush masks, 3 to 11 cells across; '#' paints.
constexpr const char* kMask3[] = {"###", "###", "###"};
constexpr const char* kMask5[] = {".###.", "#####", "#####", "#####", ".###."};
constexpr const char* kMask7[] = {"..###..", ".#####.", "#######", "#######",
                                  "#######", ".#####.", "..###.."};
constexpr const char* kMask9[] = {"...###...", "..#####..", ".#######.", "#########", "#########",
                                  "#########", ".#######.", "..#####..", "...###..."};
constexpr const char* kMask11[] = {"....###....", "..#######..", ".#########.", ".#########.",
                                   "###########", "###########", "###########", ".#########.",
                                   ".#########.", "..#######..", "....###...."};
// Ordered by size, so a brush n cells across finds its mask at (n - 3) / 2: 3 gives 0, 7 gives 2,
// 11 gives 4.
constexpr const char* const* kMasks[] = {kMask3, kMask5, kMask7, kMask9, kMask11};

bool fits(const EditorSceneryObject* object) {
  return editor_object_fits(object) && !editor_conflicts_with_gates(object);
}

bool place_somewhere(EditorSceneryObject* object) {
  // The caller must have attached the object already, since road_param decides the branch; a
  // negative value means it is not on the race road.
  if (object->road_param >= 0) {
    editor_follow_race_road(object);
    return fits(object);
  }
  if (editor_is_railroad_piece(object)) {
    object->heading = 0;
    model_set_object_placement(object);
    return fits(object);
  }
  object->heading = editor_first_heading(editor_random());
  // The tries lie 0 to 170 degrees past the first heading. The heading is not wrapped, so it can
  // end above a full turn.
  for (int attempt = 0; attempt < kEditorPlacementTries; ++attempt) {
    editor_follow_race_road(object);
    if (fits(object)) return true;
    object->heading += kEditorPlacementTurn;
  }
  return false;
}

// Whether a road surface lies under the tree: a segment whose outline meets its footprint comes
// nearer than half its width.
bool on_a_road(const EditorSceneryObject* tree) {
  for (const Road* road : editor_state.roads) {
    for (uint32_t k = 0; k < road->segments.size; ++k) {
      const RoadSegment& segment = road->segments[k];
      // The distance is worked out just for segments whose outline meets the tree.
      if (!geom_test_obb_overlap(segment.road_outline, tree->footprint)) continue;
      const float distance = editor_distance_to_segment(*road, k, tree);
      if (distance >= 0 && distance < 0.5f * static_cast<float>(road_effective_width(segment))) return true;
    }
  }
  return false;
}

}  // namespace

// The mask keeps 0 to 32767, so the heading runs from 0 to a full turn with both ends included; r
// = 0x8000 gives 0.
float editor_first_heading(uint32_t r) { return static_cast<float>(r & 0x7fffu) * kTwoPi / 32767.0f; }

EditorSceneryObject* editor_place_object(Vec2 point) {
  if (!editor_state.object_kind[0]) return nullptr;
  auto* object = new EditorSceneryObject;
  const float position[2] = {point.x, point.y};
  if (!model_init_object_by_name(object, editor_state.object_kind, position, 0)) {
    delete object;
    return nullptr;
  }
  editor_attach_to_race_road(object);
  if (!place_somewhere(object)) {
    delete object;
    return nullptr;
  }
  // Turned to fit, it may reach the road where it did not before: attached as a load attaches it.
  editor_attach_to_race_road(object);
  // The tree gets the object once its placement is settled; editor_drag_object likewise takes an
  // object out before moving it and inserts it afterwards.
  editor_state.objects.insert(object);
  editor_object_tree_insert(editor_state.object_tree, object);
  editor_add_dirty_rect(object->footprint.box);
  return object;
}

int editor_forest_brush_cells() {
  // A brush of 0.3 gives 1.2, rounded to 1, so 5 cells; 0.5 gives 7. Under the default rounding
  // mode halves go to the even number, so 0.125 gives 3 cells. The clamp keeps the mask index in
  // range.
  return 3 + 2 * std::clamp(static_cast<int>(std::nearbyint(4 * editor_state.forest_brush)), 0, 4);
}

void editor_paint_forest(Vec2 point) {
  const int n = editor_forest_brush_cells();
  const char* const* mask = kMasks[(n - 3) / 2];
  const auto kind = static_cast<uint8_t>(editor_state.forest_kind);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      if (mask[r][c] != '#') continue;
      // n is odd, so n / 2 is the middle cell and the mask is centred on the point: for n = 5 the
      // offsets run from -2 to 2 cells.
      const Vec2 cell = point + Vec2{static_cast<float>(kVegetationCellSize * (c - n / 2)),
                                     static_cast<float>(kVegetationCellSize * (r - n / 2))};
      EditorSceneryObject* tree = vegetation_paint_at(cell, kind);
      if (!tree || kind == 0) continue;
      if (!editor_object_fits(tree) || on_a_road(tree) || editor_conflicts_with_gates(tree)) {
        vegetation_remove_object(tree);
      }
    }
  }
}
