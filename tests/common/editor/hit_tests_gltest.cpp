// What lies under a finger in the editor: control points, road positions, objects, checkpoints and
// handles, and the visible segments the road tests search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/editor/editor_camera.h"
#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/hit_tests.h"
#include "common/editor/placement_rules.h"
#include "common/editor/race_road_attach.h"
#include "common/editor/visible_segments.h"
#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/road/road.h"
#include "common/texture/texture_cache.h"
#include "tests/support/editor_track_builder.h"

namespace {

// Euclidean length, used below for half diagonals of footprints and images.
float length(Vec2 v) { return std::sqrt(vec2_dot(v, v)); }

// The straight race road along y = 200 (x 40 to 360) and a side road from (40, 80) to the corner (0, 0).
class EditorHitTests : public testing::Test {
 protected:
  void open(BuilderTrack track) {
    ASSERT_TRUE(editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f));
  }
  static BuilderTrack track() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    BuilderRoad side;
    // Two points make a single segment, so this road's last point is index 1 and lies exactly on
    // the origin, which makes distances to it easy to state.
    side.points = {{40, 80}, {0, 0}};
    track.roads.push_back(side);
    return track;
  }
  // The road searches read the stored list of visible segments, not the camera, so this has to run
  // after open() and again after each camera change that a test wants to take effect.
  static void fill_from_view() { editor_fill_visible_segments(editor_visible_rect(editor_camera())); }
  static Road* road(uint32_t i) { return editor_state.roads[i]; }
  static Vec2 point(uint32_t r, uint32_t i) { return road(r)->points[i].position; }

  EditorTestScene scene_;
};

TEST_F(EditorHitTests, TheFillTakesTheSegmentsWhoseFootprintIsInView) {
  BuilderTrack t = track();
  BuilderRoad lone;
  lone.points = {{300, 300}};
  t.roads.push_back(lone);
  open(t);
  // Segment 2 runs from x = 120 to 160, so this box touches neither of its neighbours.
  editor_fill_visible_segments({130, 190, 150, 210});  // inside segment 2 of the race road
  std::vector<SegmentPair> found;
  for (const SegmentPair& pair : editor_state.visible_segments) found.push_back(pair);
  EXPECT_EQ(found, (std::vector<SegmentPair>{{0, 2}}));
  // Eight segments of the race road and one of the side road make 9.
  editor_fill_visible_segments({0, 0, 400, 400});  // every segment; the lone point has none
  EXPECT_EQ(editor_state.visible_segments.count, 9u);
  // A fill that finds nothing must empty the list and not leave the nine earlier entries.
  editor_fill_visible_segments({500, 500, 600, 600});
  EXPECT_EQ(editor_state.visible_segments.count, 0u);
}

TEST_F(EditorHitTests, BeforeTheFirstFillOnlyTheLastPointsCanBeHit) {
  open(track());
  // Opening a track leaves the list empty. Point 3 is reached only through its segment, so it is
  // missed even when the query is exactly on it, while a road's last point starts no segment and
  // is tested separately.
  EXPECT_EQ(editor_find_road_point(point(0, 3)).point, -1);
  const EditorPointHit last = editor_find_road_point(point(0, 8) + Vec2{1, 1});
  EXPECT_EQ(last.road, road(0));
  EXPECT_EQ(last.point, 8);
  EXPECT_EQ(editor_find_road_point(point(1, 1)).road, road(1));
  // This position is on the race road itself, yet with no visible segments the result is a null
  // road and a parameter of -1.
  const EditorRoadHit nearest = editor_find_road_param({150, 200});
  EXPECT_EQ(nearest.road, nullptr);
  EXPECT_EQ(nearest.param, -1.0f);
  EXPECT_EQ(editor_find_race_road_param({150, 200}), -1.0f);
}

TEST_F(EditorHitTests, ARoadOutOfViewCannotBeHitButItsLastPointCan) {
  open(track());
  editor_state.camera_target = {300, 240};  // the side road near the origin is out of view
  editor_state.camera_distance = 100;
  fill_from_view();
  ASSERT_GT(editor_state.visible_segments.count, 0u);
  EXPECT_EQ(editor_find_road_point(point(1, 0)).point, -1);
  // The position is the middle of the side road, so a search over both roads would return that
  // one.
  const EditorRoadHit nearest = editor_find_road_param({20, 40});
  EXPECT_EQ(nearest.road, road(0));  // only the race road is a candidate
  const EditorPointHit last = editor_find_road_point(point(1, 1));
  EXPECT_EQ(last.road, road(1));
  EXPECT_EQ(last.point, 1);

  // Moving the camera alone changes nothing for the searches; the fill two lines down brings the
  // side road back.
  editor_state.camera_target = {200, 200};
  editor_state.camera_distance = 400;
  fill_from_view();
  EXPECT_EQ(editor_find_road_point(point(1, 0)).road, road(1));
  EXPECT_EQ(editor_find_road_param({20, 40}).road, road(1));
  // The position is 30 units off the road and projects to x = 150, which is (150 - 40) / 40 =
  // 2.75.
  EXPECT_NEAR(editor_find_race_road_param({150, 230}), 2.75f, 1e-2f);
}

