// The track load against the real bundle: the default track, the load cases of small tracks written
// with the track writer, and the refusals that must leave the race empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/ground/ground_grid.h"
#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/model/shadow_batch.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/convex_shapes.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/rigid_body.h"
#include "common/race/race_state.h"
#include "common/race_physics/race_world.h"
#include "common/race_scenery/race_vegetation.h"
#include "common/resources/collision_table.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/road/road_json.h"
#include "common/road/road_queries.h"
#include "common/utils/codecs.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/fake_race_host.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_prepare_fixture.h"
#include "tools/trackwriter/track_source.h"

namespace {

// Parsing runs with exceptions off, so a missing or malformed file gives a discarded value and a
// failed expectation that names the path.
Json read_json(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  Json value = Json::parse(text.str(), nullptr, false);
  EXPECT_FALSE(value.is_discarded()) << path;
  return value;
}

// Both lookups are dereferenced unchecked, so the theme and the object have to exist. The result
// points into the shared theme, and a test that changes it must put the old value back for the
// tests after it.
ThemeObject* theme_object(const char* theme_name, const char* name) {
  Theme* theme = res_find_theme(theme_name);
  return theme->object_table[*res_find_theme_object(*theme, name)];
}

// The minimal fixture's source: one straight road from (100, 200) to (300, 200), 8 wide.
Json minimal_source() { return read_json(std::string(DUSTREK_FIXTURES_DIR) + "/track/minimal_track.json"); }

class RaceTrackLoad : public RacePrepareTest {
 protected:
  // Tests edit the readable source form, and the track writer turns it into the document that the
  // race loads.
  bool prepare_source(const Json& source) { return prepare(track_source_to_document(source)); }

  // Placed static objects of a theme special model.
  static std::vector<const SceneryObject*> placed(ThemeSpecialObject model) {
    // The search goes through the fixture's record of the load, not race_state.placed_objects,
    // because the race frees gates, bounds and other plain objects once their batches and
    // colliders exist. The pointers refer to elements of that record and hold only while it is
    // unchanged.
    std::vector<const SceneryObject*> found;
    for (const SceneryObject& object : placed_at_load) {
      if (object.object_index == static_cast<uint32_t>(model)) found.push_back(&object);
    }
    return found;
  }
};

// The race holds nothing of a track.
void expect_empty_race() {
  // The checks reach past race_state to the globals a load also sets: the physics world, its
  // contact callback, the slope rings and the ground textures. A refused load that left one of
  // them behind would leak into the next race.
  EXPECT_FALSE(race_state.track_loaded);
  EXPECT_EQ(race_state.roads.size, 0u);
  EXPECT_EQ(race_state.segment_trees.size, 0u);
  EXPECT_EQ(race_state.ground.size, 0u);
  EXPECT_EQ(race_state.vegetation_tree, nullptr);
  EXPECT_EQ(race_state.movable_tree, nullptr);
  EXPECT_EQ(race_state.movables.size, 0u);
  EXPECT_TRUE(race_state.scenery_groups.empty());
  EXPECT_EQ(race_state.placed_objects.size, 0u);
  EXPECT_EQ(phys_world, nullptr);
  EXPECT_EQ(phys_contact_added_callback, nullptr);
  EXPECT_EQ(hill_slope_rings, 0);
  EXPECT_EQ(ground_grid.surface_textures.size, 0u);
}

}  // namespace

