// The road operations of the editor's menus on the selected segments of every road, each one undo
// step, and the save check for crossing bridges.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/editor/bridge_check.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/road_operations.h"
#include "common/editor/snapshot_text.h"
#include "common/editor/track_document_writer.h"
#include "common/editor/undo_stack.h"
#include "common/mesh/mesh.h"
#include "common/road/road.h"
#include "tests/support/editor_recording_delegate.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/log_capture.h"

namespace {

// The straight race road along y = 200 (start 1, finish 7, a checkpoint at 4) and a side road
// crossing it upwards at x = 220, in segment 4 of the race road and segment 1 of its own.
class EditorRoadOperations : public testing::Test {
 protected:
  // The race road's points stand 40 apart from x = 40, so point 4 is at x = 200 and segment 4 runs
  // from 200 to 240. The side road's segment 1 climbs from y = 180 to 220 and meets it at (220,
  // 200). The bridge tests depend on that meeting place, and the checkpoint at 4 sits at the near
  // end of the same segment.
  static BuilderTrack track() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    track.roads[0].checkpoints = {4};
    BuilderRoad side;
    side.points = {{220, 120}, {220, 180}, {220, 220}, {220, 280}};
    track.roads.push_back(side);
    return track;
  }
  // Clearing the delegate's calls after the first commit gives the test a silent start. A failed
  // assertion here ends only this function, not the test that called it.
  void open(const BuilderTrack& t = track()) {
    ASSERT_TRUE(editor_prepare(delegate_, build_track_document(t), 1.0f));
    editor_commit_change();  // the editor's own form of the document (all keys) is the newest snapshot
    delegate_->calls.clear();
  }
  static RoadSegment& segment(uint32_t road, uint32_t i) { return editor_state.roads[road]->segments[i]; }
  // Sets the flags directly, so the delegate hears nothing. It only adds to the selection: a test
  // that needs a smaller one calls editor_deselect_all_segments() first.
  static void select(std::initializer_list<std::pair<uint32_t, uint32_t>> segments) {
    for (auto [road, i] : segments) segment(road, i).selected = 1;
  }
  // The undo steps and editorDidChangeTrack calls that the operation made.
  std::pair<int, int> steps_of(const std::function<void()>& operation) {
    // The counts are unsigned, and the cast turns a shrinking stack into a negative number, which
    // equals neither kOneStep nor kNoStep. Calls recorded before the operation are dropped, and
    // those it makes stay in the delegate for the test to look at.
    const uint32_t count = editor_undo_count();
    delegate_->calls.clear();
    operation();
    int sent = 0;
    for (const std::string& call : delegate_->calls) sent += call == "editorDidChangeTrack";
    return {static_cast<int>(editor_undo_count() - count), sent};
  }

  // The automatic options outlive an editor session, as the settings they come from do.
  ~EditorRoadOperations() override { editor_state.auto_rough = false; }

