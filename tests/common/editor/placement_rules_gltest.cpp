// Which placed objects may overlap, and how scenery follows the race road when its shape changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_placement.h"
#include "common/editor/placement_rules.h"
#include "common/editor/race_road_attach.h"
#include "common/editor/road_point_edits.h"
#include "common/editor/road_scenery.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/road/road_queries.h"
#include "common/utils/int_range_set.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_track_builder.h"

namespace {

class EditorPlacement : public testing::Test {
 protected:
  void open(const BuilderTrack& track) {
    ASSERT_TRUE(editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f));
  }

  void open_straight() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    open(track);
  }

  // A race road winding across the area in a sine of 12 points, two of its waves reaching back
  // towards each other.
  void open_winding() {
    BuilderTrack track;
    BuilderRoad road;
    for (int i = 0; i < 12; ++i) {
      road.points.push_back(
          {40.0f + 28.0f * static_cast<float>(i), 200.0f + 90.0f * std::sin(0.9f * static_cast<float>(i))});
    }
    road.start = 1;
    road.finish = 10;
    track.roads.push_back(road);
    open(track);
  }

  static Road* race() { return editor_state.roads[0]; }

  // Places a copy of the object at the other's position and heading.
  static void move_onto(EditorSceneryObject* object, const EditorSceneryObject* onto, float dx = 0) {
    object->position[0] = onto->position[0] + dx;
    object->position[1] = onto->position[1];
    object->heading = onto->heading;
    model_set_object_placement(object);
  }

  static std::vector<const EditorSceneryObject*> placed() {
    return {editor_state.objects.begin(), editor_state.objects.end()};
  }

  // The automatic options outlive an opening of the editor: every test starts and ends with the default.
  EditorPlacement() { editor_state.auto_move_scenery = true; }
  ~EditorPlacement() override { editor_state.auto_move_scenery = true; }

  EditorTestScene scene_;
};

