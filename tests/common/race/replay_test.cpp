/*
 * Checks a replay codec in both directions: samples of position and rotation become a short JSON
 * array of version, packed length and base64 text, and that text becomes samples again. The
 * helpers at the top work on the same layers independently of the codec's own packing code, so a
 * test can look at single stored bytes or build records that the encoder would not write. Version
 * 4 data is a 16-bit count followed by one column per field, 9 bytes a sample. Version 3 data has
 * no count and holds 14-byte samples one after another. Later tests feed the decoder refused,
 * mutated and random texts, and watch both the returned sequence and the captured log.
 */
#include "common/race/replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/utils/codecs.h"
#include "platform/base/json_depth.h"
#include "tests/support/log_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char* const kFormatMessage = "replay zaznam ma prilis stary format...";
const char* const kVersionMessage = "replay zaznam ma prilis starou verzi...";
const char* const kTooDeepMessage = "replay record: nested deeper than 256 levels";

ReplaySample sample_at(float x, float y, float z, Quaternion q = {}) { return {{x, y, z}, q}; }

MicroVector<ReplaySample> sequence_of(const std::vector<ReplaySample>& samples) {
  MicroVector<ReplaySample> sequence;
  for (const ReplaySample& s : samples) sequence.append(s);
  return sequence;
}

std::string base64_zlib_of(const Bytes& packed) {
  return utils_base64_encode(
      utils_deflate_buffer(byte_buffer_from_bytes(packed.data(), static_cast<int32_t>(packed.size()))));
}

// A record text around packed data of any content.
std::string record_of(const std::string& version, const Bytes& packed) {
  // The second element is the size before compression, not the length of the base64 text. Base64
  // has no quotes or backslashes, so the data needs no JSON escaping.
  return "[" + version + "," + std::to_string(packed.size()) + ",\"" + base64_zlib_of(packed) + "\"]";
}

// The third element of a record, the text between the last pair of quotes.
std::string data_of(const std::string& record) {
  size_t end = record.rfind('"');
  // Searching from end - 1 steps over the closing quote, which would otherwise be found again.
  size_t begin = record.rfind('"', end - 1);
  return record.substr(begin + 1, end - begin - 1);
}

// The packed bytes inside a record.
Bytes packed_of(const std::string& record) {
  std::optional<ByteBuffer> stream = utils_base64_decode(data_of(record).c_str());
  EXPECT_TRUE(stream);
  std::optional<ByteBuffer> packed = utils_inflate_buffer(*stream, 0, 1 << 24);
  EXPECT_TRUE(packed);
  return Bytes(packed->data, packed->data + packed->length);
}

// Field `field` (0 x, 1 y, 2 z, 3..6 quaternion x, y, z, w) of sample i of n in version-4 packed data.
uint32_t packed_field(const Bytes& packed, uint32_t n, int field, uint32_t i) {
  // x and y are columns of 16-bit values, low byte first, directly after the two-byte count.
  if (field < 2) {
    size_t at = 2 + field * 2 * n + 2 * i;
    return packed[at] | packed[at + 1] << 8;
  }
  // From z on, each column has one byte per sample and begins after the 4 * n bytes of x and y.
  // With n = 256, the first quaternion part starts at 2 + 1024 + 256 = 1282.
  return packed[2 + 4 * n + (field - 2) * n + i];
}

// Writes the low byte first. The casts keep the two's complement bits, so -32767 becomes 01 80 in
// hex.
void append_u16(Bytes& bytes, int value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// A version-3 record of one sample.
void append_old_sample(Bytes& bytes, int x, int y, int z, int qx, int qy, int qz, int qw) {
  // Each of the seven values takes 16 bits, z included, which makes 14 bytes a sample against 9 in
  // version 4.
  for (int v : {x, y, z, qx, qy, qz, qw}) append_u16(bytes, v);
}

}  // namespace

