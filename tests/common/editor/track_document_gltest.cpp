// The editor's track document: written and read back, the scenery blob's forms, what the writer
// tidies away, and the documents the editor refuses as a whole.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/track_document_writer.h"
#include "common/editor/track_load.h"
#include "common/ground/ground_grid.h"
#include "common/road/road.h"
#include "common/track_document/track_document.h"
#include "common/utils/codecs.h"
#include "common/utils/json.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/log_capture.h"

namespace {

// Raw scenery blob bytes, for the forms the writer never makes.
class BlobBytes {
 public:
  // Starts the blob with the signature bytes BA BA and the version, low byte first, so header(1)
  // gives BA BA 01 00. A blob built without this call starts straight with its first record.
  BlobBytes& header(uint16_t version) {
    const uint8_t bytes[4] = {0xBA, 0xBA, static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8)};
    return put(bytes, 4);
  }
  // Appends one record: a 4-byte name length, the name without its terminator, three floats and,
  // if flag is not null, one flag byte. "cottage" therefore takes 4 + 7 + 12 = 23 bytes, or 24
  // with the flag. A null flag makes the record form that carries no face-to-road value.
  BlobBytes& record(const char* name, float x, float y, float heading, const uint8_t* flag) {
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    put(&length, 4).put(name, length);
    const float values[3] = {x, y, heading};
    put(values, sizeof values);
    return flag ? put(flag, 1) : *this;
  }
  // Appends bytes just as they lie in memory, so lengths and floats go in with the host's byte
  // order. Returning the object lets header and record calls be chained in blob order.
  BlobBytes& put(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }
  ByteBuffer buffer() const {
    return byte_buffer_from_bytes(bytes_.data(), static_cast<int32_t>(bytes_.size()));
  }
  // Stores the blob compressed, as the writer does.
  void store(Json& document) const {
    // The bytes are deflated first and then put into base64, because JSON can hold only text.
    document["scenery"] = utils_base64_encode(utils_deflate_buffer(buffer()));
    // The length is that of the raw bytes before deflating. The reader compares it with what it
    // inflates, so a wrong value here would get the document refused.
    document["scenerylen"] = bytes_.size();
  }

 private:
  std::vector<uint8_t> bytes_;
};

// These are named variables because record() takes the flag by address, where null means that no
// byte is written at all.
const uint8_t kFlagOff = 0;
const uint8_t kFlagOn = 1;

class EditorTrackDocument : public testing::Test {
 protected:
  // Two roads and three objects. The objects are listed out of x and y order, so a test that
  // writes and reloads them sees them in another order than this one.
  static BuilderTrack track() {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    // Positions along the race road. Both lie between the start gate at 1 and the finish gate at
    // 7, so the writer keeps them.
    track.roads[0].checkpoints = {3, 5.5f};
    BuilderRoad side;
    side.points = {{200, 260}, {200, 330}, {260, 370}};
    track.roads.push_back(side);
    track.objects = {
        {"cottage", 300, 300, 1.0f, 1}, {"haybale", 100, 120, -0.5f, 0}, {"rock", 100, 100, 2.0f, 1}};
    return track;
  }

  // Opens the document with an empty delegate, so these tests run with nobody listening for track
  // changes.
  bool open(const Json& document) { return editor_prepare(std::weak_ptr<EditorDelegate>(), document, 1.0f); }

  // Reads the scenery records back out of a written document. If the blob can't be read, the
  // expectation fails and an empty list comes back, so the caller's size check fails too instead
  // of an empty optional being dereferenced.
  static std::vector<SceneryRecord> written_records(const Json& document) {
    std::optional<SceneryBlob> blob = track_document_scenery(document);
    EXPECT_TRUE(blob.has_value());
    return blob ? blob->records : std::vector<SceneryRecord>{};
  }

  // Belongs to the fixture, so each test gets its own scene, built before the test body and torn
  // down after it.
  EditorTestScene scene_;
};

