/*
 * Applies the segment edits of the road menus to the selected segments. An edit walks all roads,
 * writes the segment fields, sets the dirty flag, lets road_rebuild_dirty renew the geometry and
 * commits once at the end. Edits that change the shape of the ground (hills, bridges, width) also
 * mark the ground around the rebuild, once for the old shape and once for the new, and then call
 * editor_rebuild_dirty_regions. Edits of surface and border names need only the road rebuild. A
 * new width on the race road also puts its gates up again.
 */
#include "common/editor/road_operations.h"

#include <cstring>

#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/placement_rules.h"
#include "common/editor/undo_stack.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "platform/base/log.h"

namespace {

// Calls change(road, index) for every selected segment of every road.
template <typename Change>
void for_selected_segments(Change change) {
  for (Road* road : editor_state.roads) {
    // Segment i runs from point i to point i + 1, so three points give segments 0 and 1. Written
    // as i + 1 < size, the test is false at once for a road without points, where size - 1 would
    // wrap around.
    for (uint32_t i = 0; i + 1 < road->points.size; ++i) {
      if (road->segments[i].selected) change(*road, i);
    }
  }
}

void rebuild_roads() {
  for (Road* road : editor_state.roads) road_rebuild_dirty(road);
}

void set_all_selected(uint8_t selected) {
  for (Road* road : editor_state.roads) {
    for (RoadSegment& segment : road->segments) segment.selected = selected;
  }
  // Sent once, after the flags of all roads are set, so a listener never sees half a selection.
  editor_notify(&EditorDelegate::didChangeSegmentSelection);
}

// Marks a neighbour of a changed hill segment for rebuilding when its own hill ramps meet it.
void mark_hill_neighbours(Road& road, uint32_t i) {
  // The tests of i come first: at segment 0, i - 1 would wrap around to a huge index. A neighbour
  // at level 0 has no ramp of its own here and keeps its geometry.
  if (i > 0 && road.segments[i - 1].level != 0) road.segments[i - 1].dirty = 1;
  if (i + 1 < road.segments.size && road.segments[i + 1].level != 0) road.segments[i + 1].dirty = 1;
}

// Steps the hill level of the selected segments by +1 (up to 10, clearing a bridge) or -1 (down to 0).
void step_hills(int32_t step) {
  for (Road* road : editor_state.roads) {
    for (uint32_t i = 0; i + 1 < road->points.size; ++i) {
      RoadSegment& segment = road->segments[i];
      if (!segment.selected) continue;
      const int32_t level = segment.level + step;
      const int32_t at = static_cast<int32_t>(i);
      // The ground of the hill and of its neighbours' ramps, as it was and as it becomes.
      editor_mark_road_range_dirty(*road, at - 1, at + 1);
      // A step out of range leaves the segment as it is: level 10 raised gives 11, level 0 lowered
      // gives -1. A bridge stands at level 0, so lowering does not touch it, while raising makes
      // it a level 1 hill and clears the flag.
      if (level >= 0 && level <= kEditorMaxHillLevel) {
        segment.level = level;
        if (step > 0) segment.bridge = 0;
        segment.dirty = 1;
        road_update_borders(road, at, at + 1);
        mark_hill_neighbours(*road, i);
      }
    }
    road_rebuild_dirty(road);
    // This second pass has to follow the rebuild: the marking before the change covers the ground
    // of the old shape, this one the ground of the new.
    for (uint32_t i = 0; i + 1 < road->points.size; ++i) {
      const int32_t at = static_cast<int32_t>(i);
      if (road->segments[i].selected) editor_mark_road_range_dirty(*road, at - 1, at + 1);
    }
  }
  editor_rebuild_dirty_regions();
  editor_commit_change();
}

void set_bridges(uint8_t bridge) {
  for_selected_segments([bridge](Road& road, uint32_t i) {
    RoadSegment& segment = road.segments[i];
    // Compared as truth values, so any nonzero flag counts as a bridge already. Such a segment is
    // not rebuilt, though the pass after the rebuild still marks its ground.
    if ((segment.bridge != 0) == (bridge != 0)) return;
    // What stands in the bridge's reach, its ramps included, is placed again as after any edit of it.
    const int32_t at = static_cast<int32_t>(i);
    editor_mark_road_range_dirty(road, at - 1, at + 1);
    segment.bridge = bridge;
    // A segment is a hill or a bridge, not both; step_hills keeps the same rule from its side.
    // Taking a bridge away does not bring an earlier hill level back.
    if (bridge) segment.level = 0;
    segment.dirty = 1;
    road_update_borders(&road, at, at + 1);
    mark_hill_neighbours(road, i);
  });
  rebuild_roads();
  for_selected_segments([](Road& road, uint32_t i) {
    editor_mark_road_range_dirty(road, static_cast<int32_t>(i) - 1, static_cast<int32_t>(i) + 1);
  });
  editor_rebuild_dirty_regions();
  editor_commit_change();
}

// Finds the surface by exact name. The reference points into the current theme, so it is for
// immediate use and not for keeping across a theme change.
const ThemeRoadSurface& theme_road_surface(const char* name) {
  const Theme& theme = res_require_current_theme("road type chosen");
  for (const ThemeRoadSurface& surface : theme.road_surfaces) {
    if (std::strcmp(surface.name, name) == 0) return surface;
  }
  FATAL("theme %s has no road surface \"%s\"", theme.name, name);
}

// Re-places the race road's gates after its width changed: new start and finish gates, every
// checkpoint gate placed again (the road's checkpoint list is refilled from them at the commit),
// then the start and finish moved onto their places again, clearing what they now stand on.
void replace_race_road_gates(Road& road) {
  editor_place_start_object();
  editor_place_finish_object();
  road.checkpoints.clear();
  for (EditorSceneryObject* gate : editor_state.checkpoints) {
    // Marked before and after the placing, since the gate's box changes in between: the ground it
    // leaves and the ground it takes both need rebuilding.
    editor_add_dirty_rect(gate->footprint.box);
    editor_place_checkpoint_gate(gate);
    editor_add_dirty_rect(gate->footprint.box);
  }
  editor_move_start_gate(editor_state.start_gate->road_param);
  editor_move_finish_gate(editor_state.finish_gate->road_param);
}

}  // namespace