TEST_F(RaceTrackLoad, TheDefaultTrackLoadsWithItsDecksWallsAndGates) {
  int posts = 0;
  // The observer is registered under this owner and its callback writes to the local counter, so
  // it is removed again at the end of the test.
  auto owner = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(owner, "kGameBuiltPhysicsAndGeometryNotification", nullptr,
                                                  [&](const Notification&) { ++posts; });
  LogCapture log;
  ASSERT_TRUE(prepare(read_json(std::string(DUSTREK_TEST_BUNDLE_DIR) + "/default_track.json")));
  EXPECT_EQ(host->count("racePrepareFailed"), 0);
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(log.contains("RACE_PREPARE: "));
  EXPECT_TRUE(log.contains("start 0.30000 / finish 7.60000"));

  int decks = 0, walls = 0, checkpoints = 0, finish = 0;
  for (const CollisionObject* object : phys_world->objects) {
    // Objects without a tag have a null user pointer, hence the check before each field. A
    // negative checkpoint_index means the object is no checkpoint.
    const auto* tag = static_cast<const ObjectTag*>(object->user_pointer);
    if (tag && tag->road_deck) ++decks;
    if (tag && tag->checkpoint_index >= 0) ++checkpoints;
    if (tag && tag->finish) ++finish;
    // Walls are told apart by what they are made of, a box shape with friction 0.2, and not by
    // their tag.
    if (dynamic_cast<const BoxShape*>(object->collision_shape) && object->friction == 0.2f) ++walls;
  }
  EXPECT_GE(decks, 2) << "the hill run and the bridge";
  EXPECT_EQ(walls, 4);
  EXPECT_EQ(checkpoints, 2);
  EXPECT_EQ(finish, 1);
  EXPECT_EQ(race_state.roads.size, 2u);
  EXPECT_EQ(race_state.movables.size, 5u) << "two hay bales of two and a sign";
  EXPECT_NE(race_state.vegetation_tree->root, -1);
  EXPECT_EQ(placed(THEME_OBJECT_PODSLOUPEK).size(), 2u) << "the checkpoint on the bridge deck";
  EXPECT_EQ(hill_slope_rings, 5);
  // The batches and colliders are built: the roads keep their outlines but no vertex lists.
  for (const Road* road : race_state.roads) {
    for (const RoadSegment& s : road->segments) {
      // The sizes are unsigned, so a sum of zero means that each of these lists is empty.
      EXPECT_EQ(s.road_mesh.size + s.left_side_mesh.size + s.hill_slope_mesh.size + s.left_parapet_mesh.size +
                    s.road_blend_mesh.size + s.left_border_mesh.size,
                0u);
      // An emptied list could still hold its storage; the null pointer shows that the memory was
      // given back.
      EXPECT_EQ(s.road_mesh.data, nullptr);
    }
    // Its arc tables, thousands on a large road, hold only their entries.
    for (const auto& table : road->arctables) {
      EXPECT_GT(table.size, 0u);
      EXPECT_EQ(table.capacity, table.size);
    }
  }
  EXPECT_GT(race_state.roads[0]->segments[0].arc_samples.size, 0u);
  NotificationCenter::defaultCenter().removeObserver(owner);
}

TEST_F(RaceTrackLoad, LightAngleRoadsAndDirection) {
  Json source = minimal_source();
  ASSERT_TRUE(prepare_source(source));
  EXPECT_NEAR(gfx_state.sun_azimuth, 45.0f, 1e-4f) << "no horiz_light_angle";
  race_unload_track();

  // "road" as one dictionary, then as an array of three in order.
  Json document = track_source_to_document(source);
  // Json's assignment takes its argument by value, so the element is copied before the array that
  // holds it is replaced.
  document["road"] = document["road"][0];
  // A fresh host starts with default settings and no recorded calls, so nothing carries over from
  // the preparation before.
  host = std::make_shared<FakeRaceHost>();
  ASSERT_TRUE(prepare(document));
  EXPECT_EQ(race_state.roads.size, 1u);
  race_unload_track();
  Json second = source["roads"][0], third = source["roads"][0];
  second["points"] = {{100, 100}, {300, 100}};
  // Marked secondary, the two added roads leave the first as the main road, the one with start and
  // finish.
  second["secondary"] = true;
  third["points"] = {{100, 300}, {300, 300}};
  third["secondary"] = true;
  source["roads"] = {source["roads"][0], second, third};
  host = std::make_shared<FakeRaceHost>();
  ASSERT_TRUE(prepare_source(source));
  ASSERT_EQ(race_state.roads.size, 3u);
  // The expected heights of the first points are 200 for road 0, 200 - 100 = 100 for road 1 and
  // 200 + 100 = 300 for road 2, which shows that the array order is kept.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(race_state.roads[i]->points[0].position.y, 200.0f - (i == 1) * 100 + (i == 2) * 100);
  race_unload_track();

  // A reversed race swaps start and finish and meets the checkpoints in reverse.
  source = minimal_source();
  source["roads"][0]["start"] = 0.2;
  source["roads"][0]["finish"] = 0.8;
  source["roads"][0]["checkpoints"] = {0.4, 0.6};
  host = std::make_shared<FakeRaceHost>();
  // Direction 2 is the reversed race. Start 0.2 and finish 0.8 trade places and the checkpoints
  // 0.4, 0.6 are listed as 0.6, 0.4; the parameters themselves are not mirrored. The gates turn by
  // half a circle, and their heading is compared without its sign because pi and -pi face the same
  // way.
  host->race_direction = 2;
  ASSERT_TRUE(prepare_source(source));
  const Road& road = *race_state.roads[0];
  EXPECT_FLOAT_EQ(road.start, 0.8f);
  EXPECT_FLOAT_EQ(road.finish, 0.2f);
  ASSERT_EQ(road.checkpoints.size, 2u);
  EXPECT_FLOAT_EQ(road.checkpoints[0], 0.6f);
  EXPECT_FLOAT_EQ(road.checkpoints[1], 0.4f);
  // Every gate faces against the spline.
  for (const SceneryObject* gate : placed(THEME_OBJECT_START))
    EXPECT_NEAR(std::fabs(gate->heading), 3.14159f, 1e-3f);
}

