// The rebuild after an edit: trees give way to roads and objects, and trees and objects settle on
// hills; a loaded track gets the same rules everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/editor/dirty_regions.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/editor/track_document_writer.h"
#include "common/editor/track_load.h"
#include "common/mesh/mesh.h"
#include "common/resources/collision_table.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_touches.h"
#include "tests/support/editor_track_builder.h"

namespace {

constexpr AxisBox kWholeArea = {0, 0, 400, 400};

class EditorRebuild : public testing::Test {
 protected:
  // Movable objects are those whose collision entry has a mass.
  void SetUp() override { res_load_collision_table("collision_physics.json"); }
  void TearDown() override { collision_table.destroy(); }

  void open(const BuilderTrack& track) {
    ASSERT_TRUE(editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f));
  }

  static BuilderTrack straight_track() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    return track;
  }

  // Plants forest in the box and lets the rebuild clear it from what it stands on.
  static void plant_forest(const AxisBox& box) {
    vegetation_fill_rect(box, 1);
    editor_add_dirty_rect(box);
    editor_rebuild_dirty_regions();
  }

  // The distance of the tree from the race road's segment, -1 when it has none.
  static float distance_from(const EditorSceneryObject* tree, uint32_t segment) {
    return editor_distance_to_segment(*editor_state.roads[0], segment, tree);
  }

  // Trees of the box whose distance from the segment lies in [low, high).
  static int trees_between(const AxisBox& box, uint32_t segment, float low, float high) {
    int count = 0;
    for (const EditorSceneryObject* tree : vegetation_query_rect(box)) {
      const float d = distance_from(tree, segment);
      if (d >= low && d < high) ++count;
    }
    return count;
  }

  // The lowest ground under the object's corners beside the race road.
  static float lowest_corner_ground(const EditorSceneryObject* object) {
    const Road& road = *editor_state.roads[0];
    const OrientedRect& r = object->footprint;
    const float t = road_find_nearest_param(road, {object->position[0], object->position[1]});
    float lowest = std::numeric_limits<float>::max();
    for (const float a : {-r.hx, r.hx}) {
      for (const float b : {-r.hy, r.hy}) {
        lowest = std::min(lowest, road_get_terrain_height(road, r.centre + r.u * a + r.v * b, t));
      }
    }
    return lowest;
  }

  EditorTestScene scene_;
  ScopedDenseForest forest_;
};

TEST_F(EditorRebuild, TreesGiveWayToAWidenedRoad) {
  open(straight_track());
  // Segment 3 runs from x = 160 to 200; its width goes from 8 to 16.
  const AxisBox beside = {165, 190, 195, 220};
  plant_forest(beside);
  EXPECT_EQ(trees_between(beside, 3, 0, 4), 0);
  ASSERT_GT(trees_between(beside, 3, 4, 8), 0);
  const int farther = trees_between(beside, 3, 8, 100);
  ASSERT_GT(farther, 0);

  editor_test_set_width(editor_state.roads[0], 3, 16);
  editor_rebuild_dirty_regions();
  EXPECT_EQ(trees_between(beside, 3, 0, 8), 0);
  EXPECT_EQ(trees_between(beside, 3, 8, 100), farther);
}

TEST_F(EditorRebuild, ANarrowBridgeClearsTreesAsANineUnitDeck) {
  BuilderTrack track = straight_track();
  // Along y = 201, the forest's rows at y = 206 come 3.8 units from the centreline: beyond half the
  // width of 4, within half the deck of 9.
  for (BuilderPoint& point : track.roads[0].points) point.y = 201;
  track.roads[0].points[3].width = 4;
  track.roads[0].points[3].bridge = 1;
  open(track);
  const AxisBox beside = {165, 190, 195, 220};
  vegetation_fill_rect(beside, 1);
  ASSERT_GT(trees_between(beside, 3, 2, 4.5f), 0);
  ASSERT_GT(trees_between(beside, 3, 4.5f, 100), 0);
  const int farther = trees_between(beside, 3, 4.5f, 100);

  editor_add_dirty_rect(beside);
  editor_rebuild_dirty_regions();
  EXPECT_EQ(trees_between(beside, 3, 0, 4.5f), 0);
  EXPECT_EQ(trees_between(beside, 3, 4.5f, 100), farther);
}

TEST_F(EditorRebuild, TreesGiveWayToObjects) {
  open(straight_track());
  const AxisBox field = {200, 260, 260, 320};
  plant_forest(field);
  EditorSceneryObject* barn = editor_test_place("barn", 230, 290, 0.3f);
  ASSERT_FALSE(vegetation_query_obb(barn->footprint).empty());
  editor_add_dirty_rect(barn->footprint.box);
  editor_rebuild_dirty_regions();
  EXPECT_TRUE(vegetation_query_obb(barn->footprint).empty());
  EXPECT_FALSE(vegetation_query_rect(field).empty());
}

