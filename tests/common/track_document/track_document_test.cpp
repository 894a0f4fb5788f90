/*
 * Checks how scenery, roads, theme, area and light angle are read out of a track's JSON document.
 * Scenery takes the longest path: a packed text is base64 over a deflated binary blob, with the
 * raw blob length in "scenerylen", and a text without that length is the blob itself in base64.
 * The helpers build blobs byte by byte, so the parser also meets bytes that the encoder did not
 * write. Scenery, roads, theme and area come back empty when refused, while the light angle falls
 * back to a default.
 */
#include "common/track_document/track_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/utils/codecs.h"
#include "tests/support/log_capture.h"

namespace {

std::vector<uint8_t> bytes_of(const ByteBuffer& buffer) {
  return std::vector<uint8_t>(buffer.data, buffer.data + buffer.length);
}

// One record's bytes: name length, name, x, y, angle and (from version 1) the flag.
void put_record(std::vector<uint8_t>& out, const std::string& name, float x, float y, float angle,
                bool flag) {
  // The length goes out as four bytes in the machine's own order, so the expected blobs assume a
  // little-endian host. A "rock" record takes 4 + 4 + 12 = 20 bytes, or 21 with the flag.
  const uint32_t length = static_cast<uint32_t>(name.size());
  const uint8_t* l = reinterpret_cast<const uint8_t*>(&length);
  out.insert(out.end(), l, l + 4);
  out.insert(out.end(), name.begin(), name.end());
  for (float v : {x, y, angle}) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
  }
  // Without the flag the record ends after the angle. That is a whole record in version 0 but one
  // byte short in version 1, and the tests use it both ways.
  if (flag) out.push_back(1);
}

// Deflates first and encodes second, the form a document holds when it also states "scenerylen".
std::string packed(const std::vector<uint8_t>& blob) {
  return utils_base64_encode(utils_deflate_buffer(byte_buffer_from_bytes(blob.data(), int32_t(blob.size()))));
}

}  // namespace

TEST(SceneryBlob, RecordsRoundTripThroughTheDocument) {
  // The second name has 23 bytes, the longest that fits: MalformedBlobsAreRefused shows 24 bytes
  // being turned down.
  const std::vector<SceneryRecord> records = {scenery_record_make("haybale", 10, 20, 0.5f),
                                              scenery_record_make("electric_pole_abcdefghi", -3, 1e4f, -2)};
  Json document = Json::object();
  track_document_set_scenery(document, records);
  std::optional<SceneryBlob> blob = track_document_scenery(document);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->version, 1u);
  ASSERT_EQ(blob->records.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_STREQ(blob->records[i].name, records[i].name);
    EXPECT_EQ(blob->records[i].x, records[i].x);
    EXPECT_EQ(blob->records[i].y, records[i].y);
    EXPECT_EQ(blob->records[i].angle, records[i].angle);
  }
}

TEST(SceneryBlob, AFourByteBlobHoldsNoObjects) {
  // Encoding no records still writes the signature and the version, two bytes each, and that
  // header is the whole blob.
  const std::vector<uint8_t> header = bytes_of(scenery_blob_encode({}));
  ASSERT_EQ(header.size(), 4u);
  std::optional<SceneryBlob> blob = scenery_blob_parse(header);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->version, 1u);
  EXPECT_TRUE(blob->records.empty());
}

TEST(SceneryBlob, ABlobWithoutTheSignatureIsReadFromByteZeroAsVersionZero) {
  // These records carry no flag byte, so the second one starts at byte 20. A reader that expected
  // a flag would be one byte off from there on, which is why the checks below look at the second
  // record.
  std::vector<uint8_t> blob;
  put_record(blob, "rock", 5, 6, 1, false);
  put_record(blob, "barn", 7, 8, 2, false);
  LogCapture log;
  std::optional<SceneryBlob> read = scenery_blob_parse(blob);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->version, 0u);
  ASSERT_EQ(read->records.size(), 2u);
  EXPECT_STREQ(read->records[1].name, "barn");
  EXPECT_EQ(read->records[1].y, 8.0f);
  EXPECT_TRUE(log.contains("stary track format! (signature=0x4)")) << "the first u16 is the name length 4";
  EXPECT_TRUE(log.contains("track data version: 0"));
}