TEST_F(RaceTrackLoad, NoForestAndAnEmptyBlobLeaveOnlyGatesAndBounds) {
  ASSERT_TRUE(prepare_source(minimal_source()));
  // The tree object exists even without a forest; a root of -1 means that it has no nodes.
  EXPECT_EQ(race_state.vegetation_tree->root, -1);
  EXPECT_EQ(race_state.movables.size, 0u);
  EXPECT_FALSE(placed(THEME_OBJECT_BOUNDS).empty());
  for (const SceneryObject& object : placed_at_load) {
    EXPECT_TRUE(object.object_index == THEME_OBJECT_BOUNDS || object.object_index == THEME_OBJECT_START ||
                object.object_index == THEME_OBJECT_CIL)
        << object.object_index;
  }
}

TEST_F(RaceTrackLoad, ABlobWithoutSignatureIsReadAsVersionZero) {
  Json document = track_source_to_document(minimal_source());
  std::vector<uint8_t> blob;
  // The blob is one bare record of 20 bytes: a four-byte name length, the four letters of the name
  // and three floats. The loader finds the length 4 where a signature would stand, which is why
  // the log reports 0x4.
  const uint32_t length = 4;
  const float values[3] = {200, 150, 0};
  blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(&length),
              reinterpret_cast<const uint8_t*>(&length) + 4);
  blob.insert(blob.end(), {'r', 'o', 'c', 'k'});
  blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(values),
              reinterpret_cast<const uint8_t*>(values) + 12);
  document["scenery"] =
      utils_base64_encode(byte_buffer_from_bytes(blob.data(), static_cast<int32_t>(blob.size())));
  // The length field the writer made belongs to the replaced blob and would not match this one.
  document.erase("scenerylen");
  LogCapture log;
  ASSERT_TRUE(prepare(document));
  EXPECT_TRUE(log.contains("stary track format! (signature=0x4)"));
  EXPECT_TRUE(log.contains("track data version: 0"));
  const uint32_t rock = *res_find_theme_object(*current_theme, "rock");
  EXPECT_EQ(std::count_if(placed_at_load.begin(), placed_at_load.end(),
                          [&](const SceneryObject& o) { return o.object_index == rock; }),
            1);
}

TEST_F(RaceTrackLoad, APileOfThreeStacksItsCopies) {
  // A reference into the shared theme: the pile is raised to 3 before the load reads it and set
  // back right after.
  ThemeObject& haybale = *theme_object("theme1", "haybale");
  const int32_t pile = haybale.pile;
  haybale.pile = 3;
  Json source = minimal_source();
  source["scenery"] = {{"haybale", 200, 150, 0}};
  ASSERT_TRUE(prepare_source(source));
  haybale.pile = pile;
  ASSERT_EQ(race_state.movables.size, 3u);
  const Mesh* mesh = race_state.movables[0]->mesh;
  // Each copy stands one mesh height above the one below, and subtracting z_min puts the lowest
  // vertex of the first on the ground. With z_min -0.5 and z_max 0.5 the positions would be 0.5,
  // 1.5 and 2.5.
  const float height = mesh->z_max - mesh->z_min;
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(race_state.movables[k]->position[0], 200.0f);
    EXPECT_NEAR(race_state.movables[k]->position[2], static_cast<float>(k) * height - mesh->z_min, 1e-4f)
        << k;
  }
}

