// Single and double taps by mode, object placement and the forest brush, driven through the camera
// with the visible segments filled as a drawn frame fills them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_placement.h"
#include "common/editor/road_point_edits.h"
#include "common/editor/tap_editing.h"
#include "common/editor/track_load.h"
#include "common/editor/undo_stack.h"
#include "common/ground/ground_grid.h"
#include "common/road/road.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_recording_delegate.h"
#include "tests/support/editor_touches.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/log_capture.h"

namespace {

// The straight race road along y = 200 (x 40 to 360, start at 1, finish at 7), segment 5 a bridge,
// and a side road of two points, with the camera over the middle.
class EditorTaps : public testing::Test {
 protected:
  // The commit gives the tests a baseline from which to count steps, and clearing the calls leaves
  // only what the taps themselves send.
  void open(BuilderTrack track = default_track()) {
    ASSERT_TRUE(editor_prepare(delegate_, build_track_document(track), 1.0f));
    editor_test_look_at({200, 200}, 200);
    editor_commit_change();  // the opened document as this build writes it
    delegate_->calls.clear();
  }
  // The side road stays at least 100 units from y = 200, so taps around the race road cannot reach
  // it. Race road point k stands at x = 40 + 40k, which turns a tap's x into a road parameter: 140
  // gives 2.5.
  static BuilderTrack default_track() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    track.roads[0].points[5].bridge = 1;
    BuilderRoad side;
    side.points = {{100, 300}, {300, 320}};
    track.roads.push_back(side);
    return track;
  }
  static Road* race() { return editor_state.roads[0]; }
  static void mode(int32_t m) { editor_state.mode = m; }

  EditorTestScene scene_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

// With a half width of 4, a distance of exactly 4 is on the road in the shape, properties, start
// and minimap modes, but not in the two straight modes, which want less. The surface mode reaches
// out to 8.6. The pairs of close values are there to catch a swapped < and <=.
TEST(EditorTapRules, EachModeMeasuresTheRoadSurfaceItsOwnWay) {
  struct Case {
    int32_t mode;
    float distance;
    bool on;
  };
  const Case cases[] = {
      {EDITOR_MODE_ROAD_SHAPE, 4.0f, true},       {EDITOR_MODE_ROAD_SHAPE, 4.01f, false},
      {EDITOR_MODE_ROAD_PROPERTIES, 4.0f, true},  {EDITOR_MODE_START, 4.0f, true},
      {EDITOR_MODE_CREATE_STRAIGHT, 4.0f, false}, {EDITOR_MODE_CREATE_STRAIGHT, 3.99f, true},
      {EDITOR_MODE_REMOVE_STRAIGHT, 4.0f, false}, {EDITOR_MODE_ROAD_SURFACE, 8.6f, true},
      {EDITOR_MODE_ROAD_SURFACE, 8.61f, false},   {EDITOR_MODE_MINIMAP_SEGMENTS, 4.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.distance);
    EXPECT_EQ(editor_tap_on_road({c.distance, 4.0f}, c.mode), c.on);
  }
}

TEST_F(EditorTaps, ATapOnTheRoadInsertsAPointOnTheCentrelineButNotOnAControlPoint) {
  open();
  mode(EDITOR_MODE_ROAD_SHAPE);
  editor_test_look_at({150, 200}, 60);
  const uint32_t count = editor_undo_count();
  editor_test_tap({160, 201});  // on control point 2
  EXPECT_EQ(race()->points.size, 9u);
  editor_test_tap({140, 204.2f});  // beyond half the width
  EXPECT_EQ(race()->points.size, 9u);
  EXPECT_EQ(editor_undo_count(), count);
  // 3.5 off the centreline is inside the half width of 4. The new point does not take the tap's y
  // but lands on the line at y = 200, with index 3 between the neighbours at x 120 and 160.
  editor_test_tap({140, 203.5f});
  ASSERT_EQ(race()->points.size, 10u);
  EXPECT_NEAR(race()->points[3].position.x, 140, 0.5f);
  EXPECT_NEAR(race()->points[3].position.y, 200, 1e-3f);
  EXPECT_EQ(editor_undo_count(), count + 1);
}

// An insert renumbers the road behind it, so attached objects need new parameters to stay where
// they are. With segment 2 split at a quarter, the rock at 2.125 becomes about 2.5, the one at
// 2.75 about 3.67, and the finish goes from 7 to 8.
TEST_F(EditorTaps, AnInsertKeepsAttachedScenery_AndGatesInTheirPlaces) {
  open();
  EditorSceneryObject* before_split = editor_test_place("rock", 125, 214);
  EditorSceneryObject* after_split = editor_test_place("rock", 150, 214);
  ASSERT_GE(before_split->road_param, 2.0f);
  ASSERT_GE(after_split->road_param, 2.5f);
  // Taken by value before the tap, because the insert may write to the objects themselves.
  const Vec2 places[] = {position_of(before_split), position_of(after_split),
                         position_of(editor_state.finish_gate)};
  mode(EDITOR_MODE_ROAD_SHAPE);
  editor_test_look_at({130, 200}, 60);
  editor_test_tap({130, 200});  // a quarter into segment 2
  ASSERT_EQ(race()->points.size, 10u);
  EXPECT_GT(before_split->road_param, 2.0f);
  EXPECT_LT(before_split->road_param, 3.0f);
  EXPECT_GT(after_split->road_param, 3.0f);
  EXPECT_LT(after_split->road_param, 4.0f);
  EXPECT_NEAR(editor_state.finish_gate->road_param, 8.0f, 1e-3f);
  const Vec2 now[] = {position_of(before_split), position_of(after_split),
                      position_of(editor_state.finish_gate)};
  // The parameters have changed, but the places on the ground must not have.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(now[k].x, places[k].x, 0.5f) << k;
    EXPECT_NEAR(now[k].y, places[k].y, 0.5f) << k;
  }
}

