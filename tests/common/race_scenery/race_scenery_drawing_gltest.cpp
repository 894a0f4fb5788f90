// The scenery batches of a loaded race, the shadow stream ring and the visible trees on the headless
// context with the real bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/ground/ground_draw.h"
#include "common/mesh/mesh.h"
#include "common/mesh/shadow_volume.h"
#include "common/model/scenery_batch.h"
#include "common/model/scenery_object.h"
#include "common/model/shadow_batch.h"
#include "common/model/wire_batch.h"
#include "common/race/race_state.h"
#include "common/race_scenery/race_scenery_draw.h"
#include "common/race_scenery/stream_ring.h"
#include "common/race_scenery/visible_items.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "tests/support/bundle_files.h"
#include "tests/support/camera_matrices.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_prepare_fixture.h"
#include "tools/trackwriter/track_source.h"

namespace {

// Everything within 1000 of the origin is inside the frustum.
void see_everything() {
  std::memset(gfx_state.projection, 0, sizeof gfx_state.projection);
  // With w fixed at 1 there is no perspective: a coordinate of 1000 becomes 1, the edge of the
  // clip volume, and -1000 becomes -1.
  gfx_state.projection[0] = gfx_state.projection[5] = gfx_state.projection[10] = 0.001f;
  gfx_state.projection[15] = 1;
  gfx_set_camera(gfx_identity_matrix());
}

class RaceSceneDrawing : public RacePrepareTest {
 protected:
  // The last load's placed objects of the theme object.
  static size_t objects_named(const char* name) {
    // The lookup may find nothing; the predicate then rejects every object and the count is 0.
    const auto index = res_find_theme_object(*current_theme, name);
    return std::count_if(placed_at_load.begin(), placed_at_load.end(),
                         [&](const SceneryObject& object) { return index && object.object_index == *index; });
  }
};

TEST_F(RaceSceneDrawing, TheDefaultTrackAtDayGetsWiresScenerySpritesVolumesAndOneRing) {
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  const RaceSceneBatches& b = race_state.scene_batches;
  EXPECT_NE(b.wires, nullptr) << "three electric poles";
  EXPECT_EQ(b.scenery.size(), groups_at_load);
  EXPECT_NE(b.shadow_sprites, nullptr);
  EXPECT_EQ(b.blob_shadows, nullptr);
  EXPECT_NE(b.shadow_volumes, nullptr);
  EXPECT_NE(b.shadow_rings[0], nullptr);
  EXPECT_EQ(b.shadow_rings[1], nullptr);
  EXPECT_TRUE(visible_items_have_batch());
  EXPECT_EQ(objects_named("electric_pole"), 3u);
  // Unloading has to clear the pointers as well as free the batches, since later code tells by
  // null whether there is something to draw.
  race_unload_track();
  EXPECT_FALSE(visible_items_have_batch());
  EXPECT_EQ(race_state.scene_batches.wires, nullptr);
  EXPECT_TRUE(race_state.scene_batches.scenery.empty());
  EXPECT_EQ(race_state.scene_batches.shadow_rings[0], nullptr);
}

TEST_F(RaceSceneDrawing, RainGivesBlobsAndNoVolumes) {
  // Set before prepare, because the load chooses the kinds of shadow: rain swaps the sprites for
  // blobs and leaves out the volumes together with their ring.
  host->weather_code = 2;
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  const RaceSceneBatches& b = race_state.scene_batches;
  EXPECT_EQ(b.shadow_sprites, nullptr);
  EXPECT_NE(b.blob_shadows, nullptr);
  EXPECT_EQ(b.shadow_volumes, nullptr);
  EXPECT_EQ(b.shadow_rings[0], nullptr);
}

TEST_F(RaceSceneDrawing, StreamRingRotatesAndGrowsByQuarters) {
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  StreamRing ring;
  stream_ring_create(&ring);
  EXPECT_EQ(ring.current, 0);

  // Nothing to send: count 0, nothing mapped, no fence after the draw.
  const GLuint first = ring.buffers[1];
  // An upload first moves on to the next buffer and then fills it, so current runs 0, 1, 2, 0, 1
  // over the four uploads of this test.
  stream_ring_upload(&ring);
  EXPECT_EQ(ring.current, 1);
  EXPECT_EQ(ring.counts[1], 0);
  EXPECT_EQ(ring.buffers[1], first);
  stream_ring_fence(&ring);
  EXPECT_EQ(ring.fences[1], nullptr);

  struct Case {
    uint32_t vertices;
    int32_t buffer;
    int32_t capacity;
  };
  // 8193 vertices just miss the starting capacity of 8192, and a quarter more gives 10240. 20000
  // is 8192 grown by a quarter four times: 10240, 12800, 16000, 20000. The 100 go to buffer 1,
  // which has not grown.
  for (const Case& c : {Case{8193, 2, 10240}, Case{20000, 0, 20000}, Case{100, 1, 8192}}) {
    SCOPED_TRACE(c.vertices);
    // The vertices of the last case are still in the ring's list; without the clear the counts
    // would add up.
    ring.vertices.clear();
    for (uint32_t i = 0; i < c.vertices; ++i) ring.vertices.append(Point3{float(i), 0, 0});
    stream_ring_upload(&ring);
    EXPECT_EQ(ring.current, c.buffer);
    EXPECT_EQ(ring.counts[c.buffer], static_cast<int32_t>(c.vertices));
    EXPECT_EQ(ring.capacities[c.buffer], c.capacity);
    stream_ring_fence(&ring);
    EXPECT_NE(ring.fences[c.buffer], nullptr);
  }
  EXPECT_EQ(ring.capacities[1], 8192) << "only the buffer in turn grows";
  stream_ring_destroy(&ring);
}

TEST_F(RaceSceneDrawing, VisibleTreesComeNearestFirstAndAnEdgeTouchCounts) {
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  ObjectTree2D* trees = race_state.vegetation_tree;
  // A root of -1 is an empty tree. The search for a leaf further down has no bound of its own and
  // relies on there being one.
  ASSERT_NE(trees->root, -1);
  // The wide frustum and the rectangle of 1000 each way keep culling out of the first part, which
  // is about the order alone.
  see_everything();
  VisibleItemList& list = race_state.scene_batches.visible_items;
  const float eye[3] = {0, 0, 0};
  visible_items_collect(&list, trees, eye, AxisBox{-1000, -1000, 1000, 1000});
  ASSERT_GT(list.items.size, 1u);
  for (uint32_t i = 1; i < list.items.size; ++i)
    EXPECT_LE(list.items[i - 1].distance, list.items[i].distance);

  // A rectangle ending exactly on one leaf's box edge still collects that tree.
  int32_t node = 0;
  while (trees->nodes[node].height != 0) ++node;
  const AxisBox box = trees->nodes[node].box;
  const void* item = trees->nodes[node].payload;
  // The rectangle starts at the box's upper corner and runs away from it, so the two share a
  // single point; a strict comparison in the tree query would lose the tree.
  visible_items_collect(&list, trees, eye, AxisBox{box.max_x, box.max_y, box.max_x + 1, box.max_y + 1});
  bool found = false;
  for (const VisibleItem& entry : list.items) found |= entry.item == item;
  EXPECT_TRUE(found);
}

TEST_F(RaceSceneDrawing, AThemeWhoseFoliageOverflowsSixteenBitIndicesIsRefusedByName) {
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  // The track goes first, so that no loaded object depends on the tree kinds while they are
  // exchanged.
  race_unload_track();
  Theme& theme = *current_theme;
  ASSERT_GT(theme.tree_objects.size, 0u);
  const ThemeObject kind = theme.tree_objects[0];
  const Mesh* mesh = res_get_mesh(kind.mesh_foliage, false);
  // The count is a divisor below, so zero has to be ruled out.
  ASSERT_GT(mesh->vertex_count, 0);
  // The theme's object table points into its tree kinds: the test's kinds live in a list of their own.
  MicroVector<ThemeObject> kept = std::move(theme.tree_objects);
  theme.tree_objects = MicroVector<ThemeObject>();
  // The division rounds down, and the added 1 takes the sum past 65536, the number of vertices a
  // 16-bit index can reach: at 1000 vertices a kind, 66 kinds make 66000.
  const int32_t kinds = 65536 / mesh->vertex_count + 1;
  for (int32_t i = 0; i < kinds; ++i) theme.tree_objects.append(kind);
  VisibleItemList list;
  LogCapture log;
  EXPECT_FALSE(visible_items_create(&list, nullptr));
  EXPECT_TRUE(log.contains(theme.name));
  EXPECT_FALSE(visible_items_have_batch());
  // Moving the list back returns the original storage, so pointers into the tree kinds are valid
  // again for the tests that follow.
  theme.tree_objects = std::move(kept);
  // The same list is used again: a refusal must not spoil it for a later create.
  EXPECT_TRUE(visible_items_create(&list, nullptr));
  visible_items_destroy(&list);
}

}  // namespace