TEST_F(RaceTrackLoad, TreesStayOffTheRoadByHalfItsWidthAndNineOnABridge) {
  struct Case {
    bool bridge;
    float distance;  // from the centre line to the tree's footprint
    bool stays;
  };
  // The road is 8 wide, so the limit is 4 from the centre line: 4.4 stays and 3.9 goes. A bridge
  // counts as 9 wide and moves the limit to 4.5, so 4.4 goes and 4.6 stays.
  const Case cases[] = {{false, 4.4f, true}, {false, 3.9f, false}, {true, 4.4f, false}, {true, 4.6f, true}};
  for (const Case& c : cases) {
    Json source = minimal_source();
    if (c.bridge) source["roads"][0]["bridges"] = {{0, 0}};
    host = std::make_shared<FakeRaceHost>();
    ASSERT_TRUE(prepare_source(source));
    auto* tree = new SceneryObject{};
    tree->position[0] = 200;
    // The centre line runs at y 200 and the footprint reaches 0.5 from its centre, so adding 0.5
    // puts the footprint's near edge exactly at the case's distance.
    tree->position[1] = 200 + c.distance + 0.5f;
    tree->footprint = {{200, tree->position[1]}, 0.5f, 0.5f, {1, 0}, {0, 1}, {}};
    // The box is derived from the rectangle's centre, extents and axes, so it can be computed only
    // once they are set.
    tree->footprint.box = geom_rect_corner_box(tree->footprint);
    MicroVector<SceneryObject*> trees;
    trees.append(tree);
    race_filter_vegetation(&trees);
    // The minimal track has no forest, so the root tells about this one tree alone.
    EXPECT_EQ(race_state.vegetation_tree->root != -1, c.stays) << c.bridge << " " << c.distance;
    race_unload_track();
  }
}

TEST_F(RaceTrackLoad, GateModelsFollowTheRoadWidth) {
  struct Case {
    int width;
    bool bridge;
    const char* model;
  };
  // A road of 7 gets the 8-wide gate, and the same road on a bridge gets the 9-wide one, in line
  // with the least width of 9 for a bridge. A width of 12 has a model of its own.
  const Case cases[] = {{7, false, "start8.mlz"}, {7, true, "start9.mlz"}, {12, false, "start12.mlz"}};
  for (const Case& c : cases) {
    Json source = minimal_source();
    source["roads"][0]["width"] = c.width;
    if (c.bridge) source["roads"][0]["bridges"] = {{0, 0}};
    host = std::make_shared<FakeRaceHost>();
    ASSERT_TRUE(prepare_source(source));
    ASSERT_EQ(placed(THEME_OBJECT_START).size(), 1u);
    EXPECT_STREQ(placed(THEME_OBJECT_START)[0]->mesh->name, c.model);
    race_unload_track();
  }
}

TEST_F(RaceTrackLoad, AGateOnTheDeckGetsPostsAndOneOnTheRampStandsOnTheGround) {
  Json source = minimal_source();
  source["roads"][0]["bridges"] = {{0, 0}};
  source["roads"][0]["start"] = 0.5;
  ASSERT_TRUE(prepare_source(source));
  // Parameter 0.5 is the middle of the bridge, where the deck stands 3.5 high; the gate and its
  // two posts are expected at that height.
  ASSERT_NEAR(road_get_height(*race_state.roads[0], 0.5f), 3.5f, 1e-4f);
  ASSERT_EQ(placed(THEME_OBJECT_START).size(), 1u);
  EXPECT_NEAR(placed(THEME_OBJECT_START)[0]->z, 3.5f, 1e-4f);
  ASSERT_EQ(placed(THEME_OBJECT_PODSLOUPEK).size(), 2u);
  for (const SceneryObject* post : placed(THEME_OBJECT_PODSLOUPEK)) EXPECT_NEAR(post->z, 3.5f, 1e-4f);
  // A parameter on the entry ramp where the road stands 1.5 high.
  float ramp = -1;
  // The scan walks up the ramp in steps of 0.0005 and keeps the first parameter whose height is
  // within 0.02 of 1.5; -1 means not found yet. It reads the loaded road, so it has to finish
  // before the unload.
  for (float t = 0.0f; t < 0.5f && ramp < 0; t += 0.0005f) {
    if (std::fabs(road_get_height(*race_state.roads[0], t) - 1.5f) < 0.02f) ramp = t;
  }
  ASSERT_GT(ramp, 0.0f);
  race_unload_track();

  source["roads"][0]["start"] = ramp;
  host = std::make_shared<FakeRaceHost>();
  ASSERT_TRUE(prepare_source(source));
  ASSERT_EQ(placed(THEME_OBJECT_START).size(), 1u);
  // On the ramp the gate ignores the road's height of about 1.5 and stays at ground level, and
  // without a deck under it there are no posts.
  EXPECT_EQ(placed(THEME_OBJECT_START)[0]->z, 0.0f);
  EXPECT_TRUE(placed(THEME_OBJECT_PODSLOUPEK).empty());
}