// Tries both ends of a segment. On segments 40 long, the new point would stand about 0.0004 and
// 0.002 units from its neighbour and leave a segment of almost no length.
TEST_F(EditorTaps, AnInsertRightAtAControlPointIsRefused) {
  open();
  LogCapture log;
  EXPECT_FALSE(editor_insert_road_point(race(), 3.00001f));
  EXPECT_FALSE(editor_insert_road_point(race(), 3.99995f));
  EXPECT_EQ(race()->points.size, 9u);
  EXPECT_TRUE(log.contains("too near a control point"));
}

TEST_F(EditorTaps, DoubleTapsDeletePointsButNeverShrinkTheRaceRoadBelowTwo) {
  BuilderTrack track = default_track();
  track.roads[0].points.resize(2);
  track.roads[0].points[1].x = 360;
  // The race road has a single segment now, with parameters from 0 to 1, so the gates must move
  // onto it from 1 and 7.
  track.roads[0].start = 0.2f;
  track.roads[0].finish = 0.8f;
  BuilderRoad lone;
  lone.points = {{300, 260}};
  track.roads.push_back(lone);
  open(track);
  mode(EDITOR_MODE_ROAD_SHAPE);
  editor_test_double_tap({360, 200});
  EXPECT_EQ(race()->points.size, 2u);
  Road* side = editor_state.roads[1];
  editor_test_look_at(side->points[0].position, 60);
  // The side road has two points, and deleting one takes the whole road out of the list. The side
  // pointer must not be used after this tap, so roads[1] is read again below.
  editor_test_double_tap(side->points[0].position);
  ASSERT_EQ(editor_state.roads.size, 2u);  // the lone point took the deleted road's place
  EXPECT_EQ(editor_state.roads[1]->points.size, 1u);
  editor_test_double_tap({300, 260});  // a side road of one point goes whole, leaving no empty road
  EXPECT_EQ(editor_state.roads.size, 1u);
  LogCapture log;
  // No control point is near this spot any more, so the double tap finds nothing to delete and
  // only logs.
  editor_test_double_tap({200, 280});
  EXPECT_TRUE(log.contains("zadny bod nenalezen"));
}

// The road ends at x = 360, so the rock at 366 is attached to its very end, parameter 8. Without
// the last point the road ends at x = 320, parameter 7: that rock goes, while the one at x = 300,
// parameter 6.5, stays.
TEST_F(EditorTaps, DeletingTheRaceRoadsLastPointDeletesObjectsBeyondItsNewEnd) {
  open();
  EditorSceneryObject* beyond = editor_test_place("rock", 366, 214);
  editor_test_place("rock", 300, 214);
  ASSERT_NEAR(beyond->road_param, 8.0f, 1e-3f);
  mode(EDITOR_MODE_ROAD_SHAPE);
  editor_test_look_at({340, 200}, 60);
  editor_test_double_tap({360, 200});
  EXPECT_EQ(race()->points.size, 8u);
  ASSERT_EQ(editor_state.objects.size(), 1u);
  EXPECT_NEAR((*editor_state.objects.begin())->position[0], 300, 1e-3f);
}

