// What a "track/get" reply may bring into the track cache and the local records: the published track
// checked whole, the player's record checked alone.
#include "app/online/track_download.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "common/race/replay.h"
#include "common/utils/json.h"
#include "tests/app/editor/browser_themes.h"

namespace {
namespace track_download_tests {

// The smallest track that passes every check. Each row changes one thing in a fresh copy, so a
// refusal can only come from that change. The braces under "road" build an array holding one
// object, whose "points" are number pairs.
Json published_track() {
  return {
      {"metadata", {{"city", "Alice Springs"}, {"country", "AU"}, {"length", 2400}}},
      {"track_data",
       {{"theme", "theme3"}, {"area", {2, 2}}, {"road", {{{"points", {{0, 0}, {400, 0}, {400, 400}}}}}}}}};
}

// Four samples whose first number runs 10, 11, 12, 13. The encoded text is parsed back into JSON,
// so a row can embed the record as a value or dump it as text.
Json replay_record() {
  MicroVector<ReplaySample> run;
  for (int i = 0; i < 4; ++i) run.append({{10.0f + static_cast<float>(i), 20, 1}, {0, 0, 0, 1}});
  return Json::parse(replay_encode(run));
}

TEST(PublishedTrackText, OnlyAWholeTrackOfAKnownThemeIsCached) {
  BrowserThemes themes;
  struct Case {
    const char* name;
    // Edits the track in place, through a reference, so a change can also replace the whole value,
    // as "not an object" does by wrapping it in an array.
    std::function<void(Json&)> change;
    bool kept;
  };
  const Case cases[] = {
      {"whole", [](Json&) {}, true},
      {"a text theme the bundle has", [](Json& t) { t["track_data"]["theme"] = "theme1"; }, true},
      // The published track's shape.
      {"not an object", [](Json& t) { t = Json::array({t}); }, false},
      {"no document", [](Json& t) { t.erase("track_data"); }, false},
      {"a document that is text", [](Json& t) { t["track_data"] = t["track_data"].dump(); }, false},
      // The document's keys as the race reads them.
      {"no theme", [](Json& t) { t["track_data"].erase("theme"); }, false},
      {"a theme the bundle lacks", [](Json& t) { t["track_data"]["theme"] = "theme9"; }, false},
      {"a theme as a number", [](Json& t) { t["track_data"]["theme"] = 3; }, false},
      {"no area", [](Json& t) { t["track_data"].erase("area"); }, false},
      {"an area beyond its sizes",
       [](Json& t) {
         // Only the first number leaves the valid [2, 2], so the refusal comes from the size and
         // not from the shape.
         t["track_data"]["area"] = {40, 2};
       },
       false},
      {"no roads", [](Json& t) { t["track_data"].erase("road"); }, false},
      {"roads that are no dictionaries",
       [](Json& t) {
         // The braces make the array [1, 2]. It is not empty, so what is refused is the kind of
         // its elements, unlike the empty list in the next row.
         t["track_data"]["road"] = {1, 2};
       },
       false},
      {"an empty road list", [](Json& t) { t["track_data"]["road"] = Json::array(); }, false},
      // The size cap.
      {"at the cap",
       [](Json& t) {
         t["metadata"]["pad"] = "";
         // Measured with "pad" already present but empty, so the key, quotes and comma are counted
         // and each 'x' then adds exactly one byte. At 300 bytes the padding is the cap less 300,
         // and the text lands on the cap. The size must stay below the cap, since the unsigned
         // subtraction would wrap.
         const size_t size = utils_json_to_string(t)->size();
         t["metadata"]["pad"] = std::string(kPublishedTrackMaxBytes - size, 'x');
       },
       true},
      {"a byte beyond it",
       [](Json& t) {
         t["metadata"]["pad"] = "";
         const size_t size = utils_json_to_string(t)->size();
         // The same sum with one 'x' more: size + (cap - size + 1) is the cap plus 1, the smallest
         // text that must be refused.
         t["metadata"]["pad"] = std::string(kPublishedTrackMaxBytes - size + 1, 'x');
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json track = published_track();
    c.change(track);
    const std::optional<std::string> text = published_track_text(track);
    EXPECT_EQ(text.has_value(), c.kept);
    if (text) {
      // Compares parsed values and not text, so key order does not matter, while an extra key such
      // as "pad" must still survive.
      EXPECT_EQ(utils_json_from_string(*text), track);
    }
  }
}

TEST(ServerRecordValues, ATimeAboveZeroAndAGhostThatDecodesAreStored) {
  const Json replay = replay_record();
  // The one text form expected in "replay", whichever form the ghost arrived in: a value, a dump,
  // or nested inside a ghost object.
  const std::string replayText = utils_json_to_string(replay).value();
  // A full ghost: its "checkpoints" and "car_data" are expected beside "time" in the result, not
  // nested under a ghost key.
  const Json ghost = {{"replay", replay}, {"checkpoints", {1200, 2400}}, {"car_data", {{"model", "c1"}}}};
  struct Case {
    const char* name;
    Json record;
    Json values;  // null: dropped
  };
  // The time rows need a whole number above zero that fits an int. 4294967296 is 2 to the power
  // 32, so cutting it to 32 bits would give 0, and checking only the sign of the wide value would
  // let it through.
  const Case cases[] = {
      // The forms a server hands back.
      {"the replay record", {{"time", 6543}, {"ghost", replay}}, {{"time", 6543}, {"replay", replayText}}},
      {"its text", {{"time", 6543}, {"ghost", replay.dump()}}, {{"time", 6543}, {"replay", replayText}}},
      {"a ghost as uploaded",
       {{"time", 6543}, {"ghost", ghost.dump()}},
       {{"time", 6543},
        {"replay", replayText},
        {"checkpoints", {1200, 2400}},
        {"car_data", {{"model", "c1"}}}}},
      {"a ghost with the replay as text",
       {{"time", 6543}, {"ghost", {{"replay", replayText}}}},
       {{"time", 6543}, {"replay", replayText}}},
      // Times.
      {"time 0", {{"time", 0}, {"ghost", replay}}, nullptr},
      {"a negative time", {{"time", -10}, {"ghost", replay}}, nullptr},
      {"a fraction", {{"time", 65.5}, {"ghost", replay}}, nullptr},
      {"a text time", {{"time", "6543"}, {"ghost", replay}}, nullptr},
      {"beyond the int range", {{"time", 4294967296LL}, {"ghost", replay}}, nullptr},
      {"no time", {{"ghost", replay}}, nullptr},
      // Ghosts.
      {"no ghost", {{"time", 6543}}, nullptr},
      {"a broken replay", {{"time", 6543}, {"ghost", {4, 3, "AAAA"}}}, nullptr},
      {"a ghost without a replay", {{"time", 6543}, {"ghost", {{"checkpoints", {1}}}}}, nullptr},
      {"a ghost that is no JSON", {{"time", 6543}, {"ghost", "[4, 3"}}, nullptr},
      {"not an object", Json::array({6543}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Json> values = server_record_values(c.record);
    // A dropped record is an empty optional. value_or turns it into a null Json, which equals the
    // nullptr in the row, so one comparison serves kept and dropped records.
    EXPECT_EQ(values.value_or(Json()), c.values);
  }
}

}  // namespace track_download_tests
}  // namespace