TEST_F(RaceTrackLoad, ObjectsSettleOnHills) {
  Json source = minimal_source();
  // The middle point puts a spline point at x 200, where the rock is placed, on top of the hill.
  source["roads"][0]["points"] = {{100, 200}, {200, 200}, {300, 200}};
  source["roads"][0]["hills"] = {{0, 1, 8}};
  source["scenery"] = {{"rock", 200, 200, 0}, {"haybale", 190, 200, 0}};
  ASSERT_TRUE(prepare_source(source));
  const uint32_t rock = *res_find_theme_object(*current_theme, "rock");
  const auto it = std::find_if(placed_at_load.begin(), placed_at_load.end(),
                               [&](const SceneryObject& o) { return o.object_index == rock; });
  ASSERT_NE(it, placed_at_load.end());
  EXPECT_GT(it->z, 3.0f) << "on the hill top of level 8";
  // Element 14 is the vertical translation of the model matrix. It has to follow the settled
  // height, or the rock would be drawn at another height than the one it stands at.
  EXPECT_EQ(it->model_matrix[14], it->z);
  ASSERT_GE(race_state.movables.size, 1u);
  EXPECT_GT(race_state.movables[0]->position[2], 3.0f);
}

TEST_F(RaceTrackLoad, AMassOnAnEntryWithoutABodyShapePlacesTheObjectStatic) {
  // The entry is shared by the whole collision table, so its type and mass are saved here and
  // written back after the loop.
  CollisionPhysics& entry = *collision_table.find("forest_rock.mlz");
  const uint32_t type = entry.type;
  const float mass = entry.mass;
  // A mass alone would ask for a movable body, but neither of these types gives a shape that a
  // moving body can use. The load then succeeds with no movables instead of refusing the track.
  for (uint32_t no_body : {uint32_t(COLLISION_NONE), uint32_t(COLLISION_TRIMESH)}) {
    entry.type = no_body;
    entry.mass = 40;
    Json source = minimal_source();
    source["scenery"] = {{"rock", 200, 150, 0}};
    host = std::make_shared<FakeRaceHost>();
    ASSERT_TRUE(prepare_source(source));
    EXPECT_EQ(race_state.movables.size, 0u) << no_body;
    race_unload_track();
  }
  entry.type = type;
  entry.mass = mass;
}