// The tap's x gives the segment: 100 is parameter 1.5 and 260 is 5.5. At 4.3 off the centreline a
// plain segment of half width 4 is missed, but the bridge, counted 9 wide, is hit up to 4.5.
TEST_F(EditorTaps, SegmentSelectionReachesTheBridgeAndTheVerge) {
  open();
  struct Case {
    int32_t mode;
    Vec2 tap;
    int segment;  // -1: nothing selected
  };
  const Case cases[] = {
      {EDITOR_MODE_ROAD_PROPERTIES, {100, 203.8f}, 1},   {EDITOR_MODE_ROAD_PROPERTIES, {100, 204.3f}, -1},
      {EDITOR_MODE_ROAD_PROPERTIES, {260, 204.3f}, 5},  // the bridge of width 8 counts 9
      {EDITOR_MODE_BRIDGES_AND_HILLS, {260, 195.7f}, 5}, {EDITOR_MODE_ROAD_SURFACE, {100, 208.4f}, 1},
      {EDITOR_MODE_ROAD_SURFACE, {100, 208.8f}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.tap.x << ", " << c.tap.y);
    // The cases share one track, so a selection left by the case before would spoil the check of
    // the other segments.
    for (RoadSegment& segment : race()->segments) segment.selected = 0;
    delegate_->calls.clear();
    mode(c.mode);
    editor_test_tap(c.tap);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(race()->segments[s].selected, s == c.segment ? 1 : 0) << s;
    // The count becomes true for one call or more, so this tells whether the delegate heard of it,
    // not how often. A missed tap must send nothing.
    const bool sent =
        std::count(delegate_->calls.begin(), delegate_->calls.end(), "didChangeSegmentSelection");
    EXPECT_EQ(sent, c.segment >= 0);
  }
}

// The straight flag sits on the point that begins the tapped segment, so x = 140 sets point 2 and
// x = 180 sets point 3. The minimap flag belongs to the segment itself and flips with each tap.
TEST_F(EditorTaps, StraightsAreMadeAndRemovedAndMinimapFlagsToggle) {
  open();
  mode(EDITOR_MODE_CREATE_STRAIGHT);
  editor_test_tap({140, 202});
  EXPECT_EQ(race()->points[2].straight, 1);
  editor_test_tap({180, 202});
  EXPECT_EQ(race()->points[3].straight, 1);
  // Making segment 3 straight took the flag from its neighbour.
  EXPECT_EQ(race()->points[2].straight, 0);
  mode(EDITOR_MODE_REMOVE_STRAIGHT);
  editor_test_tap({180, 202});
  EXPECT_EQ(race()->points[3].straight, 0);
  mode(EDITOR_MODE_MINIMAP_SEGMENTS);
  editor_test_tap({100, 202});
  EXPECT_EQ(race()->segments[1].minimap, 1);
  editor_test_tap({100, 202});
  EXPECT_EQ(race()->segments[1].minimap, 0);
}

// A gate goes to the parameter under the tap: x = 200 is 4 and x = 340 is 7.5. The start gate has
// moved by the time the checkpoint tap aims at it, so its position is read at that moment.
TEST_F(EditorTaps, TapsMoveTheGatesAndAddCheckpoints) {
  open();
  mode(EDITOR_MODE_START);
  editor_test_tap({200, 201});
  EXPECT_NEAR(editor_state.start_gate->road_param, 4.0f, 1e-2f);
  mode(EDITOR_MODE_FINISH);
  editor_test_tap({340, 201});
  EXPECT_NEAR(editor_state.finish_gate->road_param, 7.5f, 1e-2f);
  mode(EDITOR_MODE_CHECKPOINTS);
  editor_test_tap(position_of(editor_state.start_gate));  // on the start gate: discarded
  EXPECT_EQ(editor_state.checkpoints.size(), 0u);
  // If the haybale could not be placed, the later check that it went would pass without meaning.
  ASSERT_NE(editor_test_place("haybale", 280, 201), nullptr);
  editor_test_tap({280, 200});
  EXPECT_EQ(editor_state.checkpoints.size(), 1u);
  EXPECT_EQ(editor_state.objects.size(), 0u);  // the haybale it stands on went
  EXPECT_EQ(editor_state.selected_checkpoint, *editor_state.checkpoints.begin());
  editor_test_double_tap({280, 200});
  EXPECT_EQ(editor_state.checkpoints.size(), 0u);
  // The deleted checkpoint was the selected one, and the pointer must not outlive it.
  EXPECT_EQ(editor_state.selected_checkpoint, nullptr);
}