TEST(Replay, CodesCoordinatesInTenthsAndHoldsThemInsideTheFormat) {
  struct Case {
    const char* name;
    float value;
    int field;  // 0 x, 1 y, 2 z
    uint32_t stored;
    float read;
  };
  // The stored code is the value times ten with the fraction dropped: 12.39 gives 123.9, stored as
  // 123 and read as 12.3. The largest codes, 65535 for x and y and 255 for z, set the edges at
  // 6553.5 and 25.5.
  const Case cases[] = {
      // truncated, not rounded: a coordinate reads back at or just below its value
      {"x", 12.39f, 0, 123, 12.3f},
      {"y", 6553.5f, 1, 65535, 6553.5f},
      {"z", 25.5f, 2, 255, 25.5f},
      // outside the format: held at its edge instead of wrapping across the map
      {"negative x", -0.5f, 0, 0, 0.0f},
      {"x beyond the area", 7000.0f, 0, 65535, 6553.5f},
      {"y far beyond", 1e12f, 1, 65535, 6553.5f},
      {"z above 25.5 m", 26.0f, 2, 255, 25.5f},
      {"negative z", -3.0f, 2, 0, 0.0f},
      {"not a number", NAN, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplaySample s = sample_at(1.0f, 1.0f, 1.0f);
    // Only the tested coordinate changes; the other two stay at 1.0, well inside the format.
    s.position[c.field] = c.value;
    std::string record = replay_encode(sequence_of({s}));
    EXPECT_EQ(packed_field(packed_of(record), 1, c.field, 0), c.stored);
    MicroVector<ReplaySample> read = replay_decode(record);
    ASSERT_EQ(read.size, 1u);
    EXPECT_FLOAT_EQ(read[0].position[c.field], c.read);
  }
}

TEST(Replay, CodesQuaternionPartsIn127ths) {
  struct Case {
    float part;
    uint32_t stored;
    float read;
    float tolerance;
  };
  // A part is stored as (part + 1) * 127 without its fraction and read as code / 127 - 1. So 0.5
  // gives 190.5, stored as 190 and read as 0.496063, while -0.5 gives 63.5, stored as 63 and read
  // as -0.503937.
  const Case cases[] = {
      {1.0f, 254, 1.0f, 0.0f},
      {-1.0f, 0, -1.0f, 0.0f},
      {0.0f, 127, 0.0f, 1e-8f},
      // codes are truncated: a part reads back at or below its value
      {0.5f, 190, 0.496063f, 1e-6f},
      {-0.5f, 63, -0.503937f, 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    // Most of these quaternions are not of unit length, so the expected codes also require that
    // the encoder stores the parts without normalising them. Using x and w covers the first and
    // last quaternion columns.
    Quaternion q{c.part, 0.0f, 0.0f, c.part};
    std::string record = replay_encode(sequence_of({sample_at(1.0f, 2.0f, 3.0f, q)}));
    Bytes packed = packed_of(record);
    EXPECT_EQ(packed_field(packed, 1, 3, 0), c.stored);
    EXPECT_EQ(packed_field(packed, 1, 6, 0), c.stored);
    MicroVector<ReplaySample> read = replay_decode(record);
    ASSERT_EQ(read.size, 1u);
    EXPECT_NEAR(read[0].rotation.x, c.read, c.tolerance);
    EXPECT_NEAR(read[0].rotation.w, c.read, c.tolerance);
  }
}

TEST(Replay, EmptyRunGivesTheTwoByteRecordAndDecodesEmpty) {
  MicroVector<ReplaySample> none;
  std::string record = replay_encode(none);
  // rfind with position 0 can match only at the start, so this is a prefix test: version 4, then a
  // packed length of 2, the count alone.
  EXPECT_EQ(record.rfind("[4,2,\"", 0), 0u) << record;
  EXPECT_EQ(packed_of(record), (Bytes{0, 0}));
  LogCapture log;
  MicroVector<ReplaySample> read = replay_decode(record);
  // An empty run is a valid record: it gives no samples, allocates nothing and logs nothing.
  EXPECT_EQ(read.size, 0u);
  EXPECT_EQ(read.data, nullptr);
  EXPECT_TRUE(log.lines().empty());
}

TEST(Replay, RecordedRunRoundTrips) {
  std::vector<ReplaySample> run;
  for (int i = 0; i < 900; ++i) {
    // The path keeps x within 100 to 700, y within 550 to 1050 and z within 0.5 to 3.5, so no
    // coordinate is held at an edge and the precision checks below apply to all samples.
    float t = static_cast<float>(i) * 0.05f;
    Quaternion q = phys_quaternion_from_axis_angle({0.1f * std::sin(t), 0.2f, 1.0f}, t);
    run.push_back(sample_at(400.0f + 300.0f * std::cos(t), 800.0f + 250.0f * std::sin(0.7f * t),
                            2.0f + 1.5f * std::sin(3.0f * t), q));
  }
  std::string record = replay_encode(sequence_of(run));
  EXPECT_EQ(record.find_first_of(" \n"), std::string::npos);
  MicroVector<ReplaySample> read = replay_decode(record);
  ASSERT_EQ(read.size, run.size());
  // The decoder must reserve exactly the number of samples it returns, with no spare room.
  EXPECT_EQ(read.capacity, read.size);
  for (size_t i = 0; i < run.size(); ++i) {
    SCOPED_TRACE(i);
    for (int axis = 0; axis < 3; ++axis) {
      // Truncation can only lower a coordinate, by less than one step of 0.1. The extra 1e-3 above
      // allows for float rounding.
      EXPECT_LE(read[i].position[axis], run[i].position[axis] + 1e-3f);
      EXPECT_GT(read[i].position[axis], run[i].position[axis] - 0.1f);
    }
    // Indexing from x relies on the rotation holding its four floats next to each other in the
    // order x, y, z, w. The tolerance is one code step, 1 / 127.
    const float* expected = &run[i].rotation.x;
    const float* got = &read[i].rotation.x;
    for (int part = 0; part < 4; ++part) EXPECT_NEAR(got[part], expected[part], 1.0f / 127.0f);
  }
}

TEST(Replay, LongRunKeepsItsFirst65535Samples) {
  std::vector<ReplaySample> run;
  // 65575 samples are 40 more than a 16-bit count can state. The modulo keeps x below 6000, inside
  // the format, so the last kept sample can be recognised by its x of 5534.
  for (int i = 0; i < 65535 + 40; ++i) run.push_back(sample_at(static_cast<float>(i % 6000), 7.0f, 1.0f));
  LogCapture log;
  std::string record = replay_encode(sequence_of(run));
  EXPECT_TRUE(log.contains("65535"));
  // 589817 is 2 + 9 * 65535, the packed size of the longest run that the format holds.
  EXPECT_EQ(record.rfind("[4,589817,\"", 0), 0u);
  MicroVector<ReplaySample> read = replay_decode(record);
  ASSERT_EQ(read.size, 65535u);
  EXPECT_FLOAT_EQ(read[65534].position.x, static_cast<float>(65534 % 6000));
}

TEST(Replay, ReadsVersionThreeRecords) {
  Bytes packed;
  // Old quaternion parts are signed and scaled by 32767, so 16384 reads as about 0.500015, hence
  // the tolerance below. Coordinates use tenths as in version 4.
  append_old_sample(packed, 123, 456, 15, 32767, -32767, 0, 16384);
  append_old_sample(packed, 65535, 0, 255, 0, 0, 0, 32767);
  packed.insert(packed.end(), {1, 2});  // a trailing partial record is ignored
  // Two samples of 14 bytes plus the 2 stray bytes. Without a stored count, the number of samples
  // follows from the length: 30 / 14 gives 2.
  ASSERT_EQ(packed.size(), 30u);
  MicroVector<ReplaySample> read = replay_decode(record_of("3", packed));
  ASSERT_EQ(read.size, 2u);
  EXPECT_FLOAT_EQ(read[0].position.x, 12.3f);
  EXPECT_FLOAT_EQ(read[0].position.y, 45.6f);
  EXPECT_FLOAT_EQ(read[0].position.z, 1.5f);
  EXPECT_FLOAT_EQ(read[0].rotation.x, 1.0f);
  EXPECT_FLOAT_EQ(read[0].rotation.y, -1.0f);
  EXPECT_EQ(read[0].rotation.z, 0.0f);
  EXPECT_NEAR(read[0].rotation.w, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(read[1].position.x, 6553.5f);
  EXPECT_FLOAT_EQ(read[1].position.z, 25.5f);
}

// Decoding gives each code's step exactly, so a decoded record encodes to the same bytes.
TEST(Replay, EveryQuaternionCodeReadsBackAsItself) {
  // One sample for each value of a byte, with sample i holding code i in all four parts.
  const uint32_t n = 256;
  Bytes packed;
  append_u16(packed, n);
  // Zeroes the x, y and z columns, 5 bytes a sample, so that the quaternion columns appended next
  // start at the right offset.
  packed.resize(2 + 5 * n, 0);
  for (int part = 0; part < 4; ++part)
    for (uint32_t code = 0; code < n; ++code) packed.push_back(static_cast<uint8_t>(code));
  MicroVector<ReplaySample> read = replay_decode(record_of("4", packed));
  ASSERT_EQ(read.size, n);
  // Encoding truncates, so a decoded value even slightly below its step would come back one code
  // lower. Code 255 reads as about 1.008 and must survive too, so the decoder may not clamp parts
  // to 1.
  Bytes again = packed_of(replay_encode(read));
  for (int field = 3; field < 7; ++field)
    for (uint32_t code = 0; code < n; ++code) EXPECT_EQ(packed_field(again, n, field, code), code) << field;
}

TEST(Replay, RefusesWhatIsNotARecord) {
  const std::string good = replay_encode(sequence_of({sample_at(5.0f, 6.0f, 0.5f)}));
  const std::string data = data_of(good);
  // The count says 3 samples, which need 2 + 27 = 29 bytes, but only 12 are present.
  Bytes short_of_count = {3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    const char* name;
    std::string text;
    const char* logged;  // null: nothing
  };
  // Most cases differ from a valid record in one respect, so the expected message shows which
  // check refused it. The ignored element nests to the maximum depth by itself, and the outer
  // array takes it one level over. The two oversized cases are just past their limits: one byte
  // more than 65,535 samples need in version 4, and exactly 65,536 samples in version 3.
  const Case cases[] = {
      {"empty text", "", nullptr},
      {"count 0", record_of("4", {0, 0}), nullptr},
      // not an array of three elements
      {"not JSON", "replay", kFormatMessage},
      {"object root", "{\"a\":[4,2,\"" + data + "\"]}", kFormatMessage},
      {"two elements", "[4,\"" + data + "\"]", kFormatMessage},
      {"four elements", "[4,2,\"" + data + "\",0]", kFormatMessage},
      {"trailing text", good + "]", kFormatMessage},
      // nested deeper than any JSON reader takes, even in the ignored element
      {"deep nesting", std::string(200000, '['), kTooDeepMessage},
      {"ignored element nested too deep",
       "[4," + std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']') + ",\"" + data + "\"]",
       kTooDeepMessage},
      // another version
      {"4.0", "[4.0,29,\"" + data + "\"]", kVersionMessage},
      {"5", "[5,29,\"" + data + "\"]", kVersionMessage},
      {"version as text", "[\"4\",29,\"" + data + "\"]", kVersionMessage},
      // data the format does not define
      {"data not a string", "[4,29,[1,2]]", "not a string"},
      {"NUL inside the data", "[4,29,\"" + data + "\\u0000AAAA\"]", "NUL"},
      {"not base64", "[4,29,\"%%%%\"]", "base64"},
      {"not zlib", "[4,29,\"AAECAwQF\"]", "inflate"},
      {"no count", record_of("4", {7}), "no sample count"},
      {"fewer bytes than the count needs", record_of("4", short_of_count), "too few"},
      {"more than 65,535 samples can need", record_of("4", Bytes(2 + 9 * 65535 + 1, 0)), "limit"},
      {"old record beyond 65,535 samples", record_of("3", Bytes(14 * 65535 + 14, 0)), "limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps the lines of earlier cases out of the count below.
    LogCapture log;
    MicroVector<ReplaySample> read = replay_decode(c.text);
    EXPECT_EQ(read.size, 0u);
    EXPECT_EQ(read.data, nullptr);
    if (c.logged) {
      // A refusal is reported once: a second line from a later stage would fail here.
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0];
    } else {
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

TEST(Replay, NeverReadsThePackedLength) {
  const std::string good =
      replay_encode(sequence_of({sample_at(5.0f, 6.0f, 0.5f), sample_at(7.0f, 8.0f, 0.9f)}));
  const std::string data = data_of(good);
  // The real packed length is 20, and none of these elements states it. Some are not even numbers,
  // yet both samples must still be read.
  for (std::string second : {"0", "-7", "null", "\"x\"", "{\"a\":1}", "1e99"}) {
    SCOPED_TRACE(second);
    MicroVector<ReplaySample> read = replay_decode("[4," + second + ",\"" + data + "\"]");
    ASSERT_EQ(read.size, 2u);
    EXPECT_FLOAT_EQ(read[1].position.y, 8.0f);
  }
}

// Random texts, and valid records with their text, packed data or compressed stream changed at
// random: the decoder must return (a sequence that its data holds) without touching memory outside.
TEST(Replay, SurvivesRandomAndMutatedRecords) {
  // A fixed seed repeats the same sequence of draws, so a failing round can be run again.
  std::mt19937 random(131);
  auto byte = [&] { return static_cast<uint8_t>(random() & 0xff); };
  std::vector<ReplaySample> run;
  for (int i = 0; i < 40; ++i)
    run.push_back(sample_at(3.0f * i, 2.0f * i, 0.1f * i, {0.0f, 0.0f, 0.6f, 0.8f}));
  const std::string good = replay_encode(sequence_of(run));
  const Bytes good_packed = packed_of(good);
  // The lines are not inspected: whether a mutated record is refused or still decodes does not
  // matter here.
  LogCapture quiet;

  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Each kind of damage gets 600 of the 3000 rounds, aimed at a different layer, so that some
    // inputs pass the outer checks and reach the inner ones.
    switch (round % 5) {
      case 0: {  // random bytes
        text.resize(random() % 64);
        for (char& ch : text) ch = static_cast<char>(byte());
        break;
      }
      case 1: {  // the text with a few characters changed, dropped or cut off
        text = good;
        // At most three characters are dropped from a much longer text, so the modulo by its size
        // never meets zero.
        for (int k = 0; k < 3; ++k) {
          size_t at = random() % text.size();
          if (random() % 2)
            text[at] = static_cast<char>(byte());
          else
            text.erase(at, 1);
        }
        if (random() % 4 == 0) text.resize(random() % text.size());
        break;
      }
      case 2: {  // packed data changed: counts, lengths and values
        Bytes packed = good_packed;
        for (int k = 0; k < 4; ++k) packed[random() % packed.size()] = byte();
        // The 362 packed bytes end up anywhere from 0 to 381 long, so the count may disagree with
        // the data in either direction. Growth is filled with one repeated value.
        packed.resize(random() % (packed.size() + 20), byte());
        // Labelled as version 3, the same bytes are read as 14-byte samples, with the count taken
        // as part of the first.
        text = record_of(random() % 2 ? "4" : "3", packed);
        break;
      }
      case 3: {  // the compressed stream changed or cut off
        std::optional<ByteBuffer> stream = utils_base64_decode(data_of(good).c_str());
        Bytes bytes(stream->data, stream->data + stream->length);
        bytes[random() % bytes.size()] = byte();
        // The + 1 keeps at least one byte of the stream.
        bytes.resize(random() % bytes.size() + 1);
        // The length can be 0 here because the decoder ignores that element.
        text = "[4,0,\"" +
               utils_base64_encode(byte_buffer_from_bytes(bytes.data(), static_cast<int32_t>(bytes.size()))) +
               "\"]";
        break;
      }
      default: {  // random packed data behind a valid header
        Bytes packed(random() % 400);
        for (uint8_t& b : packed) b = byte();
        text = record_of("4", packed);
        break;
      }
    }
    MicroVector<ReplaySample> read = replay_decode(text);
    ASSERT_LE(read.size, 65535u);
    // Reading each returned sample also touches the memory behind the sequence. The limits are the
    // largest decodable values: 65535 / 10 for x, and about 1.008 for a quaternion part with code
    // 255. A NaN would fail both comparisons.
    for (const ReplaySample& s : read) {
      ASSERT_LE(s.position.x, 6553.5f);
      ASSERT_LE(std::fabs(s.rotation.w), 1.01f);
    }
  }
}