// Opens a built track, edits it, writes it, loads that text and writes again. Comparing the two
// written documents, and not the built one with the first, leaves room for the writer's own
// ordering.
TEST_F(EditorTrackDocument, WrittenAndReadBackGivesTheSameTrackAndTheSameText) {
  ASSERT_TRUE(open(build_track_document(track())));
  // Edits made after opening, so the checks further down can tell written editor state from values
  // merely copied out of the opened document.
  ground_paint_at({150, 150}, 2);
  vegetation_paint_at({320, 80}, 1);
  editor_state.sun_angle = 130;
  const Json first = editor_build_track_document();
  ASSERT_TRUE(editor_load_track(first));

  // These values are those of the reloaded track, since the load above replaced the one that was
  // edited.
  EXPECT_EQ(editor_state.roads.size, 2u);
  EXPECT_EQ(editor_state.roads[1]->points.size, 3u);
  EXPECT_EQ(editor_state.start_gate->road_param, 1.0f);
  EXPECT_EQ(editor_state.finish_gate->road_param, 7.0f);
  std::vector<float> checkpoints;
  for (const EditorSceneryObject* gate : editor_state.checkpoints) checkpoints.push_back(gate->road_param);
  EXPECT_EQ(checkpoints, (std::vector<float>{3, 5.5f}));
  EXPECT_EQ(editor_state.sun_angle, 130.0f);
  ASSERT_EQ(editor_state.objects.size(), 3u);
  // Read back in the order written: by x, then y.
  const BuilderObject expected[] = {
      {"rock", 100, 100, 2.0f, 1}, {"haybale", 100, 120, -0.5f, 0}, {"cottage", 300, 300, 1.0f, 1}};
  for (uint32_t i = 0; i < 3; ++i) {
    const EditorSceneryObject* object = editor_state.objects.items[i];
    EXPECT_STREQ(object->name, expected[i].name);
    EXPECT_EQ(object->position[0], expected[i].x);
    EXPECT_EQ(object->position[1], expected[i].y);
    EXPECT_EQ(object->heading, expected[i].heading);
    EXPECT_EQ(object->face_to_road, expected[i].face_to_road);
  }

  const Json second = editor_build_track_document();
  EXPECT_EQ(first, second);
  // Json equality treats 1 and 1.0 as the same number, so the texts are compared as well to catch
  // a change in number form.
  EXPECT_EQ(*utils_json_to_string(first), *utils_json_to_string(second));
  EXPECT_EQ(second["decals"], first["decals"]);
  // The written decals differ from those of the freshly built track, which shows that painting
  // reached the document and that the equality above does not compare two untouched values.
  EXPECT_NE(first["decals"], build_track_document(track()).value("decals", Json()));
  EXPECT_EQ(first["horiz_light_angle"], 130.0);
  EXPECT_EQ(first["area"], Json::array({1, 1, "grass"}));
}

// All four objects have the same name, so only their places can tell them apart. The smallest y,
// 20, belongs to x 250 and must come third, after both records at x 120; sorting by y first would
// put it at the front.
TEST_F(EditorTrackDocument, RecordsAreWrittenByXThenY) {
  BuilderTrack t = track();
  t.objects = {{"rock", 250, 90, 0}, {"rock", 120, 300, 0}, {"rock", 250, 20, 0}, {"rock", 120, 50, 0}};
  ASSERT_TRUE(open(build_track_document(t)));
  const std::vector<SceneryRecord> records = written_records(editor_build_track_document());
  ASSERT_EQ(records.size(), 4u);
  const float places[4][2] = {{120, 50}, {120, 300}, {250, 20}, {250, 90}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i].x, places[i][0]);
    EXPECT_EQ(records[i].y, places[i][1]);
  }
}