TEST_F(EditorPlacement, RailroadPiecesMayCrossObjectsWithoutFoliageAndEachOther) {
  open_straight();
  EditorSceneryObject* rock = editor_test_place("rock", 100, 300);
  EditorSceneryObject* barn = editor_test_place("barn", 160, 300);
  EditorSceneryObject* tree = editor_test_place("tree1", 220, 300);
  EditorSceneryObject* piece = editor_test_place_railroad(280, 300);
  EditorSceneryObject* leafy_piece = editor_test_place("tree1", 340, 300);
  std::strcpy(leafy_piece->name, "railroad_straight");
  auto* haybale = new EditorSceneryObject;
  const float away[2] = {100, 350};
  ASSERT_TRUE(model_init_object_by_name(haybale, "haybale", away, 0));

  struct Case {
    const char* name;
    EditorSceneryObject* a;
    EditorSceneryObject* b;
    bool conflict;
  };
  const Case cases[] = {
      // Ordinary objects conflict wherever they overlap.
      {"haybale on a rock", haybale, rock, true},
      {"haybale on a barn", haybale, barn, true},
      // A railroad piece crosses what has no foliage, and other pieces.
      {"piece on a rock", piece, rock, false},
      {"piece on a barn", piece, barn, false},
      {"piece on a tree", piece, tree, true},
      {"tree under a piece", tree, piece, true},
      {"piece on a piece", piece, piece, false},
      {"piece on a piece with foliage", piece, leafy_piece, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float saved[3] = {c.a->position[0], c.a->position[1], c.a->heading};
    if (c.a != c.b) move_onto(c.a, c.b, 0.5f);
    EXPECT_EQ(editor_objects_conflict(c.a, c.b), c.conflict);
    EXPECT_EQ(editor_objects_conflict(c.b, c.a), c.conflict);
    c.a->position[0] = saved[0];
    c.a->position[1] = saved[1];
    c.a->heading = saved[2];
    model_set_object_placement(c.a);
  }
  EXPECT_FALSE(editor_objects_conflict(haybale, rock));

  // The fit test asks the object tree with the same rule; the tested object is not in the tree.
  move_onto(haybale, barn);
  EXPECT_FALSE(editor_object_fits(haybale));
  editor_object_tree_remove(editor_state.object_tree, piece);
  move_onto(piece, barn);
  EXPECT_TRUE(editor_object_fits(piece));
  move_onto(piece, tree);
  EXPECT_FALSE(editor_object_fits(piece));
  // Beyond the track area nothing fits.
  move_onto(haybale, rock);
  haybale->position[1] = 399.5f;
  model_set_object_placement(haybale);
  EXPECT_FALSE(editor_object_fits(haybale));
  editor_object_tree_insert(editor_state.object_tree, piece);
  delete haybale;
}

// Attaching looks only at the segments that can come within reach and finds the nearest point of the
// road's curve, as a fine sampling of the whole road does.
TEST_F(EditorPlacement, AttachingFindsTheNearestPointOfTheWholeRoadsCurve) {
  open_winding();
  // The curve sampled finely enough to stand for it.
  std::vector<Vec2> curve;
  for (int k = 0; k <= 11 * 400; ++k) curve.push_back(race()->eval(static_cast<float>(k) / 400));
  int attached = 0;
  for (float y = 60; y < 340; y += 7) {
    for (float x = 10; x < 390; x += 7) {
      EditorSceneryObject object;
      const float at[2] = {x, y};
      ASSERT_TRUE(model_init_object_by_name(&object, "barn", at, 0.7f));
      editor_attach_to_race_road(&object);
      float nearest = std::numeric_limits<float>::infinity();
      Vec2 nearest_point{};
      for (const Vec2& p : curve) {
        const float d = std::hypot(p.x - x, p.y - y);
        if (d < nearest) {
          nearest = d;
          nearest_point = p;
        }
      }
      if (object.road_param < 0) {
        ASSERT_GE(editor_footprint_distance(object.footprint, nearest_point), kEditorAttachDistance - 0.05f);
        continue;
      }
      const Vec2 foot = race()->eval(object.road_param);
      ASSERT_LT(editor_footprint_distance(object.footprint, foot), kEditorAttachDistance);
      // No point of the curve is nearer than the foot, and the side offset is the distance to it.
      ASSERT_LE(std::hypot(foot.x - x, foot.y - y), nearest + 1e-3f) << x << ", " << y;
      ASSERT_NEAR(std::fabs(editor_side_offset(&object)), std::hypot(foot.x - x, foot.y - y), 1e-3f);
      ++attached;
    }
  }
  EXPECT_GT(attached, 100);
}

// The frame drawn last, whatever it showed, changes nothing: a side road near the object neither.
TEST_F(EditorPlacement, AttachingIgnoresWhatTheLastFrameDrew) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  BuilderRoad side;
  side.points = {{100, 220}, {140, 220}};
  track.roads.push_back(side);
  open(track);
  struct Case {
    const char* name;
    std::vector<SegmentPair> drawn;
  };
  const Case cases[] = {
      {"no frame drawn yet", {}},
      {"its segment drawn", {{0, 5}, {0, 2}}},
      {"only a far segment drawn", {{0, 5}}},
      {"only a side road drawn", {{1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const SegmentPair& pair : c.drawn) editor_state.visible_segments.insert(pair);
    EditorSceneryObject object;
    const float at[2] = {120, 205};
    ASSERT_TRUE(model_init_object_by_name(&object, "sign_left", at, 0));
    editor_attach_to_race_road(&object);
    EXPECT_NEAR(object.road_param, 2.0f, 1e-4f);
    EXPECT_NEAR(editor_side_offset(&object), 5.0f, 1e-3f);
    editor_state.visible_segments.destroy();
  }
}

TEST_F(EditorPlacement, ObjectsFarFromTheRaceRoadStayWhereTheyAre_AndJoinItWhenItComesNear) {
  open_straight();
  EditorSceneryObject* rock = editor_test_place("rock", 160, 240);
  EXPECT_EQ(rock->road_param, -1.0f);
  editor_test_move_point(race(), 3, {160, 205});
  editor_end_race_road_edit();
  EXPECT_EQ(rock->road_param, -1.0f);
  EXPECT_EQ(rock->position[0], 160.0f);
  EXPECT_EQ(rock->position[1], 240.0f);
  EXPECT_TRUE(editor_state.objects.contains(rock));

  // Brought within reach, it stays where it stands and belongs to the road, as a reload finds it.
  editor_test_move_point(race(), 3, {160, 215});
  editor_end_race_road_edit();
  EXPECT_EQ(rock->position[0], 160.0f);
  EXPECT_EQ(rock->position[1], 240.0f);
  ASSERT_GE(rock->road_param, 0.0f);
  EXPECT_NEAR(race()->eval(rock->road_param).x, 160, 1e-2f);
  EXPECT_NEAR(editor_side_offset(rock), 25, 1e-2f);

  // From then on it follows the road.
  editor_test_move_point(race(), 3, {160, 210});
  EXPECT_NEAR(rock->position[1], 235, 1e-2f);
}

// An edit that leaves a stretch of the road as it was leaves what stands there where it stood, however
// often the road is edited elsewhere.
TEST_F(EditorPlacement, SceneryStaysWhereTheRoadDidNotChange) {
  open_winding();
  std::snprintf(editor_state.object_kind, sizeof editor_state.object_kind, "sign_left");
  for (float y = 100; y < 300; y += 17) {
    for (float x = 200; x < 360; x += 17) editor_place_object({x, y});
  }
  std::vector<std::pair<EditorSceneryObject*, Vec2>> far;
  for (EditorSceneryObject* object : editor_state.objects) {
    if (object->road_param >= 6) far.push_back({object, {object->position[0], object->position[1]}});
  }
  ASSERT_GT(far.size(), 10u);
  for (int edit = 0; edit < 3; ++edit) {
    // A point inserted near the start re-places everything after it: far on, the road is the same.
    ASSERT_TRUE(editor_insert_road_point(race(), 0.5f));
    for (const auto& [object, at] : far) {
      ASSERT_TRUE(editor_state.objects.contains(object));
      EXPECT_NEAR(object->position[0], at.x, 1e-2f) << edit;
      EXPECT_NEAR(object->position[1], at.y, 1e-2f) << edit;
    }
  }
}

TEST_F(EditorPlacement, AttachedObjectsFollowTheRoadOrAreAttachedAgain) {
  open_straight();
  EditorSceneryObject* sign = editor_test_place("sign_left", 200, 205);
  ASSERT_FLOAT_EQ(sign->road_param, 4.0f);
  ASSERT_FLOAT_EQ(editor_side_offset(sign), 5.0f);

  // With auto-move on the sign keeps its place beside the road.
  editor_test_move_point(race(), 4, {200, 190});
  EXPECT_NEAR(sign->position[0], 200.0f, 1e-3f);
  EXPECT_NEAR(sign->position[1], 195.0f, 1e-3f);
  EXPECT_FLOAT_EQ(editor_side_offset(sign), 5.0f);

  // With it off the sign stays and belongs to the road again from where it stands.
  editor_state.auto_move_scenery = false;
  editor_test_move_point(race(), 4, {200, 180});
  EXPECT_NEAR(sign->position[1], 195.0f, 1e-3f);
  EXPECT_NEAR(sign->road_param, 4.0f, 0.05f);
  EXPECT_NEAR(editor_side_offset(sign), 15.0f, 0.1f);
  editor_delete_pending_scenery();
  EXPECT_TRUE(editor_state.objects.contains(sign));
}

TEST_F(EditorPlacement, ASignPushedOntoTheStartGateWaitsAndComesBackOrGoes) {
  open_straight();
  // A sign beside the road between the start gate (x = 80) and point 2 (x = 120).
  EditorSceneryObject* sign = editor_test_place("sign_left", 100, 204);
  ASSERT_FLOAT_EQ(sign->road_param, 1.5f);
  editor_state.selected_object = sign;

  // Point 2 pulled back next to point 1 drags the sign onto the start gate.
  editor_test_move_point(race(), 2, {80.2f, 200});
  EXPECT_FALSE(editor_state.objects.contains(sign));
  EXPECT_TRUE(editor_state.pending_delete_objects.contains(sign));
  EXPECT_EQ(sign->editor_index, -1);

  // The point moved away again before the edit ends: the sign comes back.
  editor_test_move_point(race(), 2, {120, 200});
  EXPECT_TRUE(editor_state.objects.contains(sign));
  EXPECT_TRUE(editor_state.pending_delete_objects.empty());
  EXPECT_NEAR(sign->position[0], 100.0f, 1e-3f);
  EXPECT_NE(sign->editor_index, -1);

  // Still on the gate when the edit ends: deleted, and no longer selected.
  editor_test_move_point(race(), 2, {80.2f, 200});
  const size_t before = editor_state.objects.size();
  editor_delete_pending_scenery();
  EXPECT_TRUE(editor_state.pending_delete_objects.empty());
  EXPECT_EQ(editor_state.objects.size(), before);
  EXPECT_EQ(editor_state.selected_object, nullptr);
}

TEST_F(EditorPlacement, ACheckpointBeyondTheRoadsEndIsDeleted) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  track.roads[0].checkpoints = {3, 6.5f};
  open(track);
  ASSERT_EQ(editor_state.checkpoints.size(), 2u);
  Road* road = race();
  editor_mark_road_range_dirty(*road, 5, 7);
  road_remove_point(road, 8);
  road_remove_point(road, 7);
  road_remove_point(road, 6);
  MicroHashSet rows = utils_make_int_range_set(0, static_cast<int32_t>(road->segments.size));
  road_build_geometry(road, rows);
  editor_replace_road_scenery(5, 8);
  editor_delete_pending_scenery();
  ASSERT_EQ(editor_state.checkpoints.size(), 1u);
  EXPECT_EQ((*editor_state.checkpoints.begin())->road_param, 3.0f);
  EXPECT_EQ(editor_state.finish_gate->road_param, 5.0f);
}

TEST_F(EditorPlacement, MarkingASideRoadsRangeMarksOnlyItsSegments) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  BuilderRoad side;
  side.points = {{200, 260}, {200, 330}, {260, 370}};
  track.roads.push_back(side);
  open(track);
  // Barns reaching beyond the segments' footprints, so their boxes stay listed: one attached at 1,
  // one at 1.5.
  EditorSceneryObject* at_one = editor_test_place("barn", 80, 212);
  EditorSceneryObject* beyond = editor_test_place("barn", 100, 212);
  ASSERT_NEAR(at_one->road_param, 1.0f, 1e-4f);
  ASSERT_NEAR(beyond->road_param, 1.5f, 1e-4f);

  auto listed = [](const AxisBox& box) {
    for (const AxisBox& held : editor_state.dirty_rects) {
      if (held.min_x == box.min_x && held.min_y == box.min_y && held.max_x == box.max_x &&
          held.max_y == box.max_y)
        return true;
    }
    return false;
  };
  const Road& side_road = *editor_state.roads[1];
  editor_mark_road_range_dirty(side_road, -3, 9);
  ASSERT_EQ(editor_state.dirty_rects.size, 2u);
  EXPECT_TRUE(listed(side_road.segments[0].hill_outline.box));
  EXPECT_TRUE(listed(side_road.segments[1].hill_outline.box));
  editor_state.dirty_rects.clear();

  editor_mark_road_range_dirty(*race(), 0, 0);
  EXPECT_FALSE(listed(at_one->footprint.box));
  editor_mark_road_range_dirty(*race(), 0, 1);
  EXPECT_TRUE(listed(at_one->footprint.box));
  EXPECT_FALSE(listed(beyond->footprint.box));
  editor_state.dirty_rects.clear();
}