TEST_F(RaceTrackLoad, ARefusedPreparationTellsTheScreenAndLeavesNothing) {
  const Json minimal = minimal_source();
  struct Case {
    const char* why;
    Json document;
  };
  std::vector<Case> cases;
  // Two ways to spoil a track: this one edits the source before the writer converts it, and
  // document_with edits the finished document, which allows keys to be removed or broken after the
  // writer has run. Both work on a copy, so the cases do not affect each other.
  auto with = [&](auto change) {
    Json source = minimal;
    change(source);
    return track_source_to_document(source);
  };
  auto document_with = [&](auto change) {
    Json document = track_source_to_document(minimal);
    change(document);
    return document;
  };
  cases.push_back({"no theme", document_with([](Json& d) { d.erase("theme"); })});
  cases.push_back({"unknown theme", document_with([](Json& d) { d["theme"] = "theme9"; })});
  cases.push_back({"area size not offered", document_with([](Json& d) { d["area"] = {5, 5}; })});
  cases.push_back({"no road", document_with([](Json& d) { d.erase("road"); })});
  cases.push_back({"road refused", document_with([](Json& d) { d["road"][0]["first"] = "!"; })});
  cases.push_back({"unknown road surface", with([](Json& s) { s["roads"][0]["surface"]["road"] = "lava"; })});
  cases.push_back({"main road of one point", document_with([](Json& d) {
                     // A road of a single point is built by hand and saved straight to Json. The
                     // road is destroyed only after the document holds its saved form.
                     Road one;
                     road_append_point(&one, {100, 200});
                     d["road"] = road_save_json(&one);
                     road_destroy(&one);
                   })});
  cases.push_back({"main road without a finish", with([](Json& s) { s["roads"][0]["finish"] = 5.0; })});
  cases.push_back({"no scenery", document_with([](Json& d) { d.erase("scenery"); })});
  cases.push_back({"unknown object", with([](Json& s) { s["scenery"] = {{"dragon", 200, 150, 0}}; })});
  cases.push_back({"a gate placed by the track", with([](Json& s) {
                     s["scenery"] = {{"start", 200, 150, 0}};
                   })});
  cases.push_back({"object outside the area", with([](Json& s) { s["scenery"] = {{"rock", 200, 900, 0}}; })});
  cases.push_back({"movable outside the area", with([](Json& s) {
                     s["scenery"] = {{"haybale", -300, 100, 0}};
                   })});
  cases.push_back({"no gate model that wide", with([](Json& s) { s["roads"][0]["width"] = 20; })});
  // The loop runs to 2000 inclusive and places 2001 poles in rows of 300: x goes from 10 to 309
  // and y from 20 to 26, so their positions stay inside the area and only their number is at
  // fault.
  cases.push_back({"too many poles", with([](Json& s) {
                     s["scenery"] = Json::array();
                     for (int i = 0; i <= 2000; ++i)
                       s["scenery"].push_back({"electric_pole", 10 + i % 300, 20 + i / 300, 0});
                   })});
  for (Case& c : cases) {
    SCOPED_TRACE(c.why);
    // With a new host for each case, the count of one failure call belongs to that case alone.
    host = std::make_shared<FakeRaceHost>();
    LogCapture log;
    EXPECT_FALSE(prepare(c.document));
    EXPECT_EQ(host->count("racePrepareFailed"), 1);
    expect_empty_race();
  }
}

TEST_F(RaceTrackLoad, AScreenGoneBeforeThePreparationGetsNothing) {
  auto gone = std::make_shared<FakeRaceHost>();
  std::weak_ptr<RaceHost> weak = gone;
  // The reset drops the only owner, so the weak pointer has already expired when the preparation
  // starts.
  gone.reset();
  LogCapture log;
  // The preparation is called directly because the fixture's prepare works with its own living
  // host.
  race_prepare(weak, std::make_shared<const Json>(track_source_to_document(minimal_source())));
  expect_empty_race();
  EXPECT_EQ(race_state.host.call(&RaceHost::getRaceType), 0) << "a gone screen answers zero";
}

namespace {

// largest_vz is the greatest vertical speed in either direction once the box has settled, and
// final_vx is the speed along x left after the last step.
struct Slide {
  float largest_vz = 0.0f;
  float final_vx = 0.0f;
};

// A frictionless box pushed along a hill deck, across its triangles' shared edges.
Slide slide_along_the_deck(float x0, float y0, float vx, float vy) {
  // The body only points to this shape, so the shape has to outlive it; the body is deleted before
  // the function returns.
  BoxShape shape({0.5f, 0.5f, 0.5f});
  RigidBodyInfo info;
  info.mass = 1.0f;
  info.collision_shape = &shape;
  info.friction = 0.0f;
  // The inertia depends on the mass and the shape and has to be in the info before setup reads it.
  shape.calculate_local_inertia(1.0f, info.local_inertia);
  auto* box = new RigidBody();
  EXPECT_TRUE(box->setup(info));
  Transform start;
  // The box reaches 0.5 from its centre, so the centre starts that far above the ground and the
  // box rests on the deck instead of inside it.
  start.origin = {x0, y0, phys_query_ground_height(x0, y0) + 0.5f};
  box->set_world_transform(start);
  box->linear_velocity.x = vx;
  box->linear_velocity.y = vy;
  phys_world->add_rigid_body(box, kRaceMovableGroup, kRaceMovableMask);
  Slide slide;
  for (int step = 0; step < 90; ++step) {
    // Gravity is added by hand before each step and the total is cleared after it; without the
    // clearing, the force would pile up from step to step.
    box->total_force = box->total_force + box->gravity_force;
    phys_world->step_simulation();
    box->total_force = {};
    // The first 20 steps are left out so that the box's settling on the slope does not count as a
    // bump.
    if (step >= 20) slide.largest_vz = std::max(slide.largest_vz, std::fabs(box->linear_velocity.z));
  }
  slide.final_vx = box->linear_velocity.x;
  // The world must let go of the box before it is deleted, or it would keep a dangling pointer.
  phys_world->remove_object(box);
  delete box;
  return slide;
}

}  // namespace