void editor_select_all_segments() { set_all_selected(1); }

void editor_deselect_all_segments() { set_all_selected(0); }

void editor_hill_up() { step_hills(1); }

void editor_hill_down() { step_hills(-1); }

void editor_add_bridge() { set_bridges(1); }

void editor_remove_bridge() { set_bridges(0); }

void editor_set_road_type(const char* name) {
  const char* rough = "";
  // Looked up once, ahead of the segments, and only with automatic rough edges on; otherwise the
  // name goes into the segments without being checked against the theme.
  if (editor_state.auto_rough) rough = theme_road_surface(name).auto_rough;
  for_selected_segments([name, rough](Road& road, uint32_t i) {
    RoadSegment& segment = road.segments[i];
    road_copy_name(segment.road_type, name);
    if (rough[0]) {
      road_copy_name(segment.left_side, rough);
      road_copy_name(segment.right_side, rough);
    }
    segment.dirty = 1;
  });
  rebuild_roads();
  editor_commit_change();
}

void editor_set_road_border(const char* name, bool first_side) {
  for_selected_segments([name, first_side](Road& road, uint32_t i) {
    RoadSegment& segment = road.segments[i];
    road_copy_name(first_side ? segment.left_border : segment.right_border, name);
    segment.dirty = 1;
  });
  rebuild_roads();
  editor_commit_change();
}

void editor_select_surface(const char* name) {
  const int32_t index = name[0] ? res_find_surface(res_require_current_theme("surface chosen"), name) : -1;
  // The brush is the surface index plus one, which leaves 0 for the eraser: surface 0 is stored as
  // 1, and index -1 as 0.
  editor_state.ground_brush = index + 1;
  if (editor_state.mode == EDITOR_MODE_ROAD_SURFACE) {
    const int32_t side = editor_state.edge_side;
    for_selected_segments([name, side](Road& road, uint32_t i) {
      RoadSegment& segment = road.segments[i];
      // An edge_side of 1 writes the left side only, 2 the right side only, and any other value
      // both.
      if (side != 2) road_copy_name(segment.left_side, name);
      if (side != 1) road_copy_name(segment.right_side, name);
      segment.dirty = 1;
    });
    rebuild_roads();
  }
  editor_commit_change();
}

void editor_set_road_width(int width) {
  if (width < kEditorMinRoadWidth || width > kEditorMaxRoadWidth) {
    LOG("editor: road width %d refused, widths run from %d to %d", width, kEditorMinRoadWidth,
        kEditorMaxRoadWidth);
    return;
  }
  // Placing the gates again can clear away what stands under them, so no selection is held across
  // it. It is dropped even when no segment turns out to change.
  editor_state.selected_checkpoint = nullptr;
  editor_state.selected_object = nullptr;
  for (Road* road : editor_state.roads) {
    if (road->points.size < 2) continue;
    bool changed = false;
    for (uint32_t i = 0; i + 1 < road->points.size; ++i) {
      RoadSegment& segment = road->segments[i];
      if (!segment.selected || segment.width == width) continue;
      // The old extent has to be taken before the rebuild replaces the outline; the pass after the
      // loop adds the new road outlines.
      editor_add_dirty_rect(segment.hill_outline.box);
      segment.width = width;
      segment.dirty = 1;
      changed = true;
    }
    if (!changed) continue;
    road_rebuild_dirty(road);
    // Only after the rebuild, so that the gates are placed on the road in its new width. Side
    // roads carry no gates.
    if (!road->secondary) replace_race_road_gates(*road);
  }
  for_selected_segments(
      [](Road& road, uint32_t i) { editor_add_dirty_rect(road.segments[i].road_outline.box); });
  editor_rebuild_dirty_regions();
  editor_commit_change();
}