TEST(SceneryBlob, MalformedBlobsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* why;
    std::vector<uint8_t> blob;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte", {0xBA}});
  cases.push_back({"signature without version", {0xBA, 0xBA, 1}});
  // Starts a blob with the signature and version 1, so that a refusal comes from the record bytes
  // that fill adds.
  auto versioned = [](auto fill) {
    std::vector<uint8_t> b = {0xBA, 0xBA, 1, 0};
    fill(b);
    return b;
  };
  cases.push_back({"empty name", versioned([](auto& b) { put_record(b, "", 1, 2, 3, true); })});
  cases.push_back(
      {"name of 24 bytes", versioned([](auto& b) { put_record(b, std::string(24, 'a'), 1, 2, 3, true); })});
  // The explicit length 4 keeps the zero byte inside the name; a plain literal would end at "ro".
  cases.push_back({"name with a 0 byte",
                   versioned([](auto& b) { put_record(b, std::string("ro\0k", 4), 1, 2, 3, true); })});
  cases.push_back({"flag missing", versioned([](auto& b) { put_record(b, "rock", 1, 2, 3, false); })});
  cases.push_back({"cut in the length", versioned([](auto& b) { b.push_back(4); })});
  cases.push_back({"NaN position", versioned([&](auto& b) { put_record(b, "rock", nan, 2, 3, true); })});
  cases.push_back(
      {"infinite angle", versioned([](auto& b) { put_record(b, "rock", 1, 2, INFINITY, true); })});
  cases.push_back({"huge name length", versioned([](auto& b) {
                     put_record(b, "rock", 1, 2, 3, true);
                     // Bytes 4 to 7 follow the four header bytes and hold the name length, which
                     // becomes 0xFFFFFFFF. Added to a 32-bit position such a length would wrap
                     // round to a small number, so it has to be compared with the bytes that
                     // remain.
                     b[4] = 0xFF, b[5] = 0xFF, b[6] = 0xFF, b[7] = 0xFF;
                   })});
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(scenery_blob_parse(c.blob)) << c.why;
  }
}

TEST(SceneryBlob, MoreRecordsThanTheLimitAreRefused) {
  std::vector<uint8_t> blob = {0xBA, 0xBA, 1, 0};
  // The loop runs up to and including the limit, so it writes one record too many.
  for (uint32_t i = 0; i <= kSceneryMaxRecords; ++i) put_record(blob, "a", 1, 1, 0, true);
  LogCapture log;
  EXPECT_FALSE(scenery_blob_parse(blob));
  // Cuts off exactly one record: 4 length bytes, 1 name byte, 12 bytes of floats and 1 flag byte
  // make 18. What is left sits right at the limit and must be read.
  blob.resize(blob.size() - 18);
  EXPECT_TRUE(scenery_blob_parse(blob));
}