TEST_F(RaceTrackLoad, ABodyCrossingTheDeckEdgesKeepsItsSpeedAndShadowsAskThePhysicsGround) {
  Json source = minimal_source();
  source["roads"][0]["points"] = {{100, 200}, {160, 200}, {240, 200}, {300, 200}};
  source["roads"][0]["hills"] = {{0, 2, 8}};
  ASSERT_TRUE(prepare_source(source));
  EXPECT_EQ(shadow_ground_height, &phys_query_ground_height);
  // Shadows take their ground height from the physics world, so on the hill they land on the deck,
  // about 4 high here, and not on the flat ground below.
  EXPECT_NEAR(shadow_ground_height(200, 200), 4.0f, 0.05f);
  // Along the deck from before its top, across the edges between its strips.
  const Slide corrected = slide_along_the_deck(130, 200, 8, 0);
  // Without the contact callback the same slide shows the uncorrected behaviour. The box hits the
  // edges shared by neighbouring triangles, is thrown up and loses speed, which proves that the
  // callback makes the difference and not a smooth deck.
  phys_contact_added_callback = nullptr;
  const Slide raw = slide_along_the_deck(130, 200, 8, 0);
  EXPECT_LT(raw.final_vx, 7.5f) << "the edges throw the box up and take its speed";
  EXPECT_GT(raw.largest_vz, 1.0f);
  EXPECT_LT(corrected.largest_vz, 0.6f);
  EXPECT_GT(corrected.final_vx, 7.9f);
  race_unload_track();
  // The query needs a physics world, so the unload must take the pointer away together with it.
  EXPECT_EQ(shadow_ground_height, nullptr);
}

TEST_F(RaceTrackLoad, AnObjectClearsTheTreesItsFootprintOverlaps) {
  ASSERT_TRUE(prepare_source(minimal_source()));
  // Three trees under a rectangle turned by 45 degrees, and one inside its box but beside it.
  const float diagonal = std::sqrt(0.5f);
  const OrientedRect rect = [&] {
    // The rectangle reaches 6 along the diagonal and 1 across it, so its box reaches (6 + 1) *
    // 0.707, about 4.95, from the centre on both axes.
    OrientedRect r{{200, 150}, 6, 1, {diagonal, diagonal}, {-diagonal, diagonal}, {}};
    r.box = geom_rect_corner_box(r);
    return r;
  }();
  MicroVector<SceneryObject*> trees;
  // The first three trees lie on the diagonal through the centre. The last is offset by (4, -4),
  // inside the box's 4.95 but about 5.7 across the diagonal, far beyond the reach of 1. A test of
  // boxes alone would remove it too.
  for (const Vec2 at : {Vec2{198, 148}, Vec2{200, 150}, Vec2{203, 153}, Vec2{204, 146}}) {
    auto* tree = new SceneryObject{};
    tree->position[0] = at.x;
    tree->position[1] = at.y;
    tree->footprint = {at, 0.4f, 0.4f, {1, 0}, {0, 1}, {}};
    tree->footprint.box = geom_rect_corner_box(tree->footprint);
    trees.append(tree);
  }
  // The trees stand at y 153 or lower, well clear of the road at y 200, so this step keeps the
  // four of them and the removal below is the rectangle's work.
  race_filter_vegetation(&trees);
  race_clear_scenery_in_rect(rect);
  MicroVector<void*> left;
  aabb2d_query_box(race_state.vegetation_tree, {0, 0, 400, 400}, &left);
  ASSERT_EQ(left.size, 1u);
  EXPECT_EQ(static_cast<SceneryObject*>(left[0])->position[0], 204.0f);
  left.destroy();
}