// Each case replaces the scenery of a good document and checks both the logged format and the
// objects read. Records without a flag byte take the value from the kind of object: a cottage gets
// 1 and a haybale 0. From version 1 on the stored byte decides, so the cottage with kFlagOff reads
// as 0. With no signature, the first four bytes are the length of "cottage", which is the 0x7 in
// the expected log.
TEST_F(EditorTrackDocument, BlobFormsOfOlderWriters) {
  struct Case {
    const char* what;
    BlobBytes blob;
    bool compressed;
    const char* log;
    std::vector<uint8_t> face_to_road;  // of the objects read, in order
  };
  const Case cases[] = {
      {"header only", BlobBytes().header(1), true, "track data version: 1", {}},
      {"no signature",
       BlobBytes().record("cottage", 300, 300, 0, nullptr).record("haybale", 100, 100, 0, nullptr),
       true,
       "track format! (signature=0x7)",
       {1, 0}},
      {"version 0 with the signature",
       BlobBytes().header(0).record("cottage", 300, 300, 0, nullptr),
       true,
       "track data version: 0",
       {1}},
      {"version 1 flags",
       BlobBytes().header(1).record("cottage", 300, 300, 0, &kFlagOff).record("rock", 300, 80, 0, &kFlagOn),
       true,
       "track data version: 1",
       {0, 1}},
      {"uncompressed, without scenerylen",
       BlobBytes().header(1).record("rock", 300, 80, 0, &kFlagOff),
       false,
       "track data version: 1",
       {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json document = build_track_document(track());
    if (c.compressed) {
      c.blob.store(document);
    } else {
      // Base64 without deflating. The length key has to go as well, since the built document still
      // carries one and it belongs to the compressed form.
      document["scenery"] = utils_base64_encode(c.blob.buffer());
      document.erase("scenerylen");
    }
    // Must exist before the document is opened, because the version line is logged during opening.
    LogCapture log;
    ASSERT_TRUE(open(document));
    EXPECT_TRUE(log.contains(c.log));
    std::vector<uint8_t> flags;
    for (const EditorSceneryObject* object : editor_state.objects) flags.push_back(object->face_to_road);
    // Comparing whole lists also checks how many objects were read; the header-only case expects
    // none.
    EXPECT_EQ(flags, c.face_to_road);
    // Closes the track so that the next case opens on an empty editor.
    editor_destroy();
  }
}

// Loads an angle of 10 first, so the later 45 has to be set by the load and can't be a value that
// was there from the start.
TEST_F(EditorTrackDocument, NoLightAngleLightsAtFortyFiveDegrees) {
  Json document = build_track_document(track());
  document["horiz_light_angle"] = 10;
  ASSERT_TRUE(open(document));
  EXPECT_EQ(editor_state.sun_angle, 10.0f);
  document.erase("horiz_light_angle");
  ASSERT_TRUE(editor_load_track(document));
  EXPECT_EQ(editor_state.sun_angle, 45.0f);
  // An angle no float holds lights at the default too, and is written back as a number.
  document["horiz_light_angle"] = 1e300;
  // 1e300 is a valid double but far above the largest float, about 3.4e38, so it can't be stored
  // in sun_angle as it stands.
  ASSERT_TRUE(editor_load_track(document));
  EXPECT_EQ(editor_state.sun_angle, 45.0f);
  EXPECT_EQ(editor_build_track_document()["horiz_light_angle"], 45.0);
}

// Writing the document also changes the editor: the object on the bridge leaves
// editor_state.objects, not just the output. Five objects are loaded, one rail piece is added and
// the haybale at 220, 201 goes, which leaves five in the list and five in the blob.
TEST_F(EditorTrackDocument, ObjectsOnBridgesGoWhenWrittenButRailroadPiecesStay) {
  BuilderTrack t = track();
  t.roads[0].points[4].bridge = 1;  // x 200 to 240
  t.objects.push_back({"haybale", 220, 201, 0});
  t.objects.push_back({"rock", 230, 260, 0});  // beside the bridge
  ASSERT_TRUE(open(build_track_document(t)));
  ASSERT_EQ(editor_state.objects.size(), 5u);
  // A railroad piece is never in a theme of the bundle: place one by hand.
  EditorSceneryObject* rail = new EditorSceneryObject(*editor_state.objects.items[3]);
  // The copy comes from the haybale on the bridge, so with x set to 215 it still stands on the
  // bridge. Only its name spares it.
  std::strcpy(rail->name, "railroad_straight");
  rail->position[0] = 215;
  // The placement is brought up to date after the position changes and before the tree insert, so
  // the tree receives the piece at its new place.
  model_set_object_placement(rail);
  editor_state.objects.insert(rail);
  editor_object_tree_insert(editor_state.object_tree, rail);

  LogCapture log;
  const Json document = editor_build_track_document();
  EXPECT_TRUE(log.contains("promazano 1 objektu z pod mostu."));
  std::vector<std::string> names;
  for (const EditorSceneryObject* object : editor_state.objects) names.push_back(object->name);
  // The list keeps its loading order with the rail piece at the end; sorting by x and y affects
  // only the written records. The haybale that remains is the one at 100, 120.
  EXPECT_EQ(names, (std::vector<std::string>{"cottage", "haybale", "rock", "rock", "railroad_straight"}));
  EXPECT_EQ(written_records(document).size(), 5u);
}

// The stretch runs from the start gate at 1 to the finish gate at 7, both ends included:
// checkpoints at 1 and 7 stay, while the one moved to 7.5 goes. It leaves both the editor's gates
// and the race road's own list.
TEST_F(EditorTrackDocument, CheckpointsOutsideTheRaceStretchGoWhenWritten) {
  BuilderTrack t = track();
  t.roads[0].checkpoints = {1, 4, 7};
  ASSERT_TRUE(open(build_track_document(t)));
  ASSERT_EQ(editor_state.checkpoints.size(), 3u);
  editor_state.checkpoints.items[1]->road_param = 7.5f;  // dragged past the finish
  const Json document = editor_build_track_document();
  std::vector<float> kept;
  for (const EditorSceneryObject* gate : editor_state.checkpoints) kept.push_back(gate->road_param);
  EXPECT_EQ(kept, (std::vector<float>{1, 7}));
  EXPECT_EQ(editor_race_road()->checkpoints.size, 2u);
}

// Each case spoils one thing in an otherwise good document. Most cases are tried twice, as a load
// over an open track and as a fresh opening, and both must fail and leave the editor without
// roads, objects or gates.
TEST_F(EditorTrackDocument, RefusedDocumentsLeaveNoTrack) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since none of the lambdas below captures anything.
    void (*spoil)(Json& document);
    bool theme = false;  // only the opening reads the theme
  };
  const Case cases[] = {
      {"no road", [](Json& d) { d.erase("road"); }},
      {"an empty road list", [](Json& d) { d["road"] = Json::array(); }},
      {"a road the track model refuses", [](Json& d) { d["road"][1]["version"] = "nine"; }},
      {"a race road of one point",
       [](Json& d) {
         // Builds a second track whose only road has one point and moves that road into the
         // document, so the road is well formed apart from its length.
         BuilderTrack t;
         t.roads.push_back({{{10, 10}}});
         d["road"][0] = build_track_document(t)["road"][0];
       }},
      {"a record past the blob's end",
       [](Json& d) { BlobBytes().header(1).record("rock", 1, 2, 3, nullptr).store(d); }},
      {"a name of 24 bytes",
       [](Json& d) { BlobBytes().header(1).record("abcdefghijklmnopqrstuvwx", 1, 2, 3, &kFlagOn).store(d); }},
      {"an unknown name",
       [](Json& d) { BlobBytes().header(1).record("spaceship", 1, 2, 3, &kFlagOn).store(d); }},
      {"scenerylen not the inflated length",
       [](Json& d) { d["scenerylen"] = d["scenerylen"].get<int>() + 1; }},
      {"an unknown theme", [](Json& d) { d["theme"] = "theme9"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json document = build_track_document(track());
    c.spoil(document);
    if (!c.theme) {
      // An undo to a refused snapshot leaves no half of it either.
      ASSERT_TRUE(open(build_track_document(track())));
      EXPECT_FALSE(editor_load_track(document));
      EXPECT_TRUE(editor_state.roads.empty());
      EXPECT_TRUE(editor_state.objects.empty());
      EXPECT_EQ(editor_state.start_gate, nullptr);
      // Clears the editor so that the opening below is judged from an empty state and not from
      // what the refused load left.
      editor_destroy();
    }
    EXPECT_FALSE(open(document));
    EXPECT_TRUE(editor_state.roads.empty());
    EXPECT_TRUE(editor_state.objects.empty());
    EXPECT_TRUE(editor_state.checkpoints.empty());
    EXPECT_EQ(editor_state.start_gate, nullptr);
    EXPECT_EQ(editor_state.finish_gate, nullptr);
    editor_destroy();
  }
}

}  // namespace
