// The layout rules that keep a track drivable at speed: what they find on small tracks made to break
// them, and that every track of the bundle (the default track, the editor's three and every career
// stage) keeps them.
#include "tools/trackwriter/track_drivability.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/bundle_files.h"
#include "tools/trackwriter/track_source.h"

namespace {

// A straight road along x at y = 200 with a bend of about 30 m radius after x = 340, gates and a
// bridge placed by the caller.
Json track_with(const Json& extra) {
  Json road = {
      {"points", {{40, 200}, {140, 200}, {240, 200}, {340, 200}, {370, 230}, {340, 260}, {240, 260}}},
      {"width", 8},
      {"surface", {{"road", "gravel"}, {"border", "border_grass"}, {"side", "meadow"}}},
      {"start", 0.1},
      {"finish", 5.8}};
  road.update(extra);
  return track_source_to_document({{"theme", "theme1"}, {"area", {1, 1}}, {"roads", {road}}});
}

std::string joined(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  return text;
}

}  // namespace

TEST(TrackDrivability, GatesAfterATightBendAndBridgesInBendsOrAsNarrowAsTheirRoadAreFaults) {
  const struct {
    const char* what;
    Json extra;
    const char* fault;  // the start of the one fault, or "" for none
  } cases[] = {
      // Gates on the straight, a bridge on it four wider than the road: nothing.
      {"clean",
       {{"checkpoints", {1.5}}, {"bridges", {{1, 1}}}, {"widths", {{1, 1, 12}}}, {"finish", 2.6}},
       ""},
      // The finish just out of the bend.
      {"finish", {{"checkpoints", {1.5}}, {"finish", 5.3}}, "the finish at"},
      // A checkpoint just out of the bend.
      {"checkpoint", {{"checkpoints", {4.8}}, {"finish", 2.6}}, "checkpoint 1 at"},
      // A bridge starting in the bend.
      {"bridge in a bend",
       {{"bridges", {{4, 4}}}, {"widths", {{4, 4, 12}}}, {"finish", 2.6}},
       "the bridge on segments 4 to 4: a bend"},
      // A bridge as wide as its road.
      {"narrow bridge",
       {{"bridges", {{1, 1}}}, {"finish", 2.6}},
       "the bridge on segments 1 to 1 is 9 wide after a road 8 wide"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> faults = track_drivability_faults(track_with(c.extra));
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << joined(faults);
    } else {
      ASSERT_EQ(faults.size(), 1u) << joined(faults);
      EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << faults[0];
    }
  }
  EXPECT_EQ(track_drivability_faults(Json::object()),
            std::vector<std::string>{"the main road does not load"});
}

TEST(TrackDrivability, EveryTrackOfTheBundleKeepsTheRules) {
  std::vector<std::pair<std::string, Json>> tracks = {
      {"default_track.json", test_read_bundle_json("default_track.json")}};
  for (const char* editor : {"track1.json", "track2.json", "track3.json"})
    tracks.emplace_back(editor, test_read_bundle_json(editor)["track_data"]);
  const Json career = test_read_bundle_json("career.json");
  for (const auto& [event_key, event] : career.at("events").items()) {
    const Json stages = event.value("stages", Json::object());
    for (const auto& [stage_key, stage] : stages.items()) {
      const std::string file = stage.at("file");
      tracks.emplace_back(file, test_read_bundle_json(file));
    }
  }
  EXPECT_GT(tracks.size(), 50u);
  for (const auto& [name, document] : tracks) {
    const std::vector<std::string> faults = track_drivability_faults(document);
    EXPECT_TRUE(faults.empty()) << name << ":\n" << joined(faults);
  }
}