TEST_F(EditorHitTests, OfEqualDistancesTheFirstCandidateWins) {
  BuilderTrack t = track();
  BuilderRoad spur;  // ends 10 below the race road's third point
  spur.points = {{120, 300}, {120, 210}};
  t.roads.push_back(spur);
  open(t);
  fill_from_view();
  // Points 2 and 3 of the race road are both 20 away from the middle between them.
  const EditorPointHit between = editor_find_road_point({140, 200});
  // The order of the visible list is not fixed by this test, so the expected winner is read from
  // it: whichever of segments 2 and 3 is listed first. A segment's number is also the number of
  // its starting point.
  SegmentPair first{};
  for (const SegmentPair& pair : editor_state.visible_segments) {
    if (pair.road == 0 && (pair.segment == 2 || pair.segment == 3)) {
      first = pair;
      break;
    }
  }
  EXPECT_EQ(between.road, road(0));
  EXPECT_EQ(between.point, static_cast<int32_t>(first.segment));
  // A visible segment's point comes before every road's last point.
  const EditorPointHit tie = editor_find_road_point({120, 205});
  EXPECT_EQ(tie.road, road(0));
  EXPECT_EQ(tie.point, 2);
}

TEST_F(EditorHitTests, APointExactlyTheHandleRadiusAwayIsNoHit) {
  open(track());
  const float r = editor_handle_radius();
  // The side road's last point is the origin, so the distance of (r, 0) is r exactly.
  EXPECT_EQ(editor_find_road_point({r, 0}).point, -1);
  // The largest float below r already counts as a hit, so the comparison is strict and has no
  // tolerance.
  EXPECT_EQ(editor_find_road_point({std::nextafter(r, 0.0f), 0}).point, 1);
  const TextureInfo* image = texture_get(kEditorRoadPointImage, true, false);
  // The handle radius is a quarter of the image's diagonal turned into a ground length; an image
  // of 30 by 40 would give 50 / 4 = 12.5 before the conversion.
  const float quarter_diagonal = 0.25f * std::hypot(static_cast<float>(image->width), image->height);
  EXPECT_NEAR(r, editor_camera_ground_length(editor_camera(), quarter_diagonal), 1e-3f);
}

TEST_F(EditorHitTests, ZoomingOutWidensEveryReach) {
  open(track());
  editor_state.camera_distance = 100;
  const float pick = editor_pick_radius();
  const float handle = editor_handle_radius();
  const Vec2 gizmo = editor_image_ground_size(kEditorRotationGizmoImage);
  editor_state.camera_distance = 300;
  // Sizes are fixed on the screen, so the ground they cover grows in step with the camera
  // distance: three times the distance, three times the reach.
  EXPECT_NEAR(editor_pick_radius(), 3 * pick, 1e-3f);
  EXPECT_NEAR(editor_handle_radius(), 3 * handle, 1e-3f);
  EXPECT_NEAR(editor_image_ground_size(kEditorRotationGizmoImage).x, 3 * gizmo.x, 1e-3f);
  // At distance 100 this comes to about 18.4 ground units, hence about 55.2 at distance 300.
  EXPECT_NEAR(pick, 40 * 2 * 100 * std::tan(22.5f * 3.14159265f / 180) / 180, 1e-3f);
}

TEST_F(EditorHitTests, APointInsideTwoObjectsGetsTheFirstOfTheTreeQuery) {
  BuilderTrack t = track();
  t.objects = {{"haybale", 200, 300, 0}, {"haybale", 201, 300, 0.3f}, {"haybale", 260, 330, 0}};
  open(t);
  // Halfway between two overlapping bales, so the distance to their centres cannot decide between
  // them.
  const Vec2 p{200.5f, 300};
  const MicroVector<EditorSceneryObject*> listed =
      editor_object_tree_query(editor_state.object_tree, {p.x - 1, p.y - 1, p.x + 1, p.y + 1});
  // Checked before listed[0] is used; with fewer than two entries the test would say nothing about
  // order.
  ASSERT_EQ(listed.size, 2u);
  EXPECT_EQ(editor_hit_object(p), listed[0]);
  // Outside every footprint the nearest within the pick radius wins.
  EditorSceneryObject* far = nullptr;
  // The object is found by its x position because the order of the object list is not assumed.
  for (EditorSceneryObject* object : editor_state.objects) {
    if (object->position[0] == 260) far = object;
  }
  EXPECT_EQ(editor_hit_object({260, 330 + far->footprint.hy + 5}), far);
  // More than 100 units from the nearest bale, so beyond the pick radius as well.
  EXPECT_EQ(editor_hit_object({100, 350}), nullptr);
}