TEST_F(EditorTaps, ObjectsArePlacedSelectedAndErased) {
  open();
  mode(EDITOR_MODE_OBJECTS);
  std::strcpy(editor_state.object_kind, "rock");
  {
    // Fixes the number that the first heading is made from. The inner scope ends it right after
    // this tap.
    ScopedEditorRandom random({0x12345u});
    editor_test_tap({200, 120});
  }
  ASSERT_EQ(editor_state.objects.size(), 1u);
  EditorSceneryObject* rock = *editor_state.objects.begin();
  EXPECT_EQ(editor_state.selected_object, rock);
  EXPECT_FLOAT_EQ(rock->heading, editor_first_heading(0x12345u));
  // Only the low part 0x2345 counts: 9029 of 32767 parts of a full turn, about 1.73 radians.
  EXPECT_FLOAT_EQ(editor_first_heading(0x12345u), static_cast<float>(0x2345) * 6.2831853f / 32767);
  // Cleared by hand, so that the next tap has to find the rock itself. The object count staying at
  // 1 shows that it did not place a second one.
  editor_state.selected_object = nullptr;
  editor_test_tap({200, 120});  // on the rock: selects it
  EXPECT_EQ(editor_state.selected_object, rock);
  EXPECT_EQ(editor_state.objects.size(), 1u);
  editor_state.object_eraser = true;
  editor_test_tap({200, 120});
  EXPECT_EQ(editor_state.objects.size(), 0u);
  EXPECT_EQ(editor_state.selected_object, nullptr);
  editor_state.object_eraser = false;
  editor_test_tap({200, 120});
  ASSERT_EQ(editor_state.objects.size(), 1u);
  editor_test_double_tap({200, 120});
  EXPECT_EQ(editor_state.objects.size(), 0u);
}

TEST_F(EditorTaps, APlacedObjectTurnsTenDegreesAtATimeUntilItFits) {
  open();
  std::strcpy(editor_state.object_kind, "fence");
  // A fence at heading 0 lies along x; 2 units from the area's left edge only a steep heading fits.
  ScopedEditorRandom random({0});
  EditorSceneryObject* fence = editor_place_object({2, 100});
  ASSERT_NE(fence, nullptr);
  const float turns = fence->heading / kEditorPlacementTurn;
  EXPECT_NEAR(turns, std::round(turns), 1e-3f);
  EXPECT_GT(std::round(turns), 0);
  EXPECT_LT(std::round(turns), kEditorPlacementTries);
  // One turn less did not fit.
  fence->heading -= kEditorPlacementTurn;
  // The footprint has to follow the changed heading before its box is read.
  model_set_object_placement(fence);
  EXPECT_LT(fence->footprint.box.min_x, 0);
}

TEST_F(EditorTaps, AKindThatFitsAtNoHeadingPlacesNothing) {
  open();
  std::strcpy(editor_state.object_kind, "barn");
  ScopedEditorRandom random({777});
  EXPECT_EQ(editor_place_object({1, 1}), nullptr);  // in the corner it leaves the area at any heading
  EXPECT_EQ(editor_state.objects.size(), 0u);
  // With no kind chosen nothing is placed, even on open ground where a rock would go.
  editor_state.object_kind[0] = 0;
  EXPECT_EQ(editor_place_object({200, 120}), nullptr);
}

