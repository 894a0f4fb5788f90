// The editor's default tracks open in the editor and race, as they stand and under every area size a
// new track may take: the editor writes the chosen size and theme into the default track of the theme.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/dynamics_world.h"
#include "common/race/race_state.h"
#include "common/race_physics/race_world.h"
#include "common/road/road.h"
#include "common/track_document/track_document.h"
#include "tests/support/bundle_files.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/race_prepare_fixture.h"

namespace {

// Loads the default tracks of the bundle into the real editor and the real race set-up and checks
// the state they leave behind. A pass takes the track's `track_data`, in most tests stamps one
// entry of `area_sizes` and the theme into a copy, and hands it to `editor_prepare` or to the
// fixture's `prepare`. The results are read from globals (`editor_state`, `race_state`,
// `phys_world`), so a pass that runs to its end closes with `editor_destroy` or
// `race_unload_track` before the next one loads.
struct DefaultTrack {
  const char* file;
  const char* theme;
};
const DefaultTrack kTracks[] = {
    {"track1.json", "theme1"}, {"track2.json", "theme2"}, {"track3.json", "theme3"}};

// The default track as a new track of that size starts from it.
Json resized(const Json& document, const Json& size, const char* theme) {
  // Works on a copy because the callers start from the same document for every size. Roads and
  // scenery keep their coordinates; nothing is scaled to the new area.
  Json copy = document;
  copy["area"] = Json::array({size.at(0), size.at(1)});
  copy["theme"] = theme;
  return copy;
}

std::string describe(const char* file, const Json& size) { return std::string(file) + " on " + size.dump(); }

// A box that touches the border of the area still counts as inside.
bool inside(const AxisBox& box, float width, float height) {
  return box.min_x >= 0 && box.min_y >= 0 && box.max_x <= width && box.max_y <= height;
}

// One point outside fails the whole outline; an empty list passes.
bool inside(const MicroVector<Vec2>& points, float width, float height) {
  for (Vec2 p : points) {
    if (p.x < 0 || p.y < 0 || p.x > width || p.y > height) return false;
  }
  return true;
}

class EditorDefaultTracksOpen : public testing::Test {
 protected:
  // Lives as long as the test, so it is built before the first `editor_prepare` and outlives the
  // last `editor_destroy`.
  EditorTestScene scene_;
};

TEST_F(EditorDefaultTracksOpen, EveryTrackOpensWhollyInsideEveryAreaSize) {
  const Json resources = test_read_bundle_json("resources.json");
  for (const DefaultTrack& track : kTracks) {
    const Json document = test_read_bundle_json(track.file).at("track_data");
    // `resized` leaves the scenery alone, so one count per track serves for all its sizes.
    const size_t objects = track_document_scenery(document)->records.size();
    for (const Json& size : resources.at("area_sizes")) {
      SCOPED_TRACE(describe(track.file, size));
      // Fatal on failure, since everything below reads the editor state this call fills. The empty
      // weak pointer means that no delegate listens.
      ASSERT_TRUE(
          editor_prepare(std::weak_ptr<EditorDelegate>(), resized(document, size, track.theme), 1.0f));
      // Sizes are in cells of 400 units: 2 by 3 cells would give 800 by 1200.
      const float width = size.at(0).get<float>() * 400, height = size.at(1).get<float>() * 400;
      ASSERT_EQ(editor_state.roads.size, 2u);
      for (const Road* road : editor_state.roads) {
        for (const RoadSegment& segment : road->segments) {
          EXPECT_TRUE(inside(segment.left_edge, width, height) && inside(segment.right_edge, width, height));
          // The borders lie beside the road edges, so they are checked as well as the edges
          // themselves.
          EXPECT_TRUE(inside(segment.left_border_edge, width, height) &&
                      inside(segment.right_border_edge, width, height));
        }
      }
      EXPECT_EQ(editor_state.objects.size(), objects) << "every object kept";
      for (const EditorSceneryObject* object : editor_state.objects)
        EXPECT_TRUE(inside(object->footprint.box, width, height)) << object->name;
      // Both gates are dereferenced below, hence the fatal checks.
      ASSERT_NE(editor_state.start_gate, nullptr);
      ASSERT_NE(editor_state.finish_gate, nullptr);
      EXPECT_TRUE(inside(editor_state.start_gate->footprint.box, width, height));
      EXPECT_TRUE(inside(editor_state.finish_gate->footprint.box, width, height));
      EXPECT_GE(editor_state.checkpoints.size(), 1u);
      for (const EditorSceneryObject* gate : editor_state.checkpoints)
        EXPECT_TRUE(inside(gate->footprint.box, width, height));
      editor_destroy();
    }
  }
}

class EditorDefaultTracksRace : public RacePrepareTest {
 protected:
  // A race of the document on a fresh screen, which hears nothing of the races before.
  bool prepare_fresh(const Json& document) {
    host = std::make_shared<FakeRaceHost>();
    // A race counts as prepared only if the call succeeds and the host was not told of a failure
    // as well.
    return prepare(document) && host->count("racePrepareFailed") == 0;
  }
};

TEST_F(EditorDefaultTracksRace, EveryTrackRacesWithItsGatesSceneryAndForest) {
  for (const DefaultTrack& default_track : kTracks) {
    SCOPED_TRACE(default_track.file);
    ASSERT_TRUE(prepare_fresh(test_read_bundle_json(default_track.file).at("track_data")));
    EXPECT_EQ(race_state.roads.size, 2u);
    EXPECT_GE(placed_at_load.size(), 10u);
    EXPECT_NE(race_state.vegetation_tree->root, -1) << "the forest";
    int checkpoints = 0, finish = 0;
    for (const CollisionObject* object : phys_world->objects) {
      // An object without a tag has a null pointer here and is skipped. The cast is unchecked, so
      // it relies on a set `user_pointer` being an `ObjectTag`.
      const auto* tag = static_cast<const ObjectTag*>(object->user_pointer);
      if (tag && tag->checkpoint_index >= 0) ++checkpoints;
      if (tag && tag->finish) ++finish;
    }
    EXPECT_GE(checkpoints, 1);
    EXPECT_EQ(finish, 1);
    race_unload_track();
  }
}

TEST_F(EditorDefaultTracksRace, EveryTrackRacesUnderEveryAreaSize) {
  const Json resources = test_read_bundle_json("resources.json");
  for (const DefaultTrack& default_track : kTracks) {
    const Json document = test_read_bundle_json(default_track.file).at("track_data");
    for (const Json& size : resources.at("area_sizes")) {
      // Not fatal, so the remaining sizes are still tried and the unload below runs either way.
      EXPECT_TRUE(prepare_fresh(resized(document, size, default_track.theme)))
          << describe(default_track.file, size);
      race_unload_track();
    }
  }
}

}  // namespace
