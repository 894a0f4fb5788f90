// One-finger pans by mode: control-point drags, object moves and turns with railroad snapping, gate
// and checkpoint drags, drawn roads and the minimap, each pan one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/hit_tests.h"
#include "common/editor/object_drag.h"
#include "common/editor/pan_editing.h"
#include "common/editor/track_load.h"
#include "common/editor/undo_stack.h"
#include "common/road/road.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_recording_delegate.h"
#include "tests/support/editor_touches.h"
#include "tests/support/editor_track_builder.h"

namespace {

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The straight race road along y = 200 (x 40 to 360, start at 1, finish at 7, a checkpoint at 3)
// and a side road from (100, 300) to (300, 300).
class EditorPans : public testing::Test {
 protected:
  void SetUp() override {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    track.roads[0].checkpoints = {3};
    BuilderRoad side;
    side.points = {{100, 300}, {300, 300}};
    track.roads.push_back(side);
    ASSERT_TRUE(editor_prepare(delegate_, build_track_document(track), 1.0f));
    editor_test_look_at({200, 200}, 200);
    editor_commit_change();  // the opened document as this build writes it
    // Cleared last, so that a test sees only the calls its own pans cause, not those of opening
    // and committing.
    delegate_->calls.clear();
  }
  // The race road is the first one SetUp adds. Its points lie 40 apart, so road parameter t is at
  // x = 40 + 40 t: the start gate (1) at 80, the checkpoint (3) at 160, the finish (7) at 320.
  static Road* race() { return editor_state.roads[0]; }
  // Writes the field and nothing else, so a selection made before survives the change of mode.
  static void mode(int32_t m) { editor_state.mode = m; }
  // A ground point on the selected object's rotation handle.
  static Vec2 rotation_handle(const EditorSceneryObject* object) {
    // Walks out from the object's position along its heading in steps of 0.25 until the hit test
    // answers, then goes 0.5 further so that the touch lands inside the handle rather than on its
    // rim. If nothing answers within 200, the test is marked failed but runs on with the object's
    // own position.
    const Vec2 along = {std::cos(object->heading), std::sin(object->heading)};
    for (float d = 0; d < 200; d += 0.25f) {
      const Vec2 p = position_of(object) + along * d;
      if (editor_hit_rotation_handle(object, p)) return p + along * 0.5f;
    }
    ADD_FAILURE() << "no rotation handle found";
    return position_of(object);
  }