TEST_F(RaceTrackLoad, EveryObjectATrackMayNameIsPlaced) {
  Json source = minimal_source();
  source["scenery"] = Json::array();
  const Theme& theme = *res_find_theme("theme1");
  size_t placeable = 0;
  for (uint32_t i = 0; i < theme.object_table.size; ++i) {
    const ThemeObject& object = *theme.object_table[i];
    if (object.mesh_count > 1) continue;  // the gates, placed by the race
    // The objects go on a grid of 30 columns, 12 apart, to stay inside the area. Number 31 lands
    // at x 20 + 12 = 32 and y 40 + 12 = 52.
    source["scenery"].push_back({object.name, 20 + 12 * (i % 30), 40 + 12 * (i / 30), 15});
    ++placeable;
  }
  ASSERT_GT(placeable, 15);
  LogCapture log;
  ASSERT_TRUE(prepare_source(source));
  // The theme's table also holds "bounds", so the loop above placed one and counted it as
  // placeable; without the subtraction it would enter the sum twice.
  const size_t area_bounds = placed(THEME_OBJECT_BOUNDS).size() - 1;  // one "bounds" came from the track
  EXPECT_EQ(placed_at_load.size() + race_state.movables.size, area_bounds + 2 + placeable + 1)
      << "every object, the area bounds, the start and finish gates, and a second hay bale of the pile";
}

TEST_F(RaceTrackLoad, OnlyObjectsWithASecondMeshAndTheTreesOutliveTheLoadAndAllStillCollide) {
  Json source = minimal_source();
  source["scenery"] = {{"rock", 200, 150, 0}, {"tree1", 150, 150, 0}};
  source["forest"] = {{20, 20, 120, 120, 1}};
  ASSERT_TRUE(prepare_source(source));
  const uint32_t rock = *res_find_theme_object(*current_theme, "rock");
  const uint32_t tree = *res_find_theme_object(*current_theme, "tree1");
  // The record made at load time shows that the rock and the tree were placed at all. Without it,
  // an object that was never placed would look the same as one freed afterwards.
  auto count_at_load = [&](uint32_t index) {
    return std::count_if(placed_at_load.begin(), placed_at_load.end(),
                         [&](const SceneryObject& o) { return o.object_index == index; });
  };
  ASSERT_EQ(count_at_load(rock), 1);
  ASSERT_EQ(count_at_load(tree), 1);
  ASSERT_FALSE(placed(THEME_OBJECT_BOUNDS).empty());
  ASSERT_EQ(placed(THEME_OBJECT_START).size(), 1u);

  // The rock, the bounds and the gates are gone; the track's tree keeps its foliage.
  ASSERT_EQ(race_state.placed_objects.size, 1u);
  const SceneryObject& kept = *race_state.placed_objects[0];
  EXPECT_EQ(kept.object_index, tree);
  EXPECT_NE(kept.foliage_mesh, nullptr);
  EXPECT_EQ(kept.position[0], 150.0f);
  // Groups exist for plain scenery that is drawn in batches, and this track's one remaining object
  // does not form one.
  EXPECT_TRUE(race_state.scenery_groups.empty());

  // The forest stays whole in its tree.
  MicroVector<void*> forest;
  aabb2d_query_box(race_state.vegetation_tree, {0, 0, 400, 400}, &forest);
  ASSERT_GT(forest.size, 10u);
  const SceneryObject* trunk = nullptr;
  for (void* payload : forest) {
    const auto* object = static_cast<const SceneryObject*>(payload);
    EXPECT_NE(object->foliage_mesh, nullptr);
    // Each forest tree has foliage but not each has a trunk mesh, so the search keeps one with a
    // trunk, whose collider the height query below can find.
    if (object->mesh) trunk = object;
  }
  ASSERT_NE(trunk, nullptr);

  // Freed or kept, each stands in the collision world.
  EXPECT_GT(phys_query_ground_height(200, 150), 0.2f) << "the freed rock";
  // The height query sees only colliders, so a result well above the flat ground means that the
  // object's collider is still there, whether or not its scenery object was freed.
  EXPECT_GT(phys_query_ground_height(150, 150), 1.0f) << "the kept tree";
  EXPECT_GT(phys_query_ground_height(trunk->position[0], trunk->position[1]), 1.0f) << "a forest tree";
  forest.destroy();
}
