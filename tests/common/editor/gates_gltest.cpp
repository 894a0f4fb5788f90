// The start, finish and checkpoint gates on the race road, and objects attached to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/gates.h"
#include "common/editor/placement_rules.h"
#include "common/editor/race_road_attach.h"
#include "common/editor/road_operations.h"
#include "common/mesh/mesh.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "tests/support/editor_track_builder.h"

namespace {

// The straight race road along y = 200, start at 1, finish at 7.
class EditorGates : public testing::Test {
 protected:
  // The assertion sits in a void helper, so a failure here returns from open() only and the test
  // body carries on.
  void open(const BuilderTrack& track) {
    ASSERT_TRUE(editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f));
  }
  static BuilderTrack track() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    return track;
  }
  // The remainder folds the difference into the range -pi to pi before the sign is dropped, so
  // headings on both sides of the wrap compare properly: from 3 to -3 gives about 0.28, not 6, and
  // a half turn gives pi whichever way it went.
  static float turned(float from, float to) {
    const float d = std::remainder(to - from, 2 * std::numbers::pi_v<float>);
    return std::fabs(d);
  }

  EditorTestScene scene_;
};

TEST_F(EditorGates, TheModelSpansTheRoadWidth) {
  struct Case {
    int width;
    uint8_t bridge;
    const char* model;
  };
  // Widths beyond the model sizes take the nearest end: 6 gets the 8 model and 20 the 16 model. A
  // bridge of width 8 takes the 9 model, while at width 12 the bridge makes no difference.
  const Case cases[] = {{6, 0, "start8.mlz"},
                        {12, 0, "start12.mlz"},
                        {20, 0, "start16.mlz"},
                        {8, 1, "start9.mlz"},
                        {12, 1, "start12.mlz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    BuilderTrack t = track();
    t.roads[0].points[1].width = c.width;  // the start's segment
    // Halfway between points 1 and 2, so that the width and bridge flag stored at point 1 clearly
    // apply; a start of 1 would stand on the joint of two segments.
    t.roads[0].start = 1.5f;
    t.roads[0].points[1].bridge = c.bridge;
    open(t);
    EXPECT_STREQ(editor_state.start_gate->mesh->name, c.model);
    editor_destroy();
  }
  // The name lookup needs no open track, and widths far outside the usual range, 0 and 65, still
  // give the end models.
  EXPECT_STREQ(editor_gate_model_name(0), "start8.mlz");
  EXPECT_STREQ(editor_gate_model_name(65), "start16.mlz");
}

TEST_F(EditorGates, GatesStandOnTheDeckOrTheHillButOnTheGroundOnLowRamps) {
  BuilderTrack t = track();
  t.roads[0].points[2].bridge = 1;  // segment 2 to 3
  t.roads[0].points[5].level = 4;   // a hill of height 2 on segment 5 to 6
  t.roads[0].checkpoints = {2.5f};
  open(t);
  const Road& road = *editor_race_road();
  EditorSceneryObject* gate = editor_state.checkpoints.items[0];
  ASSERT_FLOAT_EQ(road_get_height(road, 2.5f), 3.5f);
  EXPECT_FLOAT_EQ(gate->z, 3.5f);
  EXPECT_STREQ(gate->mesh->name, "start9.mlz");
  // Without this flag the loop would pass even if no sample fell on the ramp, since samples
  // outside the height range are skipped.
  bool ramp_seen = false;
  for (float t = 2.0f; t < 2.5f; t += 0.01f) {
    const float height = road_get_height(road, t);
    if (height <= 0 || height > 2) continue;
    ramp_seen = true;
    // Writing the parameter and placing the gate directly goes round the move functions, so only
    // the choice of height is tested.
    gate->road_param = t;
    editor_place_checkpoint_gate(gate);
    EXPECT_EQ(gate->z, 0.0f) << t;
  }
  EXPECT_TRUE(ramp_seen);
  // The hill is no higher than 2, the height up to which a bridge ramp left the gate on the
  // ground, yet here the gate follows the road.
  for (float t : {5.5f, 5.05f}) {
    gate->road_param = t;
    editor_place_checkpoint_gate(gate);
    EXPECT_EQ(gate->z, road_get_height(road, t)) << t;
    EXPECT_GT(gate->z, 0.0f);
  }
}

TEST_F(EditorGates, AStartBeforeTheRoadStandsAtItsFirstPoint) {
  BuilderTrack t = track();
  t.roads[0].start = -1;
  open(t);
  EXPECT_EQ(editor_state.start_gate->road_param, 0.0f);
  // The corrected value is written back to the road as well, so the gate and the road agree on the
  // start.
  EXPECT_EQ(editor_race_road()->start, 0.0f);
  EXPECT_NEAR(editor_state.start_gate->position[0], 40.0f, 1e-4f);
  EXPECT_NEAR(editor_state.start_gate->position[1], 200.0f, 1e-4f);
}

TEST_F(EditorGates, AStartPastTheFinishTurnsEveryGate) {
  BuilderTrack t = track();
  t.roads[0].checkpoints = {4};
  open(t);
  const float start = editor_state.start_gate->heading;
  const float finish = editor_state.finish_gate->heading;
  const float checkpoint = editor_state.checkpoints.items[0]->heading;
  // The finish stays at 7. With 40 units between points, 7.6 is 24 units past it, far enough that
  // the move is kept, which the next assertion confirms.
  editor_move_start_gate(7.6f);
  ASSERT_EQ(editor_state.start_gate->road_param, 7.6f);
  // The headings are read only after the region under the moved gate has been rebuilt.
  editor_add_dirty_rect(editor_state.start_gate->footprint.box);
  editor_rebuild_dirty_regions();
  EXPECT_NEAR(turned(start, editor_state.start_gate->heading), std::numbers::pi_v<float>, 1e-5f);
  EXPECT_NEAR(turned(finish, editor_state.finish_gate->heading), std::numbers::pi_v<float>, 1e-5f);
  EXPECT_NEAR(turned(checkpoint, editor_state.checkpoints.items[0]->heading), std::numbers::pi_v<float>,
              1e-5f);
}

TEST_F(EditorGates, AFinishMovedBeforeTheStartTurnsTheStartGateAtOnce) {
  open(track());
  const float start = editor_state.start_gate->heading;
  // At 40 units per point this is x = 50, before the start at x = 80. No rebuild follows, so the
  // start gate has to turn within this call.
  editor_move_finish_gate(0.25f);
  ASSERT_EQ(editor_state.finish_gate->road_param, 0.25f);
  EXPECT_NEAR(turned(start, editor_state.start_gate->heading), std::numbers::pi_v<float>, 1e-5f);
}

TEST_F(EditorGates, ABridgeAddedOrRemovedUnderACheckpointPlacesItAgain) {
  BuilderTrack t = track();
  t.roads[0].checkpoints = {4.5f};
  open(t);
  // The pointer is kept across both edits, so the checks read the same gate object before and
  // after.
  const EditorSceneryObject* checkpoint = editor_state.checkpoints.items[0];
  // The checkpoint at 4.5 is in the middle of segment 4. The selection is set once and serves both
  // the adding and the removing.
  editor_state.roads[0]->segments[4].selected = 1;
  editor_add_bridge();
  EXPECT_NEAR(checkpoint->z, 3.5f, 1e-4f);
  EXPECT_STREQ(checkpoint->mesh->name, "start9.mlz");
  editor_remove_bridge();
  EXPECT_EQ(checkpoint->z, 0.0f);
  EXPECT_STREQ(checkpoint->mesh->name, "start8.mlz");
}

TEST_F(EditorGates, AMoveOntoTheFinishGateIsUndone) {
  open(track());
  // The finish stands at 7, so the gate goes back to 1 and the road's own start value stays 1 too.
  editor_move_start_gate(7);
  EXPECT_EQ(editor_state.start_gate->road_param, 1.0f);
  EXPECT_EQ(editor_race_road()->start, 1.0f);
  editor_move_finish_gate(1);
  EXPECT_EQ(editor_state.finish_gate->road_param, 7.0f);
}

TEST_F(EditorGates, AMoveOverSceneryDeletesItAndTheCheckpointsThere) {
  BuilderTrack t = track();
  t.roads[0].checkpoints = {3, 5};
  t.objects = {{"haybale", 160, 203, 0}, {"rock", 160, 280, 0}};
  open(t);
  ASSERT_EQ(editor_state.objects.size(), 2u);
  // Parameter 3 is x = 160, y = 200: the bale 3 units away and the checkpoint at 3 go, while the
  // rock 80 units away and the checkpoint at 5 (x = 240) stay.
  editor_move_start_gate(3);
  EXPECT_EQ(editor_state.start_gate->road_param, 3.0f);
  ASSERT_EQ(editor_state.objects.size(), 1u);
  EXPECT_STREQ(editor_state.objects.items[0]->name, "rock");
  ASSERT_EQ(editor_state.checkpoints.size(), 1u);
  EXPECT_EQ(editor_state.checkpoints.items[0]->road_param, 5.0f);
}

class EditorAttach : public EditorGates {
 protected:
  // An object of the kind whose footprint is a 20 x 20 square centred on (x, y).
  static EditorSceneryObject square(const char* kind, float x, float y) {
    EditorSceneryObject object = {};
    std::strcpy(object.name, kind);
    object.position[0] = x;
    object.position[1] = y;
    // In order: the centre, the two half sizes, the two unit axes and the enclosing box. With axes
    // along x and y the box is simply the centre plus and minus 10.
    object.footprint = {{x, y}, 10, 10, {1, 0}, {0, 1}, {x - 10, y - 10, x + 10, y + 10}};
    // Starts as attached, so a result of -1 can only come from the call under test.
    object.road_param = 5;
    return object;
  }
};

TEST_F(EditorAttach, ObjectsWithinThirtyUnitsAttachWithTheirSide) {
  open(track());
  struct Case {
    const char* kind;
    float y;
    float road_param;  // -1: not attached
    float offset;
  };
  // The reach is measured from the footprint's edge to the middle of the road at y = 200, and 30
  // itself is too far: at y 239.5 the edge is 29.5 away and attaches, at 240 it is 30 and does
  // not. The last two kinds overlap the road and are still refused.
  const Case cases[] = {
      {"rock", 239.5f, 2.5f, 39.5f}, {"rock", 170, 2.5f, -30},          {"rock", 240, -1, 0},
      {"rock", 160, -1, 0},          {"railroad_straight", 205, -1, 0}, {"electric_pole", 205, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " at y " + std::to_string(c.y));
    EditorSceneryObject object = square(c.kind, 140, c.y);
    editor_attach_to_race_road(&object);
    EXPECT_NEAR(object.road_param, c.road_param, 1e-4f);
    // The offset is compared only for attached objects; it is positive towards greater y and
    // negative on the other side.
    if (c.road_param >= 0) {
      EXPECT_NEAR(editor_side_offset(&object), c.offset, 1e-3f);
    }
  }
}

}  // namespace