  // Declared before the delegate, so it is built first and destroyed last. The fixture's
  // destructor body runs before either goes, so it resets the option while the scene still exists.
  EditorTestScene scene_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

// Undo steps first, then editorDidChangeTrack calls. Comparing both at once catches a step pushed
// without telling the delegate, and the reverse.
const std::pair<int, int> kOneStep{1, 1};
const std::pair<int, int> kNoStep{0, 0};

// Comparing the whole call list shows that the delegate is told once per operation, not once per
// segment, and that no editorDidChangeTrack slips in between.
TEST_F(EditorRoadOperations, SelectingAllOrNoneTellsTheDelegateAndCommitsNothing) {
  open();
  const uint32_t count = editor_undo_count();
  editor_select_all_segments();
  for (const Road* road : editor_state.roads) {
    for (const RoadSegment& s : road->segments) EXPECT_EQ(s.selected, 1);
  }
  editor_deselect_all_segments();
  for (const Road* road : editor_state.roads) {
    for (const RoadSegment& s : road->segments) EXPECT_EQ(s.selected, 0);
  }
  EXPECT_EQ(delegate_->calls,
            (std::vector<std::string>{"didChangeSegmentSelection", "didChangeSegmentSelection"}));
  EXPECT_EQ(editor_undo_count(), count);
}

// The four selected segments start at level 10, as a bridge, flat, and at 2. Up gives 10, 1, 1 and
// 3, and down then gives 9, 0, 0 and 2. One segment that can move is enough for a step, even while
// another is held at its limit.
TEST_F(EditorRoadOperations, HillsStepOnEveryRoadAndStopAtTenAndZero) {
  BuilderTrack t = track();
  t.roads[0].points[2].level = 10;
  t.roads[0].points[3].bridge = 1;
  t.roads[1].points[2].level = 2;
  open(t);
  select({{0, 2}, {0, 3}, {0, 5}, {1, 2}});
  EXPECT_EQ(steps_of(editor_hill_up), kOneStep);
  EXPECT_EQ(segment(0, 2).level, 10);
  EXPECT_EQ(segment(0, 3).level, 1);
  EXPECT_EQ(segment(0, 3).bridge, 0);  // the bridge became a hill
  EXPECT_EQ(segment(0, 5).level, 1);
  EXPECT_EQ(segment(1, 2).level, 3);
  EXPECT_EQ(segment(0, 4).level, 0);  // not selected
  EXPECT_EQ(steps_of(editor_hill_down), kOneStep);
  // Down does not reverse the up here: the up was lost at the top, so this segment ends one below
  // where it began.
  EXPECT_EQ(segment(0, 2).level, 9);
  EXPECT_EQ(segment(0, 5).level, 0);
  EXPECT_EQ(segment(1, 2).level, 2);
  // Without this the side road's segment, still at level 2, would go down as well and push a step.
  editor_deselect_all_segments();
  select({{0, 5}});
  EXPECT_EQ(steps_of(editor_hill_down), kNoStep);  // already flat
  EXPECT_EQ(segment(0, 5).level, 0);
}

TEST_F(EditorRoadOperations, HillUpAtTheTopStillRebuildsItsFootprintButPushesNothing) {
  BuilderTrack t = track();
  t.roads[0].points[2].level = 10;
  t.objects = {{"haybale", 140, 200, 0}};  // on the hill of segment 2
  open(t);
  EditorSceneryObject* bale = editor_state.objects.items[0];
  const float settled = bale->z;
  // If the bale did not stand clearly above the ground, resetting its height to 0 below would
  // prove nothing.
  ASSERT_GT(settled, 1.0f);
  // A height spoiled by hand shows whether the operation settles the bale again, although no level
  // changes and no step is pushed.
  bale->z = 0;
  select({{0, 2}});
  EXPECT_EQ(steps_of(editor_hill_up), kNoStep);
  EXPECT_EQ(segment(0, 2).level, 10);
  EXPECT_EQ(bale->z, settled);  // the footprint's region was rebuilt
}

// The selection mixes a hill, a segment that is already a bridge and a flat one on the other road.
// Adding changes the first and last in a single step, and the hill of level 3 is flattened as it
// becomes a bridge.
TEST_F(EditorRoadOperations, BridgesAreFlatAndRemovingThemLeavesTheLevel) {
  BuilderTrack t = track();
  t.roads[0].points[2].level = 3;
  t.roads[0].points[5].bridge = 1;
  open(t);
  select({{0, 2}, {0, 5}, {1, 1}});
  EXPECT_EQ(steps_of(editor_add_bridge), kOneStep);
  EXPECT_EQ(segment(0, 2).bridge, 1);
  EXPECT_EQ(segment(0, 2).level, 0);
  EXPECT_EQ(segment(1, 1).bridge, 1);
  // The three are bridges by now, so a second add finds nothing to change and pushes no step.
  EXPECT_EQ(steps_of(editor_add_bridge), kNoStep);
  EXPECT_EQ(steps_of(editor_remove_bridge), kOneStep);
  EXPECT_EQ(segment(0, 2).bridge, 0);
  EXPECT_EQ(segment(0, 5).bridge, 0);
  EXPECT_EQ(segment(1, 1).bridge, 0);
}

// With the option off only the road type changes. With it on, asphalt brings gravel to both edges,
// on both roads.
TEST_F(EditorRoadOperations, RoadTypeTakesTheRoughEdgesOnlyWithAutoRough) {
  open();
  select({{0, 1}, {1, 0}});
  editor_state.auto_rough = false;
  EXPECT_EQ(steps_of([] { editor_set_road_type("asphalt"); }), kOneStep);
  EXPECT_STREQ(segment(0, 1).road_type, "asphalt");
  EXPECT_STREQ(segment(1, 0).road_type, "asphalt");
  EXPECT_STREQ(segment(0, 1).left_side, "");
  EXPECT_STREQ(segment(0, 2).road_type, "");
  editor_state.auto_rough = true;
  // The segments are asphalt already. Going through cobbles makes the next call a real change of
  // type instead of a repeat.
  editor_set_road_type("cobbles");
  editor_set_road_type("asphalt");
  EXPECT_STREQ(segment(0, 1).left_side, "gravel");
  EXPECT_STREQ(segment(0, 1).right_side, "gravel");
  EXPECT_STREQ(segment(1, 0).right_side, "gravel");
  editor_set_road_type("gravel");  // no rough companion: the edges stay
  EXPECT_STREQ(segment(0, 1).road_type, "gravel");
  EXPECT_STREQ(segment(0, 1).left_side, "gravel");
}

// The flag picks the side, true for left and false for right, and the border on the other side
// must survive the second call.
TEST_F(EditorRoadOperations, BordersGoToTheChosenSide) {
  open();
  select({{0, 3}});
  EXPECT_EQ(steps_of([] { editor_set_road_border("border_stones", true); }), kOneStep);
  EXPECT_STREQ(segment(0, 3).left_border, "border_stones");
  EXPECT_STREQ(segment(0, 3).right_border, "");
  editor_set_road_border("border_grass", false);
  EXPECT_STREQ(segment(0, 3).left_border, "border_stones");
  EXPECT_STREQ(segment(0, 3).right_border, "border_grass");
}

// A surface's name becomes a brush number, such as moss 3 and grass 1. In the surface mode
// edge_side chooses the edges: 0 both, 1 left, 2 right.
TEST_F(EditorRoadOperations, ASurfaceSetsTheBrushAndInTheSurfaceModeTheChosenEdges) {
  open();
  select({{0, 3}});
  editor_select_surface("moss");  // outside the surface mode only the brush changes
  EXPECT_EQ(editor_state.ground_brush, 3);
  EXPECT_STREQ(segment(0, 3).left_side, "");
  editor_state.mode = EDITOR_MODE_ROAD_SURFACE;
  editor_state.edge_side = 0;
  EXPECT_EQ(steps_of([] { editor_select_surface("mud"); }), kOneStep);
  EXPECT_STREQ(segment(0, 3).left_side, "mud");
  EXPECT_STREQ(segment(0, 3).right_side, "mud");
  editor_state.edge_side = 1;
  editor_select_surface("grass");
  EXPECT_EQ(editor_state.ground_brush, 1);
  EXPECT_STREQ(segment(0, 3).left_side, "grass");
  EXPECT_STREQ(segment(0, 3).right_side, "mud");
  editor_state.edge_side = 2;
  EXPECT_EQ(steps_of([] { editor_select_surface(""); }), kOneStep);
  EXPECT_EQ(editor_state.ground_brush, 0);
  EXPECT_STREQ(segment(0, 3).left_side, "grass");
  EXPECT_STREQ(segment(0, 3).right_side, "");
  editor_select_surface("no such surface");
  EXPECT_EQ(editor_state.ground_brush, 0);
}

TEST_F(EditorRoadOperations, WideningASideRoadLeavesTheGatesWhereTheyStand) {
  open();
  // Remade gates would be other objects, so the pointers taken here are compared after the
  // operation, along with the checkpoint's place and mesh.
  EditorSceneryObject* start = editor_state.start_gate;
  EditorSceneryObject* checkpoint = editor_state.checkpoints.items[0];
  const float checkpoint_x = checkpoint->position[0];
  select({{1, 1}});
  EXPECT_EQ(steps_of([] { editor_set_road_width(12); }), kOneStep);
  EXPECT_EQ(segment(1, 1).width, 12);
  EXPECT_EQ(editor_state.start_gate, start);
  EXPECT_EQ(editor_state.checkpoints.items[0], checkpoint);
  EXPECT_EQ(checkpoint->position[0], checkpoint_x);
  // The mesh name carries the road width, and the race road is still 8 wide here.
  EXPECT_STREQ(checkpoint->mesh->name, "start8.mlz");
}

TEST_F(EditorRoadOperations, WideningTheRaceRoadRemakesItsGatesAndKeepsTheCheckpoints) {
  open();
  // Both selections point at objects that the operation replaces. They must come back null, or
  // they would go on pointing at the old ones.
  editor_state.selected_object = editor_state.start_gate;
  editor_state.selected_checkpoint = editor_state.checkpoints.items[0];
  // The start at 1 and the checkpoint at 4 lie on these segments and get the mesh for width 12.
  // The finish at 7 lies on an unselected one and keeps the mesh for 8.
  select({{0, 1}, {0, 4}});
  EXPECT_EQ(steps_of([] { editor_set_road_width(12); }), kOneStep);
  EXPECT_EQ(editor_state.selected_object, nullptr);
  EXPECT_EQ(editor_state.selected_checkpoint, nullptr);
  EXPECT_STREQ(editor_state.start_gate->mesh->name, "start12.mlz");
  EXPECT_EQ(editor_state.start_gate->road_param, 1.0f);
  EXPECT_STREQ(editor_state.finish_gate->mesh->name, "start8.mlz");
  ASSERT_EQ(editor_state.checkpoints.size(), 1u);
  EXPECT_STREQ(editor_state.checkpoints.items[0]->mesh->name, "start12.mlz");
  const Road& race = *editor_state.roads[0];
  ASSERT_EQ(race.checkpoints.size, 1u);  // refilled from the gates by the commit
  EXPECT_EQ(race.checkpoints[0], 4.0f);
  // A document built from the live state must equal the newest snapshot, so the remade gates are
  // in the committed step and nothing changed after it.
  const Json saved = editor_build_track_document();
  EXPECT_EQ(editor_undo_newest_text(), editor_snapshot_text(saved));
}

// The refused widths lie on both sides of the range, with 0 and 17 right at its ends. A refusal
// leaves the old width and logs the number, while 16 itself is accepted.
TEST_F(EditorRoadOperations, AWidthOutsideOneToSixteenIsRefused) {
  open();
  select({{0, 3}});
  for (int width : {0, -4, 17, 200}) {
    LogCapture log;
    EXPECT_EQ(steps_of([width] { editor_set_road_width(width); }), kNoStep);
    EXPECT_TRUE(log.contains("road width " + std::to_string(width) + " refused")) << width;
    EXPECT_EQ(segment(0, 3).width, 8);
  }
  EXPECT_EQ(steps_of([] { editor_set_road_width(16); }), kOneStep);
  EXPECT_EQ(segment(0, 3).width, 16);
}

TEST_F(EditorRoadOperations, EveryOperationIsOneUndoStep) {
  open();
  editor_select_all_segments();
  std::vector<std::string> texts = {editor_undo_newest_text()};
  // The order matters, since an operation that changes nothing pushes no step. The bridge must be
  // added before it can be removed, and the second hill up gives the last hill down a level to
  // take away.
  const std::vector<std::function<void()>> operations = {
      [] { editor_hill_up(); },
      [] { editor_set_road_width(10); },
      [] { editor_add_bridge(); },
      [] {
        editor_state.auto_rough = true;  // the edges take a ground surface, so the undo loads it again
        editor_set_road_type("cobbles");
      },
      [] { editor_set_road_border("border_grass", true); },
      [] {
        editor_state.mode = EDITOR_MODE_ROAD_SURFACE;
        editor_select_surface("meadow");
      },
      [] { editor_remove_bridge(); },
      [] { editor_hill_up(); },
      [] { editor_hill_down(); },
  };
  for (const auto& operation : operations) {
    EXPECT_EQ(steps_of(operation), kOneStep);
    texts.push_back(editor_undo_newest_text());
  }
  while (texts.size() > 1) {
    // Drops the text of the state being undone, so back() is the state that the undo must restore.
    // The first text, taken before any operation, stays as the last target.
    texts.pop_back();
    editor_undo();
    EXPECT_EQ(editor_undo_newest_text(), texts.back());
    // Rebuilding the document from the live roads shows that the track itself went back, not just
    // the stack.
    EXPECT_EQ(editor_snapshot_text(editor_build_track_document()), texts.back());
  }
}

TEST_F(EditorRoadOperations, BridgesOfTwoRoadsWhoseEdgesCrossBlockSaving) {
  BuilderTrack t = track();
  t.roads[0].points[4].bridge = 1;
  open(t);
  EXPECT_FALSE(editor_has_intersecting_bridges());  // the side road is not a bridge there
  // The race road's segment 4 is a bridge already. This one crosses it at (220, 200), so making it
  // a bridge completes the pair.
  select({{1, 1}});
  editor_add_bridge();
  EXPECT_TRUE(editor_has_intersecting_bridges());
  // Outlines that do not overlap are not looked into further, whatever the edges say.
  RoadOutline& outline = segment(1, 1).road_outline;
  // Only the outline moves, centre and box together, while the road's edges stay crossed. The
  // answer turning false shows that the outlines are compared before the edges.
  outline.centre = outline.centre + Vec2{1000, 1000};
  outline.box = {outline.box.min_x + 1000, outline.box.min_y + 1000, outline.box.max_x + 1000,
                 outline.box.max_y + 1000};
  EXPECT_FALSE(editor_has_intersecting_bridges());
}

// The race road's bridges cover x 40 to 80 and 320 to 360, and the side road's starts at y = 220,
// beyond the crossing. Several bridges on two roads are fine while none of them meet.
TEST_F(EditorRoadOperations, BridgesApartDoNotBlockSaving) {
  BuilderTrack t = track();
  t.roads[0].points[0].bridge = 1;
  t.roads[0].points[7].bridge = 1;
  t.roads[1].points[2].bridge = 1;
  open(t);
  EXPECT_FALSE(editor_has_intersecting_bridges());
}

}  // namespace
