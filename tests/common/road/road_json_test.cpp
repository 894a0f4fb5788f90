/*
 * Checks how road dictionaries are read and written, by passing them through road_load_json,
 * road_load_main_json and road_save_json and comparing the resulting roads. Input comes from three
 * places: JSON fixtures of older layouts, byte blobs assembled field by field, and roads built or
 * randomly edited in memory. The hand-made version 9 dictionaries start from one good set of
 * fields, and the refusal and gate tables change it a piece at a time. Saving also changes the
 * road it is given, sorting checkpoints and fitting values to limits, so the round-trip tests
 * compare against the road as it stands after the save.
 */
#include "common/road/road_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/utils/codecs.h"
#include "tests/common/road/road_random_edits.h"
#include "tests/common/road/road_test_support.h"
#include "tests/support/log_capture.h"

namespace {

// A fixture that can't be opened leaves the text empty, and Json::parse throws on that, so the
// test fails here and not later on an empty road.
Json read_fixture(const std::string& name) {
  std::ifstream file(std::string(DUSTREK_FIXTURES_DIR) + "/road/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return Json::parse(text.str());
}

// Copied into a std::vector so that one EXPECT_EQ compares length, order and values, and prints
// both lists on failure.
std::vector<float> checkpoints_of(const Road& road) {
  return {road.checkpoints.begin(), road.checkpoints.end()};
}

// One entry per segment in road order, as int so that the expected lists can be written as plain 0
// and 1.
std::vector<int> minimap_of(const Road& road) {
  std::vector<int> flags;
  for (const RoadSegment& segment : road.segments) flags.push_back(segment.minimap);
  return flags;
}

// Field-by-field blob for hand-made dictionaries, little-endian like the format.
struct Blob {
  ByteBuffer bytes;
  // Each writer returns the blob itself, so a chain of calls reads in the same order as the bytes
  // it produces.
  Blob& u8(uint8_t v) {
    byte_buffer_append(bytes, &v, 1);
    return *this;
  }
  Blob& u32(uint32_t v) {
    // Shifting the bytes out fixes their order whatever the host's own is: 1000 is written as E8
    // 03 00 00.
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    byte_buffer_append(bytes, b, 4);
    return *this;
  }
  Blob& f32(float v) {
    uint32_t bits;
    // The bit pattern is copied, not converted, so NaN and -0.0 reach the reader exactly as the
    // test gave them.
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }
  Blob& name(const std::string& text) {
    // A name is its length in bytes followed by the text with no terminator. "gravel" takes 4 + 6
    // = 10 bytes and an empty name is just four zero bytes.
    u32(uint32_t(text.size()));
    byte_buffer_append(bytes, text.data(), int32_t(text.size()));
    return *this;
  }
  Blob& points(std::initializer_list<Vec2> pts) {
    // The count comes first, then x and y of each point, so three points take 4 + 3 * 8 = 28
    // bytes.
    u32(uint32_t(pts.size()));
    for (Vec2 p : pts) f32(p.x).f32(p.y);
    return *this;
  }
  // Deflate comes first and base64 second; the reader's "not base64" and "does not inflate"
  // refusals match these two layers. The bytes are left as they are, so a blob can still be
  // changed after packing.
  std::string packed() const { return utils_base64_encode(utils_deflate_buffer(bytes)); }
};

// A well-formed version 9 main road of three points (two segments) with one field replaced.
struct MainRoadFields {
  // Point 1 of the road; its neighbours (0, 0) and (20, 5) are fixed in main_first.
  Vec2 second_point{10, 0};
  // Start, finish and checkpoint count in segments along the road, so 0 to 2 is on this road of
  // two segments and 1.5 is the middle of the second.
  float start = 0.5f;
  float finish = 1.5f;
  // The count as written, kept apart from the values that follow it so that a test can announce
  // more checkpoints than the blob holds.
  uint32_t checkpoint_count = 1;
  float checkpoint = 1.0f;
  // With two segments the valid indexes are 0 and 1, so 2 is the first one that must be refused.
  uint32_t minimap_index = 1;
  std::string road_type = "asphalt";
  // Signed so that a test can ask for -1; main_rest writes it as the u32 with the same bits, and
  // the refusal then names width -1.
  int32_t width = 8;
  int32_t level = 2;
};

// Field order of a version 9 main road's first blob: secondary byte, points, straight-point list
// (empty here), start, finish, checkpoints, minimap segment list, then one road type per segment.
// The second road type is fixed, so f.road_type affects segment 0 alone.
Blob main_first(const MainRoadFields& f) {
  Blob b;
  b.u8(0).points({{0, 0}, f.second_point, {20, 5}}).u32(0).f32(f.start).f32(f.finish).u32(f.checkpoint_count);
  // At most four values are written however large the count is. A count of 900 would need 3600
  // bytes, far more than the rest of the blob has, so the reader has to notice the mismatch.
  for (uint32_t i = 0; i < std::min(f.checkpoint_count, 4u); ++i) b.f32(f.checkpoint);
  b.u32(1).u32(f.minimap_index).name(f.road_type).name("gravel");
  return b;
}

// One record per segment: bridge byte, width, four names for borders and sides, level. With empty
// names a record is 1 + 4 + 16 + 4 = 25 bytes, and both segments get the same width and level.
Blob main_rest(const MainRoadFields& f) {
  Blob b;
  for (int i = 0; i < 2; ++i)
    b.u8(0).u32(uint32_t(f.width)).name("").name("").name("").name("").u32(uint32_t(f.level));
  return b;
}

// Both blobs are built from the same fields, so a changed field ends up in whichever of them
// stores it while the other stays well formed.
Json main_dictionary(const MainRoadFields& f) {
  return Json{{"version", 9}, {"first", main_first(f).packed()}, {"rest", main_rest(f).packed()}};
}

// Gives neighbouring segments different settings, so that a value read into the wrong segment or
// field shows up as a mismatch.
TEST(RoadJson, Version9RoundTripKeepsEverySetting) {
  Road road;
  make_test_road(&road, {{0, 0}, {40, 0}, {60, 30}, {20, 60}, {-10, 40}});
  road.points[1].straight = 1;
  road.points[3].straight = 1;
  road.start = 0.25f;
  road.finish = 3.75f;
  for (float t : {2.5f, 1.0f, 3.0f}) road.checkpoints.append(t);
  // The third name is 33 bytes, which must survive; the refusal table shows that 34 bytes are too
  // many. The empty name is the other extreme.
  const char* types[] = {"asphalt", "gravel", "123456789012345678901234567890123", ""};
  for (uint32_t i = 0; i < 4; ++i) {
    RoadSegment& s = road.segments[i];
    s.minimap = i != 2;
    s.bridge = i == 1;
    s.auto_bridge = i == 3;  // never stored
    s.width = int32_t(6 + i);
    s.level = int32_t(i * 3);
    road_copy_name(s.road_type, types[i]);
    road_copy_name(s.left_border, "kerb");
    // Reversed against the road types, so the 33-byte name is also tried as a side name, on
    // segment 1, and passes through the other blob as well.
    road_copy_name(s.right_side, types[3 - i]);
  }
  // The blobs hold positions and straight flags but no handles, so the loader has to work the
  // handles out. They are refreshed here after the flags changed, or the out_handle comparison
  // below would use stale values.
  road.calchandles();

  Json saved = road_save_json(&road);
  EXPECT_EQ(saved["version"], 9);
  EXPECT_EQ(checkpoints_of(road), (std::vector<float>{1.0f, 2.5f, 3.0f}));  // sorted in place
  Road loaded;
  ASSERT_TRUE(road_load_json(saved, &loaded));
  ASSERT_EQ(loaded.points.size, road.points.size);
  for (uint32_t i = 0; i < road.points.size; ++i) {
    EXPECT_EQ(loaded.points[i].position.x, road.points[i].position.x);
    EXPECT_EQ(loaded.points[i].position.y, road.points[i].position.y);
    EXPECT_EQ(loaded.points[i].straight, road.points[i].straight);
    EXPECT_EQ(loaded.points[i].out_handle.x, road.points[i].out_handle.x);
  }
  EXPECT_EQ(loaded.secondary, 0);
  EXPECT_EQ(loaded.start, 0.25f);
  EXPECT_EQ(loaded.finish, 3.75f);
  EXPECT_EQ(checkpoints_of(loaded), checkpoints_of(road));
  ASSERT_EQ(loaded.segments.size, 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    const RoadSegment& a = road.segments[i];
    const RoadSegment& b = loaded.segments[i];
    EXPECT_EQ(b.minimap, a.minimap);
    EXPECT_EQ(b.bridge, a.bridge);
    EXPECT_EQ(b.auto_bridge, 0);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.level, a.level);
    EXPECT_STREQ(b.road_type, a.road_type);
    EXPECT_STREQ(b.left_border, a.left_border);
    EXPECT_STREQ(b.right_side, a.right_side);
  }
  // Derived data is ready for the geometry builder.
  EXPECT_EQ(loaded.arctables.size, 4u);
  EXPECT_GT(loaded.total_length, 0);
  EXPECT_GT(loaded.segments[0].road_outline.hx, 0);
  road_destroy(&loaded);
  road_destroy(&road);
}

// The start of 1 and the checkpoint at 0.5 are set on purpose: the loaded road must come back with
// start 0, finish 0 and no checkpoints, while its road types survive.
TEST(RoadJson, SecondaryRoadKeepsItsRoadTypesInTheRestBlob) {
  Road road;
  make_test_road(&road, {{0, 0}, {40, 0}, {60, 30}});
  road.secondary = 1;
  road.start = 1;  // a secondary road stores no gates
  road.checkpoints.append(0.5f);
  road_copy_name(road.segments[0].road_type, "dirt");
  road_copy_name(road.segments[1].road_type, "mud");
  Json saved = road_save_json(&road);
  Road loaded;
  ASSERT_TRUE(road_load_json(saved, &loaded));
  EXPECT_EQ(loaded.secondary, 1);
  EXPECT_EQ(loaded.start, 0);
  EXPECT_EQ(loaded.finish, 0);
  EXPECT_TRUE(loaded.checkpoints.empty());
  EXPECT_STREQ(loaded.segments[0].road_type, "dirt");
  EXPECT_STREQ(loaded.segments[1].road_type, "mud");
  road_destroy(&loaded);
  road_destroy(&road);
}

// Finish 0 lies before start 2, so the road is driven towards lower parameters. The stored 0.5,
// 1.5, 1.0 must be sorted and then turned round, not just reversed as stored, which would give
// 1.0, 1.5, 0.5.
TEST(RoadJson, BackwardsRoadReadsCheckpointsInDrivingOrder) {
  Blob first;
  first.u8(0)
      .points({{0, 0}, {10, 0}, {20, 5}})
      .u32(0)
      .f32(2.0f)
      .f32(0.0f)
      .u32(3)
      .f32(0.5f)
      .f32(1.5f)
      .f32(1.0f);
  // An empty minimap list and the two road types end the blob. There is no "rest", which the
  // reader accepts.
  first.u32(0).name("a").name("b");
  Road road;
  ASSERT_TRUE(road_load_json(Json{{"version", 9}, {"first", first.packed()}}, &road));
  EXPECT_EQ(checkpoints_of(road), (std::vector<float>{1.5f, 1.0f, 0.5f}));
  // Saving sorts them ascending again; reading reverses them again.
  Json saved = road_save_json(&road);
  EXPECT_EQ(checkpoints_of(road), (std::vector<float>{0.5f, 1.0f, 1.5f}));
  Road again;
  ASSERT_TRUE(road_load_json(saved, &again));
  EXPECT_EQ(checkpoints_of(again), (std::vector<float>{1.5f, 1.0f, 0.5f}));
  road_destroy(&again);
  road_destroy(&road);
}

// No points must give no segments; a segment count taken as points minus one without a check would
// wrap round. "rest" is written even though it has no segment to describe.
TEST(RoadJson, RoadWithoutPointsRoundTrips) {
  Road road;
  road.secondary = 1;
  Json saved = road_save_json(&road);
  EXPECT_TRUE(saved.contains("rest"));
  Road loaded;
  ASSERT_TRUE(road_load_json(saved, &loaded));
  EXPECT_TRUE(loaded.points.empty());
  EXPECT_TRUE(loaded.segments.empty());
}

// What a fixture of an older version must read as.
struct FixtureCase {
  const char* file;
  uint8_t secondary;
  // The per-segment lists below have one entry fewer than this, as a road of n points has n - 1
  // segments.
  uint32_t points;
  float start, finish;
  std::vector<float> checkpoints;
  // Indexes of the points flagged straight, in ascending order because the test collects them by
  // walking the points.
  std::vector<int> straight_points;
  std::vector<int> minimap;
  std::vector<int> bridges;
  std::vector<int> widths;
  std::vector<int> levels;
  std::vector<std::string> road_types;
  std::vector<std::string> left_borders;
  std::vector<std::string> right_sides;
};

// Name lists for the fixtures with four points, and so three segments.
const std::vector<std::string> kNoNames = {"", "", ""};
const std::vector<std::string> kTypes = {"asphalt", "gravel", "asphalt"};

// Each row is the full state that the loaded road must have, defaults included. Without "rest" a
// segment gets width 8, but a legacy road without "width" gets 0. Version 8 heights turn into
// levels of half a unit with the fraction cut off: 1.75 gives 3.5 and so 3, 0.9 gives 1.8 and so
// 1.
TEST(RoadJson, OlderVersionsReadAsTheirLayouts) {
  const FixtureCase cases[] = {
      // version 9: unsorted checkpoints, bridge byte 2 is not a bridge, an unknown straight index
      {"v9_main.json",
       0,
       4,
       0.5f,
       2.5f,
       {1, 2},
       {1},
       {1, 0, 1},
       {1, 0, 0},
       {10, 8, 12},
       {0, 4, 1},
       kTypes,
       {"kerb", "", "kerb"},
       {"sand", "", "sand"}},
      {"v9_secondary.json",
       1,
       3,
       0,
       0,
       {},
       {0},
       {0, 1},
       {0, 1},
       {6, 9},
       {2, 0},
       {"dirt", "mud"},
       {"a", ""},
       {"d", ""}},
      // no "rest": defaults apart from what "first" gave
      {"v9_no_rest.json",
       0,
       4,
       0.5f,
       2.5f,
       {1, 2},
       {1},
       {1, 0, 1},
       {0, 0, 0},
       {8, 8, 8},
       {0, 0, 0},
       kTypes,
       kNoNames,
       kNoNames},
      // version 8: f32 hill heights 1.75 and 0.9 are levels 3 and 1 (gzip-wrapped first blob)
      {"v8_float_level.json",
       0,
       4,
       0,
       3,
       {},
       {},
       {1, 1, 1},
       {0, 0, 0},
       {8, 8, 8},
       {3, 1, 0},
       kTypes,
       kNoNames,
       kNoNames},
      // version 7: the list after the straight points is skipped; no levels
      {"v7_skipped_list.json",
       0,
       4,
       0,
       3,
       {1.5f},
       {2},
       {0, 1, 0},
       {0, 1, 0},
       {8, 9, 10},
       {0, 0, 0},
       kTypes,
       kNoNames,
       kNoNames},
      {"v6_no_level.json",
       0,
       4,
       0,
       3,
       {},
       {},
       {0, 0, 1},
       {0, 0, 1},
       {8, 8, 14},
       {0, 0, 0},
       kTypes,
       {"kerb", "kerb", "kerb"},
       {"sand", "sand", "sand"}},
      // version 5: the second lead byte (0xFF) is ignored
      {"v5_lead_bytes.json",
       0,
       4,
       0,
       3,
       {},
       {},
       {1, 0, 0},
       {1, 0, 0},
       {11, 8, 8},
       {0, 0, 0},
       kTypes,
       kNoNames,
       kNoNames},
      // version 4: no minimap list: all of a main road's segments, none of a secondary road's
      {"v4_main.json",
       0,
       4,
       0,
       3,
       {},
       {},
       {1, 1, 1},
       {0, 0, 0},
       {8, 8, 8},
       {0, 0, 0},
       kTypes,
       kNoNames,
       kNoNames},
      {"v4_secondary.json",
       1,
       4,
       0,
       0,
       {},
       {},
       {0, 0, 0},
       {1, 1, 1},
       {7, 7, 7},
       {0, 0, 0},
       {"dirt", "dirt", "dirt"},
       kNoNames,
       kNoNames},
      // version 3: no bridge byte
      {"v3_main.json",
       0,
       4,
       1,
       2,
       {},
       {},
       {1, 1, 1},
       {0, 0, 0},
       {6, 7, 8},
       {0, 0, 0},
       kTypes,
       {"kerb", "kerb", "kerb"},
       {"sand", "sand", "sand"}},
      // version 2: no secondary byte
      {"v2_main.json",
       0,
       4,
       0.25f,
       2.75f,
       {1, 2},
       {1},
       {1, 1, 1},
       {0, 0, 0},
       {5, 6, 7},
       {0, 0, 0},
       kTypes,
       {"kerb", "kerb", "kerb"},
       {"sand", "sand", "sand"}},
      // version 1: "pts", checkpoints and road types in the rest blob
      {"v1_main.json",
       0,
       4,
       0,
       3,
       {0.5f, 2.5f},
       {0},
       {1, 1, 1},
       {0, 0, 0},
       {9, 10, 11},
       {0, 0, 0},
       kTypes,
       {"kerb", "kerb", "kerb"},
       {"sand", "sand", "sand"}},
      // legacy keys: fractions of the road's 10 segments; one width for all; 3 names leave the sides empty
      {"legacy_scalar_width.json",
       0,
       11,
       5,
       10,
       {2, 8},
       {3},
       std::vector<int>(10, 1),
       std::vector<int>(10, 0),
       std::vector<int>(10, 6),
       std::vector<int>(10, 0),
       std::vector<std::string>(10, "asphalt"),
       std::vector<std::string>(10, "kerb"),
       std::vector<std::string>(10, "")},
      {"legacy_array_width.json",
       0,
       4,
       0,
       0,
       {},
       {},
       {1, 1, 1},
       {0, 0, 0},
       {7, 8, 9},
       {0, 0, 0},
       kTypes,
       {"kerb", "", "kerb"},
       {"sand", "", ""}},
      {"legacy_no_width.json",
       0,
       3,
       0,
       0,
       {},
       {},
       {1, 1},
       {0, 0},
       {0, 0},
       {0, 0},
       {"", ""},
       {"", ""},
       {"", ""}},
  };
  for (const FixtureCase& c : cases) {
    // Adds the fixture's name to each failure below, which would otherwise show just the shared
    // line in this loop.
    SCOPED_TRACE(c.file);
    Road road;
    ASSERT_TRUE(road_load_json(read_fixture(c.file), &road));
    EXPECT_EQ(road.secondary, c.secondary);
    // Fatal, because a wrong point count makes each per-segment list differ as well and would bury
    // the cause.
    ASSERT_EQ(road.points.size, c.points);
    EXPECT_EQ(road.start, c.start);
    EXPECT_EQ(road.finish, c.finish);
    EXPECT_EQ(checkpoints_of(road), c.checkpoints);
    std::vector<int> straight;
    for (uint32_t i = 0; i < road.points.size; ++i) {
      if (road.points[i].straight) straight.push_back(int(i));
    }
    EXPECT_EQ(straight, c.straight_points);
    EXPECT_EQ(minimap_of(road), c.minimap);
    std::vector<int> bridges, widths, levels;
    std::vector<std::string> types, left_borders, right_sides;
    for (const RoadSegment& s : road.segments) {
      bridges.push_back(s.bridge);
      widths.push_back(s.width);
      levels.push_back(s.level);
      types.push_back(s.road_type);
      left_borders.push_back(s.left_border);
      right_sides.push_back(s.right_side);
    }
    EXPECT_EQ(bridges, c.bridges);
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(levels, c.levels);
    EXPECT_EQ(types, c.road_types);
    EXPECT_EQ(left_borders, c.left_borders);
    EXPECT_EQ(right_sides, c.right_sides);
    EXPECT_EQ(road.arctables.size, road.segments.size);
    road_destroy(&road);
  }
}

// A dictionary that must be refused and the reason its log line gives.
struct RejectCase {
  // The case's name for the failure trace; it plays no part in the check.
  const char* what;
  Json dictionary;
  // A part of the expected log line. Matching it shows that the dictionary was refused for the
  // intended reason and not by some other check on the way.
  const char* reason;
};

// Lets a table row read as a phrase, with(changed(...)), around the one field it alters.
Json with(MainRoadFields fields) { return main_dictionary(fields); }

// Applies the change to a fresh set of good fields, so no case can affect another. The callers
// pass lambdas taking auto&, which saves naming the type in each row.
template <typename F>
MainRoadFields changed(F change) {
  MainRoadFields fields;
  change(fields);
  return fields;
}

std::vector<RejectCase> reject_cases() {
  MainRoadFields good;
  std::string first = main_first(good).packed();
  std::string rest = main_rest(good).packed();
  Blob cut = main_first(good);
  // Takes away the last three bytes, so "gravel", road type 1, still announces six bytes but has
  // only "gra" left.
  cut.bytes.length -= 3;
  Blob long_count;
  // Announces 1000 points, which need 8000 bytes, and supplies one point of 8 bytes.
  long_count.u8(0).u32(1000).f32(0).f32(0);
  Blob damaged_stream = main_first(good);
  // Four base64 characters hold three bytes, so this overwrites bytes 9 to 11 of the compressed
  // stream. The text is still valid base64, so the refusal has to come from inflating it.
  std::string damaged =
      utils_base64_encode(utils_deflate_buffer(damaged_stream.bytes)).replace(12, 4, "AAAA");
  Blob too_many;
  // All the announced points are really present, so it is the limit that refuses the blob and not
  // a lack of data. Being secondary, the road needs no gates or road types, and two empty lists
  // complete it.
  too_many.u8(1).u32(kRoadMaxPoints + 1);
  for (uint32_t i = 0; i <= kRoadMaxPoints; ++i) too_many.f32(float(i)).f32(0);
  too_many.u32(0).u32(0);
  Blob bomb;  // a few kilobytes that inflate past the blob limit
  std::vector<uint8_t> zeros(1 << 20);
  // Five pieces of 1 MiB make 5,242,880 bytes of zeros, which deflate to very little.
  for (int i = 0; i < 5; ++i) byte_buffer_append(bomb.bytes, zeros.data(), int32_t(zeros.size()));
  Blob one_record;
  // One record for a road of two segments, so the reader runs out at the bridge flag of segment 1.
  one_record.u8(0).u32(8).name("").name("").name("").name("").u32(0);
  Blob v8_rest;
  // Version 8 has an f32 hill height where version 9 has the integer level; NaN has no level to
  // turn into.
  for (int i = 0; i < 2; ++i) v8_rest.u8(0).u32(8).name("").name("").name("").name("").f32(NAN);

  // The rows without "version" use the legacy layout of plain arrays. Json::array is spelled out
  // for the surface lists because the library would read a braced {{"a", "b"}} as an object with
  // the key "a".
  return {
      {"not a dictionary", Json::array({1, 2}), "not a dictionary"},
      {"version 0", Json{{"version", 0}, {"first", first}}, "version 0"},
      {"negative version", Json{{"version", -3}, {"first", first}}, "version -3"},
      {"version as text", Json{{"version", "9"}, {"first", first}}, "\"version\" is not a number"},
      {"first missing", Json{{"version", 9}, {"rest", rest}}, "\"first\" is missing"},
      {"version 1 without pts", Json{{"version", 1}, {"first", first}}, "\"pts\" is missing"},
      {"first not text", Json{{"version", 9}, {"first", 12}}, "\"first\" is not text"},
      {"first not base64", Json{{"version", 9}, {"first", "@@@@"}}, "\"first\" is not base64"},
      {"first damaged", Json{{"version", 9}, {"first", damaged}}, "\"first\" does not inflate"},
      {"first inflating past the limit", Json{{"version", 9}, {"first", bomb.packed()}},
       "\"first\" does not inflate"},
      {"rest damaged", Json{{"version", 9}, {"first", first}, {"rest", "AAAAAAAA"}},
       "\"rest\" does not inflate"},
      {"rest cut short", Json{{"version", 9}, {"first", first}, {"rest", one_record.packed()}},
       "rest blob ends before bridge flag 1"},
      {"rest not text", Json{{"version", 9}, {"first", first}, {"rest", Json::array()}},
       "\"rest\" is not text"},
      {"first cut short", Json{{"version", 9}, {"first", cut.packed()}},
       "first blob ends before road type 1"},
      {"point count past the end", Json{{"version", 9}, {"first", long_count.packed()}},
       "point count of 1000"},
      {"too many points", Json{{"version", 9}, {"first", too_many.packed()}}, "8193 points"},
      {"NaN point", with(changed([](auto& f) {
         f.second_point = {NAN, 0};
       })),
       "point 1"},
      {"far point", with(changed([](auto& f) {
         f.second_point = {0, 2e5f};
       })),
       "out of range"},
      {"checkpoint count past the end", with(changed([](auto& f) { f.checkpoint_count = 900; })),
       "checkpoint count"},
      {"minimap index", with(changed([](auto& f) { f.minimap_index = 2; })), "minimap segment 2"},
      {"road type of 34 bytes", with(changed([](auto& f) { f.road_type = std::string(34, 'x'); })),
       "34 bytes"},
      {"width 300", with(changed([](auto& f) { f.width = 300; })), "segment 0 width 300 out of range"},
      {"negative width", with(changed([](auto& f) { f.width = -1; })), "width -1"},
      {"level 25", with(changed([](auto& f) { f.level = 25; })), "level 25 out of range"},
      {"version 8 NaN height", Json{{"version", 8}, {"first", first}, {"rest", v8_rest.packed()}},
       "hill height nan"},
      {"legacy pts not an array", Json{{"pts", "abc"}}, "\"pts\" is not an array"},
      {"legacy point of one number", Json{{"pts", {{1, 2}, {3}}}}, "legacy point 1"},
      {"legacy point as text", Json{{"pts", {{1, 2}, {"3", 4}}}}, "legacy point 1 is not a number"},
      {"legacy far point", Json{{"pts", {{1, 2}, {3, -1e9}}}}, "out of range"},
      {"legacy check not an array", Json{{"pts", {{0, 0}, {9, 0}}}, {"check", 0.5}},
       "\"check\" is not an array"},
      {"legacy width as text", Json{{"pts", {{0, 0}, {9, 0}}}, {"width", "6"}},
       "neither a number nor an array"},
      {"legacy width list too short", Json{{"pts", {{0, 0}, {9, 0}, {9, 9}}}, {"width", Json::array({6})}},
       "1 entries for 2"},
      {"legacy width out of range", Json{{"pts", {{0, 0}, {9, 0}}}, {"width", 1e12}}, "out of range"},
      {"legacy surface of 2 names",
       Json{{"pts", {{0, 0}, {9, 0}}}, {"surface", Json::array({Json::array({"a", "b"})})}},
       "fewer than 3 names"},
      {"legacy surface list too short", Json{{"pts", {{0, 0}, {9, 0}}}, {"surface", Json::array()}},
       "0 entries"},
      {"legacy long surface name",
       Json{{"pts", {{0, 0}, {9, 0}}},
            {"surface", Json::array({Json::array({"a", std::string(34, 'b'), "c"})})}},
       "34 bytes"},
  };
}

TEST(RoadJson, MalformedDictionariesAreRefusedWhole) {
  for (const RejectCase& c : reject_cases()) {
    SCOPED_TRACE(c.what);
    Road road;
    // The road already has two points, one segment and a start, so that a loader writing into it
    // before finishing its checks would be caught by the comparisons below.
    make_test_road(&road, {{1, 1}, {2, 2}});
    road.start = 0.5f;
    LogCapture log;
    EXPECT_FALSE(road_load_json(c.dictionary, &road));
    // The first log line is added to the failure message; the empty check keeps lines()[0] from
    // reading past an empty list.
    EXPECT_TRUE(log.contains("road dictionary refused")) << (log.lines().empty() ? "" : log.lines()[0]);
    EXPECT_TRUE(log.contains(c.reason)) << (log.lines().empty() ? "" : log.lines()[0]);
    // The caller's road is left as it was.
    EXPECT_EQ(road.points.size, 2u);
    EXPECT_EQ(road.segments.size, 1u);
    EXPECT_EQ(road.start, 0.5f);
    road_destroy(&road);
  }
}

// A dictionary with gates off its road: it loads, with those gates gone and a log line each.
struct GateCase {
  const char* what;
  Json dictionary;
  float start, finish;
  std::vector<float> checkpoints;
  // Part of the expected log line, or null when the load must log nothing at all.
  const char* log;
};

TEST(RoadJson, GatesOffTheRoadLoadAsNone) {
  const GateCase cases[] = {
      {"start -1 (none)", with(changed([](auto& f) { f.start = -1; })), -1, 1.5f, {1.0f}, nullptr},
      {"start NaN", with(changed([](auto& f) { f.start = NAN; })), -1, 1.5f, {1.0f}, "start at nan"},
      {"finish beyond the road",
       with(changed([](auto& f) { f.finish = 2.5f; })),
       0.5f,
       -1,
       {1.0f},
       "finish at 2.5"},
      {"checkpoint before the road",
       with(changed([](auto& f) { f.checkpoint = -0.5f; })),
       0.5f,
       1.5f,
       {},
       "checkpoint 0 at -0.5 is off the road of 2 segments, dropped"},
      {"checkpoint -1",
       with(changed([](auto& f) { f.checkpoint = -1; })),
       0.5f,
       1.5f,
       {},
       "checkpoint 0 at -1"},
      {"checkpoint at the end",
       with(changed([](auto& f) { f.checkpoint = 2; })),
       0.5f,
       1.5f,
       {2.0f},
       nullptr},
      {"legacy start beyond the road",
       Json{{"pts", {{0, 0}, {9, 0}}}, {"start", 1.5}},
       -1,
       0,
       {},
       "start at 1.5"},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.what);
    Road road;
    LogCapture log;
    ASSERT_TRUE(road_load_json(c.dictionary, &road));
    EXPECT_EQ(road.start, c.start);
    EXPECT_EQ(road.finish, c.finish);
    EXPECT_EQ(checkpoints_of(road), c.checkpoints);
    if (c.log) {
      EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
    road_destroy(&road);
  }
}

// The reader refuses a whole dictionary over one bad width or level, so the writer has to bring
// such values into range or the road could not be loaded again. Width 90 becomes 64 and -4 becomes
// 0, and of the checkpoints 3.0 stays because it is exactly the end of three segments.
TEST(RoadJson, WriterKeepsToTheReadersLimits) {
  Road road;
  make_test_road(&road, {{0, 0}, {40, 0}, {60, 30}, {20, 60}});
  road.start = -1;  // the editor's road before a start is placed
  road.finish = 2.5f;
  for (float t : {0.5f, 3.0f, 4.25f}) road.checkpoints.append(t);  // the last is off after a removal
  road.segments[0].width = 90;
  road.segments[1].level = 30;
  road.segments[2].width = -4;
  LogCapture log;
  Json saved = road_save_json(&road);
  EXPECT_TRUE(log.contains("checkpoint 2 at 4.25 is off the road of 3 segments, dropped"));
  EXPECT_TRUE(log.contains("width 90 out of range, saved as 64"));
  Road loaded;
  ASSERT_TRUE(road_load_json(saved, &loaded));
  EXPECT_EQ(loaded.start, -1);
  EXPECT_EQ(loaded.finish, 2.5f);
  EXPECT_EQ(checkpoints_of(loaded), (std::vector<float>{0.5f, 3.0f}));
  EXPECT_EQ(loaded.segments[0].width, kRoadMaxWidth);
  EXPECT_EQ(loaded.segments[1].level, kRoadMaxLevel);
  EXPECT_EQ(loaded.segments[2].width, 0);
  // The road the editor holds was fitted the same way.
  EXPECT_EQ(road.segments[0].width, kRoadMaxWidth);
  EXPECT_EQ(road.checkpoints.size, 2u);
  road_destroy(&loaded);
  road_destroy(&road);
}

// road_load_json accepts a road with too few points, even an empty dictionary, because a further
// road may be like that. road_load_main_json adds the demand for a course, and its answer must
// agree with road_has_course.
TEST(RoadJson, MainRoadLoadNeedsACourse) {
  struct MainCase {
    const char* what;
    Json dictionary;
    bool loads;
  } cases[] = {
      {"neither version nor pts", Json::object(), false},
      {"legacy road of one point", Json{{"pts", {{0, 0}}}}, false},
      {"legacy road of two points", Json{{"pts", {{0, 0}, {9, 0}}}}, true},
      {"version 9 main road", main_dictionary(MainRoadFields{}), true},
  };
  for (const MainCase& c : cases) {
    SCOPED_TRACE(c.what);
    Road any;
    ASSERT_TRUE(road_load_json(c.dictionary, &any));  // as a further road, any of them loads
    EXPECT_EQ(road_has_course(any), c.loads);
    road_destroy(&any);
    Road main;
    make_test_road(&main, {{1, 1}, {2, 2}, {3, 3}});
    LogCapture log;
    EXPECT_EQ(road_load_main_json(c.dictionary, &main), c.loads);
    // After a refusal the three points made above must still be there; after a load there are two
    // from the legacy dictionary or three from the version 9 one.
    EXPECT_EQ(main.points.size, c.loads ? uint32_t(c.dictionary.contains("pts") ? 2 : 3) : 3u);
    EXPECT_EQ(log.contains("a main road needs two points"), !c.loads);
    road_destroy(&main);
  }
}

// Guards the refusal table: if the unchanged fields did not load, each row built from them would
// be refused whatever its own change was.
TEST(RoadJson, ReferenceDictionaryOfTheRejectionTableLoads) {
  Road road;
  ASSERT_TRUE(road_load_json(main_dictionary(MainRoadFields{}), &road));
  EXPECT_EQ(road.segments[1].level, 2);
  EXPECT_EQ(minimap_of(road), (std::vector<int>{0, 1}));
  road_destroy(&road);
}

// The version number alone is raised to 12; the blobs keep the version 9 layout and must be read
// by it.
TEST(RoadJson, LaterVersionsReadLikeVersion9) {
  Json dictionary = main_dictionary(MainRoadFields{});
  dictionary["version"] = 12;
  Road road;
  ASSERT_TRUE(road_load_json(dictionary, &road));
  EXPECT_EQ(road.segments[0].level, 2);
  road_destroy(&road);
}

// Points alternating between the far edges of the map: at the reader's tolerance the arc tables
// would split to their depth bound on every segment (millions of entries).
TEST(RoadJson, NoDocumentCostsMoreArcTableEntriesThanTheBudget) {
  const uint32_t n = kRoadMaxPoints;
  Blob first;
  first.u8(0).u32(n);
  // x jumps between the two edges while y climbs 24 per point, from -99999 to 96585 at the last of
  // 8192 points, so each point stays within the range the reader accepts.
  for (uint32_t i = 0; i < n; ++i) first.f32(i % 2 ? 99999.0f : -99999.0f).f32(-99999.0f + 24.0f * float(i));
  first.u32(0).f32(0).f32(1).u32(0).u32(0);
  // One road type per segment, hence one fewer than the points; the rest records below follow the
  // same count.
  for (uint32_t i = 0; i + 1 < n; ++i) first.name("asphalt");
  Blob rest;
  for (uint32_t i = 0; i + 1 < n; ++i) rest.u8(0).u32(8).name("").name("").name("").name("").u32(0);
  Json dictionary{{"version", 9}, {"first", first.packed()}, {"rest", rest.packed()}};
  Road road;
  ASSERT_TRUE(road_load_json(dictionary, &road));
  uint64_t entries = 0;
  for (const auto& table : road.arctables) entries += table.size;
  EXPECT_LE(entries, kRoadMaxArcEntries);
  // Shows that the budget limits the tables and not the road: 8191 segments of about 200,000 units
  // each come to roughly 1.6e9.
  EXPECT_GT(road.total_length, 1e8f);
  road_destroy(&road);
}

// -0 and +0 are the same place on the road; the document must not keep the sign.
TEST(RoadJson, NegativeZeroGatesReadAsZero) {
  Road road;
  ASSERT_TRUE(road_load_json(with(changed([](auto& f) {
                               f.start = -0.0f;
                               f.checkpoint = -0.0f;
                             })),
                             &road));
  // signbit is needed because -0.0 == 0.0, so EXPECT_EQ would pass with the sign still there.
  EXPECT_FALSE(std::signbit(road.start));
  ASSERT_EQ(road.checkpoints.size, 1u);
  EXPECT_FALSE(std::signbit(road.checkpoints[0]));
  Json saved = road_save_json(&road);
  Road again;
  ASSERT_TRUE(road_load_json(saved, &again));
  // Compares the packed text, where a single differing bit in a gate would show.
  EXPECT_EQ(road_save_json(&again), saved);
  road_destroy(&again);
  road_destroy(&road);
}

// The editor's gate edits: start and finish anywhere on the road or none, checkpoints added and
// cleared. Point removals later leave some of them off the road.
void edit_gates(RandomRoadEditor& editor, Road* road) {
  float segments = float(road->segments.size);
  // About one draw in five gives -1, no gate; the others fall between the road's two ends. Start
  // and finish are drawn independently, so roads driven backwards turn up too.
  auto somewhere = [&] { return editor.chance(0.2f) ? -1.0f : editor.uniform(0, segments); };
  switch (editor.integer(0, 3)) {
    case 0:
      road->start = somewhere();
      break;
    case 1:
      road->finish = somewhere();
      break;
    case 2:
      road->checkpoints.append(editor.uniform(0, segments));
      break;
    default:
      // Clears on only some of these draws, so the list has time to grow to several unsorted
      // checkpoints between clears.
      if (editor.chance(0.3f)) road->checkpoints.clear();
      break;
  }
}

// What a saved road must give back: every setting the document holds, in the reader's order.
void expect_same_document(const Road& saved, const Road& loaded) {
  ASSERT_EQ(loaded.points.size, saved.points.size);
  for (uint32_t i = 0; i < saved.points.size; ++i) {
    EXPECT_EQ(loaded.points[i].position.x, saved.points[i].position.x);
    EXPECT_EQ(loaded.points[i].position.y, saved.points[i].position.y);
    EXPECT_EQ(loaded.points[i].straight, saved.points[i].straight) << "point " << i;
  }
  EXPECT_EQ(loaded.secondary, saved.secondary);
  EXPECT_EQ(loaded.start, saved.start);
  EXPECT_EQ(loaded.finish, saved.finish);
  std::vector<float> order = checkpoints_of(saved);
  // The reader hands back checkpoints in driving order, while the saved road keeps them ascending.
  // A finish of -1 with a start at 0.5 also counts as backwards by this test, although there is no
  // finish.
  if (saved.finish < saved.start) std::reverse(order.begin(), order.end());
  EXPECT_EQ(checkpoints_of(loaded), order);
  ASSERT_EQ(loaded.segments.size, saved.segments.size);
  // auto_bridge is left out of the comparison because the document doesn't hold it.
  for (uint32_t i = 0; i < saved.segments.size; ++i) {
    const RoadSegment& a = saved.segments[i];
    const RoadSegment& b = loaded.segments[i];
    SCOPED_TRACE(testing::Message() << "segment " << i);
    EXPECT_EQ(b.bridge, a.bridge);
    EXPECT_EQ(b.minimap, a.minimap);
    EXPECT_EQ(b.level, a.level);
    EXPECT_EQ(b.width, a.width);
    EXPECT_STREQ(b.road_type, a.road_type);
    EXPECT_STREQ(b.left_border, a.left_border);
    EXPECT_STREQ(b.right_border, a.right_border);
    EXPECT_STREQ(b.left_side, a.left_side);
    EXPECT_STREQ(b.right_side, a.right_side);
  }
}

// One road per seed is carried through 100 edits, so each save sees the sum of all earlier ones,
// including the changes that saving itself made.
TEST(RoadJson, EveryRoadTheEditorMakesSavesAndLoadsBackEqual) {
  int saved_count = 0;
  // The main road, with its gates; the last seed makes a further road, which has none.
  for (uint32_t seed : {3u, 29u, 512u}) {
    RandomRoadEditor editor(seed);
    Road road;
    editor.make_road(&road);
    bool main = seed != 512;
    road.secondary = main ? 0 : 1;
    // A further road reads back with start 0, so it has to begin with 0 here for the comparison to
    // hold.
    road.start = main ? -1 : 0;  // the editor's new main road has no start yet
    for (int step = 0; step < 100; ++step) {
      MicroHashSet keys;
      editor.edit(&road, &keys);
      if (main) edit_gates(editor, &road);
      // Takes up the lines that saving logs for gates which a point removal has left off the road.
      LogCapture gates_dropped;
      Json saved = road_save_json(&road);
      Road loaded;
      ASSERT_TRUE(road_load_json(saved, &loaded)) << "seed " << seed << ", edit " << step;
      expect_same_document(road, loaded);
      road_destroy(&loaded);
      ++saved_count;
      // Stops at the first edit that fails to come back equal, including failures found inside
      // expect_same_document, so the seed and step shown are the ones to replay.
      ASSERT_FALSE(testing::Test::HasFailure()) << "seed " << seed << ", edit " << step;
    }
    road_destroy(&road);
  }
  // Three seeds of 100 edits each; confirms that no part of the loops was skipped.
  EXPECT_EQ(saved_count, 300);
}

}  // namespace