TEST_F(EditorHitTests, ACheckpointIsHitByItsPositionNotOnlyItsFootprint) {
  BuilderTrack t = track();
  t.roads[0].checkpoints = {4};
  open(t);
  EditorSceneryObject* gate = editor_state.checkpoints.items[0];
  const OrientedRect& rect = gate->footprint;
  // The longer side of the gate's footprint, where the distance to the position and the distance
  // to the footprint differ most.
  const Vec2 axis = rect.hx > rect.hy ? rect.u : rect.v;
  const float half = std::max(rect.hx, rect.hy);
  const float r = editor_pick_radius();
  ASSERT_GT(half, 2.0f);
  // This point is r + half / 2 from the gate's position but, with the footprint reaching half of
  // the way out, only about r - half / 2 from its edge. A test by footprint distance would hit it.
  // The assertion that half is above 2 keeps the two distances more than 2 apart.
  const Vec2 beyond = position_of(gate) + axis * (r + half / 2);
  ASSERT_LT(editor_footprint_distance(rect, beyond), r);
  EXPECT_EQ(editor_hit_checkpoint(beyond), nullptr);
  EXPECT_EQ(editor_hit_checkpoint(position_of(gate) + axis * (r - 1)), gate);
}

TEST_F(EditorHitTests, HandlesAreHitWithinTheirImageBoxes) {
  BuilderTrack t = track();
  t.objects = {{"haybale", 200, 300, 0.7f}};
  open(t);
  const EditorSceneryObject* object = editor_state.objects.items[0];
  const Mesh* mesh = object->foliage_mesh ? object->foliage_mesh : object->mesh;
  const OrientedRect& rect = mesh->footprint_rect;
  // The handle's distance from the object is half the diagonal of the mesh footprint, but at least
  // the pick radius, so that small objects keep their handle clear of the centre.
  const float reach = std::max(length(rect.u * rect.hx + rect.v * rect.hy), editor_pick_radius());
  // The handle lies in the direction of the object's heading, here 0.7 radians.
  const Vec2 centre = position_of(object) + Vec2{std::cos(0.7f), std::sin(0.7f)} * reach;
  const Vec2 half = editor_image_ground_size(kEditorRotationGizmoImage) * 0.5f;
  EXPECT_TRUE(editor_hit_rotation_handle(object, centre));
  // Almost at a corner of the box; a round hit area of the same width would miss this point.
  EXPECT_TRUE(editor_hit_rotation_handle(object, centre + half * 0.99f));
  EXPECT_FALSE(editor_hit_rotation_handle(object, centre + Vec2{half.x * 1.01f, 0}));
  EXPECT_FALSE(editor_hit_rotation_handle(object, centre - Vec2{0, half.y * 1.01f}));

  // A road end uses a circle instead of a box: its radius is half the diagonal of the image.
  const float end_reach = 0.5f * length(editor_image_ground_size(kEditorRoadEndImage));
  EXPECT_EQ(editor_hit_road_end(point(0, 8) + Vec2{0, end_reach * 0.99f}), road(0));
  EXPECT_EQ(editor_hit_road_end(point(0, 8) + Vec2{0, end_reach * 1.01f}), nullptr);
  EXPECT_EQ(editor_hit_road_end(point(1, 1)), road(1));
}

TEST_F(EditorHitTests, TheRoadSurfaceCountsANarrowBridgeNineWide) {
  struct Case {
    int32_t width;
    uint8_t bridge;
    float half_width;
  };
  // A bridge narrower than 9 counts as 9, so width 4 gives 4.5 instead of 2. From 9 upwards the
  // real width is halved, as on flat road.
  const Case cases[] = {{4, 0, 2}, {4, 1, 4.5f}, {12, 1, 6}, {9, 1, 4.5f}, {10, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << (c.bridge ? " bridge" : ""));
    BuilderTrack t = track();
    t.roads[0].points[3].width = c.width;
    t.roads[0].points[3].bridge = c.bridge;
    open(t);
    // Parameter 3.5 is x = 180, y = 200, so the distance is 3 in each case: it is measured to the
    // middle of the road and does not depend on the width.
    const EditorRoadReach reach = editor_road_reach(*road(0), 3.5f, {180, 203});
    EXPECT_FLOAT_EQ(reach.half_width, c.half_width);
    EXPECT_NEAR(reach.distance, 3, 1e-3f);
    editor_destroy();
  }
  open(track());
  EXPECT_FLOAT_EQ(editor_road_reach(*road(0), 20, {0, 0}).half_width, 4);  // past the end: the last segment
  // A negative parameter falls back to the first segment in the same way.
  EXPECT_FLOAT_EQ(editor_road_reach(*road(0), -1, {0, 0}).half_width, 4);
}

}  // namespace