// One rule with the track load: every object, railroad pieces and what snaps onto them included,
// stands on the lowest ground under its corners, and flat ground takes it back to where it was made.
TEST_F(EditorRebuild, AHillLiftsEveryObjectToItsLowestCornerAndFlatGroundTakesItBack) {
  open(straight_track());
  // Beside segment 4 (x 200 to 240), on the hill's slope.
  EditorSceneryObject* rock = editor_test_place("rock", 215, 210, 0.4f);
  EditorSceneryObject* haybale = editor_test_place("haybale", 228, 209, 1.0f);
  EditorSceneryObject* piece = editor_test_place_railroad(221, 190, 0.2f);
  EditorSceneryObject* pole = editor_test_place("electric_pole", 208, 190, 0.3f);
  // The bundle's movable models stand on their origin; this one is given an offset to show.
  ASSERT_NE(haybale->mesh, nullptr);
  haybale->mesh->z_min = -0.25f;
  struct Placed {
    EditorSceneryObject* object;
    float flat;  // its height as made, on flat ground
  };
  const Placed placed[] = {
      {rock, -rock->mesh->z_min}, {haybale, 0.25f}, {piece, -piece->mesh->z_min}, {pole, -pole->mesh->z_min}};
  editor_rebuild_dirty_regions();

  editor_test_set_level(editor_state.roads[0], 4, 10);
  editor_rebuild_dirty_regions();
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.object->name);
    const float ground = lowest_corner_ground(p.object);
    EXPECT_GT(ground, 0.0f);
    // A movable object stands above its lowest corner by its mesh's offset, as on flat ground.
    const float lift = p.object == haybale ? 0.25f : 0.0f;
    EXPECT_FLOAT_EQ(p.object->z, ground + lift);
    EXPECT_FLOAT_EQ(p.object->model_matrix[14], ground + lift);
  }

  editor_test_set_level(editor_state.roads[0], 4, 0);
  editor_rebuild_dirty_regions();
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.object->name);
    EXPECT_FLOAT_EQ(p.object->z, p.flat);
  }
}

TEST_F(EditorRebuild, APoleTurnedByANewWireSettlesOnTheHillAgain) {
  BuilderTrack track = straight_track();
  track.roads[0].points[4].level = 10;
  track.objects = {{"electric_pole", 215, 210, 0}};
  open(track);
  EditorSceneryObject* pole = *editor_state.objects.begin();
  ASSERT_FLOAT_EQ(pole->z, lowest_corner_ground(pole));
  editor_test_look_at({230, 230}, 120);
  editor_state.mode = EDITOR_MODE_OBJECTS;
  std::strcpy(editor_state.object_kind, "electric_pole");
  // The new pole, off the hill to the north-east, turns the first one by an eighth of a turn.
  editor_test_tap({265, 260});
  ASSERT_EQ(editor_state.objects.size(), 2u);
  ASSERT_NEAR(pole->heading, 1.75f * 3.14159265f, 1e-4f);
  EXPECT_FLOAT_EQ(pole->z, lowest_corner_ground(pole));
}

TEST_F(EditorRebuild, TreesSettleOnHills) {
  open(straight_track());
  const AxisBox beside = {205, 206, 235, 240};
  plant_forest(beside);
  editor_test_set_level(editor_state.roads[0], 4, 10);
  editor_rebuild_dirty_regions();
  int lifted = 0;
  const Road& road = *editor_state.roads[0];
  for (const EditorSceneryObject* tree : vegetation_query_rect(beside)) {
    const Vec2 at = {tree->position[0], tree->position[1]};
    const float t = road_project_on_segment(road, 4, at);
    EXPECT_FLOAT_EQ(tree->z, road_get_terrain_height(road, at, t));
    if (tree->z > 0) ++lifted;
  }
  EXPECT_GT(lifted, 0);

  editor_test_set_level(editor_state.roads[0], 4, 0);
  editor_rebuild_dirty_regions();
  for (const EditorSceneryObject* tree : vegetation_query_rect(beside)) EXPECT_EQ(tree->z, 0.0f);
}

TEST_F(EditorRebuild, ALoadedTrackGetsTheRulesEverywhere) {
  BuilderTrack track = straight_track();
  track.roads[0].points[4].level = 10;
  track.objects = {{"barn", 120, 280, 0.3f}, {"rock", 215, 210, 0.4f}};
  open(track);
  // Forest painted everywhere with nothing rebuilt: the document holds the painted cells only.
  vegetation_fill_rect(kWholeArea, 1);
  const Json document = editor_build_track_document();
  ASSERT_TRUE(editor_load_track(document));

  const Road& road = *editor_state.roads[0];
  bool hill_tree = false;
  for (const EditorSceneryObject* tree : vegetation_query_rect(kWholeArea)) {
    for (uint32_t i = 0; i < road.segments.size; ++i) {
      const float d = distance_from(tree, i);
      if (d >= 0) {
        EXPECT_GE(d, road.segments[i].width / 2.0f) << i;
      }
    }
    for (const EditorSceneryObject* object : editor_state.objects) {
      EXPECT_FALSE(geom_test_obb_overlap(tree->footprint, object->footprint)) << object->name;
    }
    hill_tree = hill_tree || tree->z > 0;
  }
  EXPECT_TRUE(hill_tree);
  const EditorSceneryObject* rock = nullptr;
  for (const EditorSceneryObject* object : editor_state.objects) {
    if (std::strcmp(object->name, "rock") == 0) rock = object;
  }
  ASSERT_NE(rock, nullptr);
  EXPECT_GT(rock->z, 0.0f);
  EXPECT_FLOAT_EQ(rock->z, lowest_corner_ground(rock));
}

}  // namespace