namespace {

// A camera at eye looking at target, with a 60-degree perspective from 1 to 400.
void look(const float eye[3], const float target[3]) {
  float view[16];
  test_look_at(eye, target, view);
  test_perspective(60, static_cast<float>(kTestDrawableWidth) / kTestDrawableHeight, 1, 400,
                   gfx_state.projection);
  // The projection must be in place by now: draw reads view_projection afterwards, and this call
  // is what brings the two matrices together.
  gfx_set_camera(view);
}

using SceneryPicture = std::vector<uint8_t>;

// Lets every culling test pass while the camera stays: the frustum's planes hold every point and its
// corners span a cube far larger than any track.
void cull_nothing() {
  // With a zero normal and an offset of 1 the plane equation gives 1 for every point, which is the
  // inner side.
  for (float* plane : gfx_state.frustum_planes) {
    plane[0] = plane[1] = plane[2] = 0;
    plane[3] = 1;
  }
  // The bits of i choose the signs of x, y and z: i = 5, binary 101, gives (1e6, -1e6, 1e6).
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) gfx_state.frustum_corners[i][k] = (i >> k) & 1 ? 1e6f : -1e6f;
}

// The ground and the scenery passes from eye to target, read back; with every_cell, nothing is
// culled.
SceneryPicture draw(const float eye[3], const float target[3], bool every_cell = false) {
  look(eye, target);
  // Must follow look: it replaces the planes and corners of the camera just set, but leaves
  // view_projection alone, so both kinds of picture show the same view.
  if (every_cell) cull_nothing();
  gl.ClearColor(0.4f, 0.6f, 0.9f, 1);
  // The clear value has to be set before gfx_clear, so that shadow volumes count from
  // kShadowStencilClear in each picture and not from what the last one left.
  gl.ClearStencil(kShadowStencilClear);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Uniforms belong to the program in use, so each of the three programs is made current and given
  // the matrices by itself.
  for (ShaderProgramId id : {SHADER_DECAL, SHADER_DECAL_TRANSPARENT, SHADER_FOLIAGE}) {
    gfx_use_program(id);
    gl.UniformMatrix4fv(shader_programs[id].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                        gfx_state.view_projection);
    gfx_set_model_matrix(gfx_identity_matrix());
  }
  ground_draw_race(race_state.ground);
  // No car here: the frame's ring starts empty.
  if (StreamRing* ring = race_state.scene_batches.shadow_rings[0]) ring->vertices.clear();
  // Collected anew after look, since the movables to draw depend on the camera of this picture.
  race_collect_visible_movables(0);
  race_draw_scenery_passes();
  race_draw_shadows_and_trees(0, eye);
  SceneryPicture rgba(static_cast<size_t>(kTestDrawableWidth) * kTestDrawableHeight * 4);
  gl.ReadPixels(0, 0, kTestDrawableWidth, kTestDrawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Whether the pixel at byte i differs by more than a little in any channel.
bool differs(const SceneryPicture& a, const SceneryPicture& b, size_t i) {
  // Alpha is left out, and a difference of exactly 8 still counts as equal.
  for (size_t k = 0; k < 3; ++k)
    if (std::abs(int(a[i + k]) - int(b[i + k])) > 8) return true;
  return false;
}

// Pixels that differ by more than a little in any channel.
int changed(const SceneryPicture& a, const SceneryPicture& b) {
  int count = 0;
  for (size_t i = 0; i < a.size(); i += 4) count += differs(a, b, i) ? 1 : 0;
  return count;
}

// Draws twice, the second time with the item taken away; the pixels it made.
template <typename T>
int pixels_of(T*& item, const float eye[3], const float target[3]) {
  // The item is taken by reference, so clearing it clears the race's own pointer and the passes
  // skip it. The pointer is put back before returning; otherwise the unload would no longer find
  // the item, and later pictures would lack it.
  const SceneryPicture with = draw(eye, target);
  T* saved = item;
  item = nullptr;
  const SceneryPicture without = draw(eye, target);
  item = saved;
  return changed(with, without);
}

TEST_F(RaceSceneDrawing, TheDefaultTrackAtDayShowsHousesWiresTreesAndTheirShadows) {
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  test_gfx_prepare();
  RaceSceneBatches& b = race_state.scene_batches;
  const float house_eye[3] = {100, 70, 18}, house[3] = {100, 110, 0};
  const float pole_eye[3] = {160, 5, 10}, poles[3] = {160, 32, 8};
  const float forest_eye[3] = {70, 150, 60}, forest[3] = {70, 215, 0};

  // The houses are in the scenery batches: without them only ground stays.
  std::vector<SceneryBatch*> scenery;
  // The batches are a list and not a single pointer, so pixels_of does not fit. Swapping with an
  // empty list hides them without destroying any, and the second swap brings them back.
  scenery.swap(b.scenery);
  const SceneryPicture bare = draw(house_eye, house);
  scenery.swap(b.scenery);
  EXPECT_GT(changed(draw(house_eye, house), bare), 500) << "the cottage";
  EXPECT_GT(pixels_of(b.shadow_volumes, house_eye, house), 200) << "the cottage's shadow";
  EXPECT_GT(pixels_of(b.wires, pole_eye, poles), 30) << "the wires";
  EXPECT_GT(pixels_of(race_state.vegetation_tree, forest_eye, forest), 500) << "the trees";
  EXPECT_GT(pixels_of(b.shadow_sprites, forest_eye, forest), 200) << "the trees' shadows";
}

// The culled scenery (cell batches, trees and movable objects) shows the same picture as with nothing
// culled, canopies and objects reaching into the view from beyond the ground it sees included.
TEST_F(RaceSceneDrawing, CullingLeavesOutOnlyWhatTheViewCannotShow) {
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  test_gfx_prepare();
  struct View {
    const char* what;
    float eye[3], target[3];
  };
  const View views[] = {
      {"the cottage", {100, 70, 18}, {100, 110, 0}},
      {"the poles", {160, 5, 10}, {160, 32, 8}},
      {"the forest", {70, 150, 60}, {70, 215, 0}},
      {"the track from high above", {-40, -40, 150}, {200, 200, 0}},
      {"low over the ground", {-10, 120, 2}, {300, 140, 0}},
  };
  for (const View& view : views) {
    const SceneryPicture culled = draw(view.eye, view.target);
    // No pixel may change, though each channel has the tolerance of differs. A batch, tree or
    // object culled wrongly would show as pixels that only the second picture has.
    EXPECT_EQ(changed(culled, draw(view.eye, view.target, true)), 0) << view.what;
  }
}

// Two trees of one kind, one behind the other as the eye sees them: where their foliage covers the
// same pixels the nearer one shows, as it does alone.
TEST_F(RaceSceneDrawing, WhereTwoTreesOverlapTheNearerShows) {
  ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
  test_gfx_prepare();
  const ObjectTree2D* forest = race_state.vegetation_tree;
  int32_t leaf = 0;
  while (forest->nodes[leaf].height != 0) ++leaf;
  const auto& model = *static_cast<const SceneryObject*>(forest->nodes[leaf].payload);
  ASSERT_NE(model.foliage_mesh, nullptr);
  // Eye and target are both put at half the height of the foliage, so the view is level and goes
  // straight into the crowns.
  const float crown = (model.foliage_mesh->z_min + model.foliage_mesh->z_max) / 2;
  auto planted = [&](float x, float y) {
    // The copy shares the model's foliage mesh, so both trees are of one kind and differ in place
    // alone.
    SceneryObject tree = model;
    tree.position[0] = x;
    tree.position[1] = y;
    tree.z = 0;
    // Comes after the new position: the copy still has the model's footprint, and this is the one
    // step that can renew it before the box goes into the grove.
    model_set_object_angle(&tree, 0.3f);
    return tree;
  };
  // Seen from (500, 491) along y, the near tree is 9 away and the far one 12 and 1 to the side, so
  // the crowns overlap but the far one still sticks out.
  SceneryObject near = planted(500, 500), far = planted(501, 503);
  const float eye[3] = {500, 491, crown}, target[3] = {500, 520, crown};
  auto trees_picture = [&](std::initializer_list<SceneryObject*> trees) {
    ObjectTree2D grove;
    aabb2d_init(&grove, 4, 8);
    // The grove holds pointers to the caller's trees, which therefore have to outlive the drawing.
    for (SceneryObject* tree : trees) aabb2d_insert(&grove, tree->footprint.box, static_cast<void*>(tree));
    VisibleItemList list;
    // An ASSERT would not compile here, because it returns without a value and this lambda returns
    // a picture.
    EXPECT_TRUE(visible_items_create(&list, &grove));
    look(eye, target);
    gl.ClearColor(0.4f, 0.6f, 0.9f, 1);
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gfx_use_program(SHADER_FOLIAGE);
    gl.UniformMatrix4fv(shader_programs[SHADER_FOLIAGE].uniform_locations[UNIFORM_PROJECTION_VIEW], 1,
                        GL_FALSE, gfx_state.view_projection);
    visible_items_draw(&list, &grove, eye);
    // Releases the list's own two arrays; visible_items_destroy is not called, as the loaded race
    // still has a list in use.
    list.items.destroy();
    list.found.destroy();
    aabb2d_destroy(&grove);
    SceneryPicture rgba(static_cast<size_t>(kTestDrawableWidth) * kTestDrawableHeight * 4);
    gl.ReadPixels(0, 0, kTestDrawableWidth, kTestDrawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  };
  // The empty sky shows which pixels a tree covers, and each tree alone shows how it looks
  // unhidden.
  const SceneryPicture sky = trees_picture({}), near_alone = trees_picture({&near}),
                       far_alone = trees_picture({&far}), both = trees_picture({&near, &far});
  int shared = 0, far_shows = 0, far_wins = 0;
  for (size_t i = 0; i < sky.size(); i += 4) {
    const bool near_covers = differs(near_alone, sky, i), far_covers = differs(far_alone, sky, i);
    shared += near_covers && far_covers;
    far_shows += !near_covers && far_covers && differs(both, sky, i);
    // A pixel covered by the near tree must look as in its own picture. With 0 expected, this
    // would mean nothing if the trees did not overlap, which is why shared has a lower bound.
    far_wins += near_covers && differs(both, near_alone, i);
  }
  EXPECT_GT(shared, 200) << "the far tree stands behind the near one";
  EXPECT_GT(far_shows, 100) << "and shows beside it";
  EXPECT_EQ(far_wins, 0);
}

TEST_F(RaceSceneDrawing, LoadingTheTrackAgainDrawsTheSameHousesAndTrees) {
  const float house_eye[3] = {100, 70, 18}, house[3] = {100, 110, 0};
  const float forest_eye[3] = {70, 150, 60}, forest[3] = {70, 215, 0};
  SceneryPicture houses, trees;
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    host = std::make_shared<FakeRaceHost>();
    ASSERT_TRUE(prepare(test_read_bundle_json("default_track.json")));
    test_gfx_prepare();
    // Puts the movable objects at their starting places, so that every round draws the same state.
    race_reset();
    const SceneryPicture house_frame = draw(house_eye, house);
    const SceneryPicture forest_frame = draw(forest_eye, forest);
    // The first load gives the reference and the two later ones are compared with it, so anything
    // left over from an earlier load would show.
    if (load == 0) {
      houses = house_frame;
      trees = forest_frame;
    } else {
      EXPECT_EQ(changed(houses, house_frame), 0);
      EXPECT_EQ(changed(trees, forest_frame), 0);
    }
    race_unload_track();
  }
}

TEST_F(RaceSceneDrawing, BridgesCastVolumeShadowsOnTheGround) {
  test_gfx_prepare();
  Json source = test_read_fixture_json("track/minimal_track.json");
  source["roads"][0]["points"] = Json::parse("[[100, 200], [200, 200], [300, 200]]");
  // The camera looks at x = 250, halfway between the road's second and third points, from 70 to
  // the side and 45 up.
  const float eye[3] = {250, 130, 45}, bridge[3] = {250, 200, 0};
  int flat = 0;
  for (bool raised : {false, true}) {
    SCOPED_TRACE(raised);
    // The second round needs the first one's track gone and its recorded calls forgotten before it
    // prepares again. In the first round there is nothing to unload.
    race_unload_track();
    host->calls.clear();
    if (raised) source["roads"][0]["bridges"] = Json::parse("[[1, 1]]");
    ASSERT_TRUE(prepare(track_source_to_document(source)));
    // Counts the pixels that vanish with the volumes. The flat round comes first and is the
    // measure for the raised one, which needs more than 200 pixels beyond it.
    const int shadow = pixels_of(race_state.scene_batches.shadow_volumes, eye, bridge);
    if (raised) {
      EXPECT_GT(shadow, flat + 200) << "the deck's shadow on the ground";
    } else {
      flat = shadow;  // the gates' and the area bounds' shadows in view, if any
    }
  }
}

}  // namespace