TEST(TrackDocument, SceneryTextAndLengthAreCheckedBeforeAnythingIsAllocated) {
  std::vector<uint8_t> blob = {0xBA, 0xBA, 1, 0};
  put_record(blob, "rock", 1, 2, 3, true);
  const std::string good = packed(blob);
  const std::string raw = utils_base64_encode(byte_buffer_from_bytes(blob.data(), int32_t(blob.size())));
  struct Case {
    const char* why;
    Json document;
    bool read;
  };
  // The presence of "scenerylen" chooses the path: with it the decoded bytes are inflated, without
  // it they are parsed as they are. The last two cases cross the two forms. Deflated bytes read
  // raw start with 78 da, which as the low half of a name length asks for at least 55928 bytes.
  // Raw bytes start with BA BA, which is no zlib header.
  const Case cases[] = {
      {"packed with its length", {{"scenery", good}, {"scenerylen", blob.size()}}, true},
      {"length as a decimal", {{"scenery", good}, {"scenerylen", double(blob.size())}}, true},
      {"no length: the decoded bytes are the blob", {{"scenery", raw}}, true},
      {"missing", Json::object(), false},
      {"not a text", {{"scenery", 5}}, false},
      {"not base64", {{"scenery", "!!!!"}}, false},
      {"length a text", {{"scenery", good}, {"scenerylen", "21"}}, false},
      {"length a decimal past the cap", {{"scenery", good}, {"scenerylen", 1e300}}, false},
      {"negative length", {{"scenery", good}, {"scenerylen", -1}}, false},
      {"length over the cap", {{"scenery", good}, {"scenerylen", kSceneryMaxBytes + 1}}, false},
      {"packed bytes read raw", {{"scenery", good}}, false},
      {"raw bytes inflated", {{"scenery", raw}, {"scenerylen", blob.size()}}, false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(track_document_scenery(c.document).has_value(), c.read) << c.why;
  }
}

TEST(TrackDocument, AnEmptySceneryHoldsNoObjects) {
  const std::vector<uint8_t> nothing;
  struct Case {
    const char* why;
    Json document;
  };
  // A blob of no bytes at all counts as an empty scenery, although a blob of one byte is refused.
  // The first case still has a text to decode, because deflating nothing gives a short stream.
  const Case cases[] = {
      {"an empty blob packed with length 0", {{"scenery", packed(nothing)}, {"scenerylen", 0}}},
      {"an empty text with length 0", {{"scenery", ""}, {"scenerylen", 0}}},
      {"an empty text without length", {{"scenery", ""}}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    std::optional<SceneryBlob> blob = track_document_scenery(c.document);
    ASSERT_TRUE(blob) << c.why;
    EXPECT_TRUE(blob->records.empty()) << c.why;
  }
}

TEST(TrackDocument, AnInflatedBlobPastTheCapIsRefused) {
  // The stream inflates to 16 bytes more than the length it states, and the stated length is
  // itself not above the cap. Checking the number in the document is therefore not enough to bound
  // the output.
  std::vector<uint8_t> zeros(kSceneryMaxBytes + 16, 0);
  Json document = {{"scenery", packed(zeros)}, {"scenerylen", kSceneryMaxBytes}};
  LogCapture log;
  EXPECT_FALSE(track_document_scenery(document));
}

TEST(TrackDocument, RoadsAreOneDictionaryOrAnArrayOfThem) {
  const Json road = {{"version", 9}};
  struct Case {
    const char* why;
    Json document;
    int roads;  // -1: refused
  };
  // Two arrays that differ by one road, to test both sides of the limit.
  Json limit = Json::array();
  for (uint32_t i = 0; i < kTrackMaxRoads; ++i) limit.push_back(road);
  Json too_many = limit;
  too_many.push_back(road);
  // A braced list becomes a JSON object only if its elements are all pairs that start with a text.
  // {road, road, road} and {road, 4} therefore become arrays, while {{"road", road}} becomes an
  // object.
  const Case cases[] = {
      {"one dictionary", {{"road", road}}, 1},
      {"array of three", {{"road", {road, road, road}}}, 3},
      {"missing", Json::object(), -1},
      {"empty array", {{"road", Json::array()}}, -1},
      {"a number", {{"road", 3}}, -1},
      {"an element not a dictionary", {{"road", {road, 4}}}, -1},
      {"exactly the limit", {{"road", limit}}, static_cast<int>(kTrackMaxRoads)},
      {"one past the limit", {{"road", too_many}}, -1},
  };
  for (const Case& c : cases) {
    LogCapture log;
    auto roads = track_document_roads(c.document);
    // Folds a refusal into -1 so that one number covers both outcomes. An expected count of 0 does
    // not occur, since an empty array is refused.
    EXPECT_EQ(roads ? static_cast<int>(roads->size()) : -1, c.roads) << c.why;
  }
}

TEST(TrackDocument, ThemeAreaAndLightAngle) {
  LogCapture log;
  EXPECT_FALSE(track_document_theme(Json::object()));
  EXPECT_TRUE(log.contains("track nema \"theme\""));
  EXPECT_FALSE(track_document_theme({{"theme", 1}}));
  // A known name with more characters behind it is refused, so matching by prefix would not do.
  EXPECT_FALSE(track_document_theme({{"theme", "theme1xyz"}}));
  EXPECT_EQ(track_document_theme({{"theme", "theme1"}}).value_or(""), "theme1");

  std::optional<TrackArea> area = track_document_area({{"area", {2, 1, "meadow"}}});
  ASSERT_TRUE(area);
  EXPECT_EQ(area->width, 2u);
  EXPECT_EQ(area->height, 1u);
  EXPECT_EQ(area->surface, "meadow");
  // Sizes are numbers, integers or decimals, taken by their whole part.
  for (const Json& decimal : {Json{{"area", {1.0, 1.0}}}, Json{{"area", {2.0, 1.0, "meadow"}}}}) {
    EXPECT_TRUE(track_document_area(decimal)) << decimal.dump();
  }
  // A refused area would give the width of a default TrackArea here and fail the comparison.
  EXPECT_EQ(track_document_area({{"area", {3.7, 1}}}).value_or(TrackArea{}).width, 3u);
  // Each entry breaks one rule: a missing height, a width of 0, a height whose whole part is 0, a
  // surface that is no text, two heights too large, a size given as text, and an area that is no
  // array. 0.5 shows that the zero check has to follow the cut to a whole number.
  for (const Json& bad : {Json{{"area", {1}}}, Json{{"area", {0, 1}}}, Json{{"area", {1, 0.5}}},
                          Json{{"area", {1, 1, 2}}}, Json{{"area", {1, 100000}}}, Json{{"area", {1, 1e300}}},
                          Json{{"area", {1, "1"}}}, Json{{"area", "1x1"}}}) {
    EXPECT_FALSE(track_document_area(bad)) << bad.dump();
  }

  EXPECT_EQ(track_document_light_angle(Json::object()), 45.0f);
  // A value of the wrong type gives the same 45 degrees as a missing one, where the theme and the
  // area would be refused.
  EXPECT_EQ(track_document_light_angle({{"horiz_light_angle", "x"}}), 45.0f);
  EXPECT_EQ(track_document_light_angle({{"horiz_light_angle", 30}}), 30.0f);
  EXPECT_EQ(track_document_light_angle({{"horiz_light_angle", 30.5}}), 30.5f);
}

TEST(TrackDocument, AListedTrackNamesItsThemeByTextOrNumber) {
  // A text is passed through unchanged, even an empty one, whereas track_document_theme refuses a
  // name it does not accept.
  const Json texts = {"theme3", "winter", ""};
  for (const Json& text : texts) EXPECT_EQ(track_listing_theme_name(&text), text.get<std::string>());
  // A number is cut to its whole part and appended to "theme", so 3.9 gives "theme3".
  const std::pair<Json, const char*> numbers[] = {{2, "theme2"}, {0, "theme0"}, {3.9, "theme3"}};
  for (const auto& [number, name] : numbers) EXPECT_EQ(track_listing_theme_name(&number), name) << number;
  // The first entry is a JSON null, a value that exists; the null pointer after the loop stands
  // for no value at all. Both end at "theme1", as does 1e300, a number too large to be cut to an
  // integer.
  const Json others[] = {nullptr, true, Json::array({2}), Json::object(), 1e300};
  for (const Json& other : others) EXPECT_EQ(track_listing_theme_name(&other), "theme1") << other.dump();
  EXPECT_EQ(track_listing_theme_name(nullptr), "theme1");
}

TEST(TrackDocument, ALightAngleNoFloatHoldsIsTheDefaultWithALogLine) {
  // The largest float is about 3.4028e38, so 3.5e38 lies just past it. Converting a double outside
  // that range to float is undefined in C++, which means the range has to be tested before the
  // cast.
  for (double huge : {1e300, -1e300, 3.5e38}) {
    LogCapture log;
    EXPECT_EQ(track_document_light_angle({{"horiz_light_angle", huge}}), 45.0f) << huge;
    EXPECT_TRUE(log.contains("\"horiz_light_angle\"")) << huge;
  }
}