TEST_F(EditorPlacement, DeletingTheSelectedObjectClearsTheSelection) {
  open_straight();
  EditorSceneryObject* rock = editor_test_place("rock", 100, 300);
  EditorSceneryObject* barn = editor_test_place("barn", 200, 300);
  editor_state.selected_object = barn;
  MicroVector<EditorSceneryObject*> doomed;
  doomed.append(rock);
  editor_delete_objects(doomed);
  EXPECT_EQ(editor_state.selected_object, barn);
  doomed.clear();
  doomed.append(barn);
  editor_delete_objects(doomed);
  EXPECT_EQ(editor_state.selected_object, nullptr);
  EXPECT_TRUE(editor_state.objects.empty());
}

// Of two objects competing for one place, the one placed first comes back, whatever their addresses.
TEST_F(EditorPlacement, PendingObjectsComeBackInTheOrderTheyWentPending) {
  for (const bool rock_first : {true, false}) {
    SCOPED_TRACE(rock_first ? "rock first" : "haybale first");
    open_straight();
    EditorSceneryObject* first = editor_test_place(rock_first ? "rock" : "haybale", 160, 206);
    EditorSceneryObject* second = editor_test_place(rock_first ? "haybale" : "rock", 160, 206.5f);
    ASSERT_TRUE(editor_objects_conflict(first, second));
    editor_test_move_point(race(), 4, {200, 201});
    EXPECT_TRUE(editor_state.objects.contains(first));
    EXPECT_TRUE(editor_state.pending_delete_objects.contains(second));
    editor_delete_pending_scenery();
    EXPECT_EQ(placed(), std::vector<const EditorSceneryObject*>{first});
    editor_destroy();
  }
}

}  // namespace