  EditorTestScene scene_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

// Point 8, the road's last, starts at (360, 200). The finger ends at x = 430, beyond the area's
// edge at 400, so x is held at 400 while y still follows to 220. Lifting the finger drops the
// selection, and the three moves together add a single undo step.
TEST_F(EditorPans, AControlPointDraggedTowardTheEdgeStopsThereAndThePanIsOneUndoStep) {
  mode(EDITOR_MODE_ROAD_SHAPE);
  editor_test_look_at({370, 200}, 60);
  const uint32_t count = editor_undo_count();
  editor_test_pan({{360, 200}, {380, 210}, {420, 215}, {430, 220}});
  EXPECT_NEAR(race()->points[8].position.x, 400, 1e-2f);
  EXPECT_NEAR(race()->points[8].position.y, 220, 1e-2f);
  EXPECT_EQ(editor_state.selected_road, nullptr);
  EXPECT_EQ(editor_state.selected_point, -1);
  EXPECT_EQ(editor_undo_count(), count + 1);
}

TEST_F(EditorPans, SceneryTheRaceRoadPushesAsideComesBackOrGoesWhenTheFingerLifts) {
  mode(EDITOR_MODE_ROAD_SHAPE);
  editor_test_look_at({80, 230}, 100);
  EditorSceneryObject* haybale = editor_test_place("haybale", 80, 262);
  // Unattached is a precondition: a haybale belonging to the race road would move along with it
  // instead of being run over.
  ASSERT_EQ(haybale->road_param, -1.0f);
  // The start gate, at point 1, follows the point onto the haybale and back.
  editor_test_pan_moves({{80, 200}, {80, 230}, {80, 261}});
  // While the finger is down the haybale is only set aside: it leaves the objects but waits in the
  // pending set, from which moving the point back restores it.
  EXPECT_EQ(editor_state.objects.size(), 0u);
  EXPECT_EQ(editor_state.pending_delete_objects.size(), 1u);
  editor_pan_changed(editor_test_view_point({80, 261}), editor_test_view_point({80, 200}));
  EXPECT_EQ(editor_state.objects.size(), 1u);
  editor_pan_ended();
  EXPECT_EQ(editor_state.objects.size(), 1u);

  // The same drag, now lifted on the haybale. Ending the pan empties the pending set too, so the
  // deletion is final and the haybale pointer must not be used from here on.
  editor_test_pan({{80, 200}, {80, 230}, {80, 261}});
  EXPECT_EQ(editor_state.objects.size(), 0u);
  EXPECT_EQ(editor_state.pending_delete_objects.size(), 0u);
}

TEST_F(EditorPans, AnObjectDraggedOntoTheStartGateJumpsBackAndOneDroppedOutsideGoes) {
  mode(EDITOR_MODE_OBJECTS);
  EditorSceneryObject* rock = editor_test_place("rock", 150, 250);
  // The gate stands at (80, 200). A drop there is refused by putting the rock back where the pan
  // began, and it stays selected.
  editor_test_pan({{150, 250}, position_of(editor_state.start_gate)});
  EXPECT_EQ(editor_state.selected_object, rock);
  EXPECT_NEAR(rock->position[0], 150, 1e-2f);
  EXPECT_NEAR(rock->position[1], 250, 1e-2f);
  editor_test_pan({{150, 250}, {170, 260}});
  EXPECT_NEAR(rock->position[0], 170, 1e-2f);
  EXPECT_NEAR(rock->position[1], 260, 1e-2f);
  const uint32_t count = editor_undo_count();
  // The last point has x = -30, outside the area, so the rock is deleted and the selection cleared
  // with it. The deletion belongs to the pan's one undo step. The rock pointer is not read
  // afterwards.
  editor_test_pan({{170, 260}, {60, 150}, {-30, 150}});
  EXPECT_EQ(editor_state.objects.size(), 0u);
  EXPECT_EQ(editor_state.selected_object, nullptr);
  EXPECT_EQ(editor_undo_count(), count + 1);
}

TEST_F(EditorPans, AnObjectDraggedAwayLetsGoOfTheRaceRoadAndOneDraggedNearTakesHold) {
  mode(EDITOR_MODE_OBJECTS);
  EditorSceneryObject* rock = editor_test_place("rock", 150, 215);
  ASSERT_GE(rock->road_param, 0.0f);
  // One long step: the attachment is judged where the rock lands, not where it was.
  editor_test_pan({{150, 215}, {150, 290}});
  ASSERT_NEAR(rock->position[1], 290, 1e-2f);
  EXPECT_EQ(rock->road_param, -1.0f);
  // The rock lands 20 from the road on the side of smaller y, where the side offset is negative.
  // Its foot on the road is at x = 230, which is parameter 4.75.
  editor_test_pan({{150, 290}, {230, 180}});
  ASSERT_GE(rock->road_param, 0.0f);
  EXPECT_NEAR(race()->eval(rock->road_param).x, 230, 1e-2f);
  EXPECT_NEAR(editor_side_offset(rock), -20, 1e-2f);
}

TEST_F(EditorPans, OrdinaryKindsTurnFreelyRailroadPiecesByQuarterTurns) {
  mode(EDITOR_MODE_OBJECTS);
  EditorSceneryObject* rock = editor_test_place("rock", 150, 250);
  editor_state.selected_object = rock;
  const Vec2 handle = rotation_handle(rock);
  const float r = distance(handle, position_of(rock));
  // The finger keeps its distance r from the rock's centre and circles through 0.5 radians to a
  // point straight along y, a quarter turn from where the handle was.
  editor_test_pan({handle, {150 + r * std::cos(0.5f), 250 + r * std::sin(0.5f)}, {150, 250 + r}});
  EXPECT_NEAR(rock->heading, std::numbers::pi_v<float> / 2, 1e-3f);

  EditorSceneryObject* piece = editor_test_place_railroad(250, 320);
  editor_state.selected_object = piece;
  const Vec2 grip = rotation_handle(piece);
  const float g = distance(grip, position_of(piece));
  // A finger position at the grip's own distance from the piece, so that between touches only the
  // angle changes.
  auto at = [&](float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180;
    return Vec2{250 + g * std::cos(a), 320 + g * std::sin(a)};
  };
  // A pull to 25 degrees leaves the piece at 0, while 35 degrees below already gives the whole
  // quarter turn: the switch comes before the halfway angle of 45.
  editor_test_pan({grip, at(10), at(25)});
  EXPECT_EQ(piece->heading, 0.0f);
  editor_test_pan({grip, at(10), at(35)});
  EXPECT_NEAR(piece->heading, std::numbers::pi_v<float> / 2, 1e-6f);
  EXPECT_EQ(piece->face_to_road, 0);
}

TEST_F(EditorPans, RailroadPiecesJoinEndToEndOrMeetACrossingPiecesLowEnd) {
  mode(EDITOR_MODE_OBJECTS);
  // Far out, so the reach spans the stand-in pieces, which are shorter than real ones.
  editor_test_look_at({200, 300}, 400);
  editor_test_place_railroad(200, 330);  // along y: ends (200, 290) and (200, 370)
  EditorSceneryObject* parallel = editor_test_place_railroad(320, 360);
  // Dropped at (204, 262), the piece would have its high end at (204, 302), about 12.6 from the
  // low end at (200, 290). Joining moves the centre to (200, 250), which puts that end exactly on
  // (200, 290).
  editor_test_pan({{320, 360}, {300, 300}, {204, 262}});  // its high end near the other's low end
  EXPECT_NEAR(parallel->position[0], 200, 1e-3f);
  EXPECT_NEAR(parallel->position[1], 250, 1e-3f);

  EditorSceneryObject* crossing = editor_test_place_railroad(100, 360, std::numbers::pi_v<float> / 2);
  crossing->face_to_road = 0;  // the stand-in fence would turn along the road
  // A crossing piece is placed by its centre, not by an end: dropped about 7 away from (200, 290),
  // it is centred there.
  editor_test_pan({{100, 360}, {150, 320}, {195, 295}});
  EXPECT_NEAR(crossing->position[0], 200, 1e-3f);
  EXPECT_NEAR(crossing->position[1], 290, 1e-3f);

  // Turned to lie along x, the piece reaches 40 either side of its centre, and low is the end with
  // the smaller x.
  const RailroadLine line = editor_railroad_line(crossing, position_of(crossing));
  EXPECT_NEAR(line.low.x, 160, 1e-3f);
  EXPECT_NEAR(line.high.x, 240, 1e-3f);
}

TEST_F(EditorPans, SnapOnKindsSitAcrossANearbyPiece) {
  mode(EDITOR_MODE_OBJECTS);
  editor_test_look_at({200, 330}, 200);
  editor_test_place_railroad(200, 330);
  EditorSceneryObject* pole = editor_test_place("electric_pole", 300, 250);
  // The piece runs along y at x = 200. The pole, let go 12 beside it, is pulled onto that line in
  // x, keeps the finger's y of 320 and turns a quarter.
  editor_test_pan({{300, 250}, {260, 300}, {212, 320}});
  EXPECT_NEAR(pole->position[0], 200, 1e-3f);
  EXPECT_NEAR(pole->position[1], 320, 0.1f);
  EXPECT_NEAR(pole->heading, std::numbers::pi_v<float> / 2, 1e-5f);
  // The pole now stands on the piece's own line, so this touch falls on both of them, and it must
  // be the pole that moves.
  editor_test_pan({{200, 320}, {300, 250}});  // out of reach it goes where the finger goes
  EXPECT_NEAR(pole->position[0], 300, 1e-2f);
}

TEST_F(EditorPans, GatesFollowTheFingerButStartAndFinishNeverMeet) {
  mode(EDITOR_MODE_START);
  // x = 160 is parameter 3. The checkpoint stands there as well, which does not hold the gate
  // back.
  editor_test_pan({{80, 200}, {120, 202}, {160, 201}});
  EXPECT_NEAR(editor_state.start_gate->road_param, 3.0f, 1e-2f);
  // One step straight onto the finish gate at 320: the start stays at 3.
  editor_test_pan({{160, 200}, {320, 200}});
  EXPECT_NEAR(editor_state.start_gate->road_param, 3.0f, 1e-2f);
  mode(EDITOR_MODE_FINISH);
  editor_test_pan({{320, 200}, {280, 200}});
  EXPECT_NEAR(editor_state.finish_gate->road_param, 6.0f, 1e-2f);
}

TEST_F(EditorPans, ACheckpointLiftedOnScenery_DeletesIt) {
  ASSERT_EQ(editor_state.checkpoints.size(), 1u);
  EditorSceneryObject* checkpoint = *editor_state.checkpoints.begin();
  ASSERT_NE(editor_test_place("haybale", 240, 201), nullptr);
  mode(EDITOR_MODE_CHECKPOINTS);
  // The checkpoint goes from x = 160 to 240, parameter 5, and comes down on the haybale. Unlike an
  // object dropped on a gate, it keeps its new place and the scenery gives way.
  editor_test_pan_moves({position_of(checkpoint), {200, 200}, {240, 200}});
  EXPECT_EQ(editor_state.objects.size(), 1u);  // nothing is checked while it moves
  editor_pan_ended();
  EXPECT_EQ(editor_state.objects.size(), 0u);
  EXPECT_NEAR(checkpoint->road_param, 5.0f, 1e-2f);
  EXPECT_EQ(editor_state.selected_checkpoint, nullptr);
}

TEST_F(EditorPans, APanOnTheShownMinimapMovesTheCameraOnly) {
  editor_test_show_minimap(20, 10, 180, 170);
  mode(EDITOR_MODE_OBJECTS);
  // With a kind chosen in this mode, a rock among the objects would show that the touch had gone
  // through to the ground.
  std::strcpy(editor_state.object_kind, "rock");
  editor_state.sun_angle = 10;  // a change waiting for a commit
  const uint32_t count = editor_undo_count();
  editor_pan_began({100, 90});
  // The finger moves up the view, towards smaller y, and the camera goes to larger y on the
  // ground: from (200, 200) to (250, 250).
  editor_pan_changed({100, 90}, {120, 70});  // 20 points of 160 are 50 units of the area
  editor_pan_ended();
  EXPECT_NEAR(editor_state.camera_target.x, 250, 1e-3f);
  EXPECT_NEAR(editor_state.camera_target.y, 250, 1e-3f);
  EXPECT_EQ(editor_state.objects.size(), 0u);
  EXPECT_EQ(editor_undo_count(), count);
  EXPECT_TRUE(delegate_->calls.empty());
  editor_pan_began({200, 90});  // outside: hides it
  EXPECT_FALSE(editor_state.minimap_shown);
  EXPECT_EQ(delegate_->calls, std::vector<std::string>{"minimapDidHide"});
}

TEST_F(EditorPans, AStrokeFromARoadsEndExtendsIt) {
  mode(EDITOR_MODE_DRAW_ROAD);
  Road* side = editor_state.roads[1];
  // The stroke strays at most 0.5 from a straight line, so its middle points are dropped and the
  // road gains just one point, at x = 380. The new segment has the width of the one before it.
  editor_test_pan({{300, 300}, {320, 300}, {340, 300.5f}, {360, 300}, {380, 300}});
  ASSERT_EQ(side->points.size, 3u);
  EXPECT_NEAR(side->points[2].position.x, 380, 1e-2f);
  EXPECT_EQ(side->segments[1].width, side->segments[0].width);
  EXPECT_EQ(editor_state.roads.size, 2u);
}

TEST_F(EditorPans, AStrokeElsewhereMakesASideRoadNamedAfterTheNearestRoad) {
  mode(EDITOR_MODE_DRAW_ROAD);
  Road* side = editor_state.roads[1];
  // Names set by hand, so that the checks below can tell copied ones. The stroke at y = 340 is 40
  // from this road and 140 from the race road.
  for (RoadSegment& segment : side->segments) {
    road_copy_name(segment.road_type, "asphalt");
    road_copy_name(segment.left_border, "border_stones");
  }
  editor_state.auto_forest = true;
  const auto forest = [] {
    return std::count(vegetation_grid.cells.begin(), vegetation_grid.cells.end(), uint8_t{1});
  };
  const auto before = forest();
  editor_test_pan({{150, 340}, {170, 340.5f}, {190, 339.5f}, {210, 340}, {230, 340.2f}, {250, 340}});
  // Switched off before the first ASSERT, which would leave the test on failure with the option
  // still on for later tests.
  editor_state.auto_forest = false;
  ASSERT_EQ(editor_state.roads.size, 3u);
  const Road* drawn = editor_state.roads[2];
  EXPECT_EQ(drawn->secondary, 1);
  ASSERT_EQ(drawn->points.size, 2u);
  EXPECT_STREQ(drawn->segments[0].road_type, "asphalt");
  EXPECT_STREQ(drawn->segments[0].left_border, "border_stones");
  EXPECT_GT(forest(), before);

  editor_test_pan({{150, 370}, {150, 370}, {150, 370}});  // keeps one point: no road
  EXPECT_EQ(editor_state.roads.size, 3u);
  // Only the first two points count, so the new road ends at (180, 390).
  editor_test_pan({{150, 370}, {180, 390}, {-20, 390}});  // the part outside the area is ignored
  ASSERT_EQ(editor_state.roads.size, 4u);
  EXPECT_NEAR(editor_state.roads[3]->points[1].position.x, 180, 1e-2f);
}

TEST_F(EditorPans, NothingHappensWhileTheEditorHoldsNoTrack) {
  // A document without roads is refused, which leaves the editor with no track. The undo count is
  // taken after that, so it measures the pans alone.
  Json refused = build_track_document(BuilderTrack{});
  ASSERT_FALSE(editor_load_track(refused));
  const uint32_t count = editor_undo_count();
  for (int32_t m = EDITOR_MODE_ROAD_SHAPE; m <= EDITOR_MODE_SUN; ++m) {
    mode(m);
    editor_test_pan({{100, 100}, {120, 120}});
  }
  EXPECT_EQ(editor_undo_count(), count);
}

}  // namespace