TEST_F(EditorTaps, TheForestBrushPaintsItsMaskAndItsTreesGiveWay) {
  // Declared ahead of open(), so it is in force while the track loads.
  ScopedDenseForest forest;
  open();
  mode(EDITOR_MODE_FOREST);
  editor_state.forest_kind = 1;
  // The cells newly painted by the five brush sizes, from 0 to 1 in steps of 0.25.
  const uint32_t painted[] = {9, 21, 37, 57, 89};
  for (int b = 0; b < 5; ++b) {
    SCOPED_TRACE(b);
    const uint32_t before = static_cast<uint32_t>(
        std::count(vegetation_grid.cells.begin(), vegetation_grid.cells.end(), uint8_t{1}));
    editor_state.forest_brush = 0.25f * static_cast<float>(b);
    // The taps stand 60 apart so that the masks fall on fresh cells. Overlapping masks would
    // repaint cells that already hold 1, and the difference would come out too small.
    editor_test_tap({60.0f + 60.0f * static_cast<float>(b) + 2, 102});
    const uint32_t after = static_cast<uint32_t>(
        std::count(vegetation_grid.cells.begin(), vegetation_grid.cells.end(), uint8_t{1}));
    EXPECT_EQ(after - before, painted[b]);
  }
  // Across the road, around a rock and on the start gate: no tree stands on any of them.
  EditorSceneryObject* rock = editor_test_place("rock", 200, 240);
  editor_state.forest_brush = 1;
  for (const Vec2 p : {Vec2{200, 200}, Vec2{200, 240}, position_of(editor_state.start_gate)})
    editor_test_tap(p);
  for (const EditorSceneryObject* tree : vegetation_grid.cell_trees) {
    if (!tree) continue;
    EXPECT_FALSE(geom_test_obb_overlap(tree->footprint, rock->footprint));
    EXPECT_FALSE(geom_test_obb_overlap(tree->footprint, editor_state.start_gate->footprint));
    // The race road runs along y = 200 with a half width of 4, so this keeps tree centres off its
    // surface.
    EXPECT_GE(std::fabs(tree->position[1] - 200), 4.0f);
  }
}

TEST_F(EditorTaps, GroundIsPaintedWithTheBrush) {
  open();
  mode(EDITOR_MODE_GROUND_PAINTING);
  editor_state.ground_brush = 2;
  const uint32_t count = editor_undo_count();
  editor_test_tap({300, 100});
  // One tap paints a single cell. The count runs over the whole grid, so it relies on the opened
  // track holding no cell of this value.
  EXPECT_EQ(std::count(ground_grid.cells.begin(), ground_grid.cells.end(), uint8_t{2}), 1);
  EXPECT_EQ(editor_undo_count(), count + 1);
}

// A tap inside the shown map moves the camera and nothing else, a double tap there commits what is
// waiting, and a tap outside hides the map without a commit. These taps are given in screen units,
// straight to the editor, unlike the ground positions of the other tests.
TEST_F(EditorTaps, TheShownMinimapTakesTaps) {
  open();
  editor_test_show_minimap(20, 10, 180, 170);
  const float* r = editor_state.minimap_rect;
  const Vec2 centre = {(r[0] + r[2]) / 2, (r[1] + r[3]) / 2};
  editor_state.sun_angle = 10;  // a change waiting for a commit
  const uint32_t count = editor_undo_count();
  editor_single_tap(centre);
  EXPECT_NEAR(editor_state.camera_target.x, 200, 1e-3f);
  EXPECT_NEAR(editor_state.camera_target.y, 200, 1e-3f);
  EXPECT_EQ(editor_undo_count(), count);
  editor_single_tap({r[0], r[1]});  // the corner belongs to it: the area's far corner
  EXPECT_NEAR(editor_state.camera_target.y, 400, 1e-3f);
  EXPECT_TRUE(editor_state.minimap_shown);
  EXPECT_TRUE(delegate_->calls.empty());
  // The double tap pushes the waiting sun angle, the one step counted here.
  editor_double_tap(centre);
  EXPECT_EQ(editor_undo_count(), count + 1);
  // A second waiting change, which the tap that hides the map must leave uncommitted.
  editor_state.sun_angle = 20;
  editor_single_tap({r[2] + 5, r[3] + 5});
  EXPECT_FALSE(editor_state.minimap_shown);
  EXPECT_EQ(editor_undo_count(), count + 1);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"editorDidChangeTrack", "minimapDidHide"}));
}

TEST_F(EditorTaps, NothingHappensWhileTheEditorHoldsNoTrack) {
  open();
  Json refused = build_track_document(default_track());
  // A document without its road is refused, and that leaves the editor with no track at all.
  refused.erase("road");
  ASSERT_FALSE(editor_load_track(refused));
  const uint32_t count = editor_undo_count();
  // Relies on the modes being consecutive numbers between these two. The undo count is read after
  // the failed load, so only the taps could change it.
  for (int32_t m = EDITOR_MODE_ROAD_SHAPE; m <= EDITOR_MODE_SUN; ++m) {
    mode(m);
    editor_single_tap({100, 100});
    editor_double_tap({100, 100});
  }
  EXPECT_EQ(editor_undo_count(), count);
}

}  // namespace
