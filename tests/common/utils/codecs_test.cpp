/*
 * Checks the LZ4, zlib and base64 codecs over ByteBuffer. Valid input must come back byte for
 * byte, and broken input must give an empty optional together with a log line that starts with the
 * codec's name. The inflate tests also pin down how the output buffer is sized from the hint, the
 * input length and the limit, since callers rely on the limit to bound memory. Helpers at the top
 * turn text, hex digits and LZ4 blocks into buffers.
 */
#include "common/utils/codecs.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

// Takes the size from the string, so zero bytes inside it survive.
ByteBuffer buffer_of(const std::string& bytes) {
  return byte_buffer_from_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string text_of(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.length);
}

ByteBuffer hex_buffer(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return buffer_of(bytes);
}

// A u32 little-endian length followed by the LZ4 block of the bytes.
std::string lz4_pack(const std::string& raw, uint32_t stated_length) {
  // LZ4_compressBound is the worst-case size, so compression cannot fail for lack of room. The
  // unused tail is cut off on return.
  std::string block(LZ4_compressBound(static_cast<int>(raw.size())), '\0');
  int size = LZ4_compress_default(raw.data(), block.data(), static_cast<int>(raw.size()),
                                  static_cast<int>(block.size()));
  std::string packed(4, '\0');
  // Writes the low byte first. The stated length is a parameter of its own so that tests can make
  // it disagree with the block.
  for (int i = 0; i < 4; ++i) packed[i] = static_cast<char>(stated_length >> (8 * i));
  return packed + block.substr(0, size);
}

// Gives 5360 bytes that repeat after 37 segments: they compress well, yet a wrong offset or length
// in a decoder would change the text.
std::string sample_text() {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "segment " + std::to_string(i % 37) + ";";
  return text;
}

// zlib stream of 100 times "a" at level 9: 12 bytes.
const char* const kHundredAs = "78da4b4ca43d00007a4725e5";
// gzip stream of "hello hello hello".
const char* const kGzipHello = "1f8b0800000000000203cb48cdc9c957c84090008088f9e511000000";

}  // namespace

TEST(Lz4Unpack, RestoresTheRawBytesAtTheirExactLength) {
  std::string raw = sample_text();
  std::optional<ByteBuffer> unpacked = utils_lz4_unpack(buffer_of(lz4_pack(raw, raw.size())));
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(text_of(*unpacked), raw);
  // The capacity equals the raw size because the stated length tells how much to allocate, with no
  // growing afterwards.
  EXPECT_EQ(unpacked->capacity, static_cast<int32_t>(raw.size()));

  // No bytes at all unpack to an empty buffer, while one to three bytes are too few for the length
  // field and are refused.
  std::optional<ByteBuffer> empty = utils_lz4_unpack(ByteBuffer());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->length, 0);
}

TEST(Lz4Unpack, RefusesBrokenInput) {
  std::string raw = sample_text();
  std::string good = lz4_pack(raw, raw.size());
  std::string corrupt = good;
  corrupt[4] = static_cast<char>(0xFF);  // the first token claims a run far past the block
  // The block must yield exactly the stated number of bytes, so one more and one less both fail.
  // The length 0xFFFFFFF0 is almost 4 GiB, or -16 as a signed 32-bit number, while its block holds
  // three bytes; it has to be refused before anything is allocated.
  struct Case {
    const char* what;
    std::string packed;
  } cases[] = {
      {"shorter than the length field", "\x05\x00\x00"},
      {"stated length above what the block holds", lz4_pack(raw, raw.size() + 1)},
      {"stated length below what the block holds", lz4_pack(raw, raw.size() - 1)},
      {"length no block this small can reach", lz4_pack("abc", 0xFFFFFFF0u)},
      {"corrupt block", corrupt},
      {"block cut off", good.substr(0, good.size() - 3)},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that a line logged for an earlier one does not count here.
    LogCapture log;
    EXPECT_FALSE(utils_lz4_unpack(buffer_of(c.packed))) << c.what;
    EXPECT_TRUE(log.contains("lz4: ")) << c.what;
  }
}

TEST(Lz4UnpackStart, GivesTheFirstBytesAndNeedsOnlyTheBlocksStart) {
  const std::string raw = sample_text();
  const std::string packed = lz4_pack(raw, raw.size());
  // The cut case keeps the 4 length bytes and 36 bytes of the block, which is enough for the first
  // 16 raw bytes. utils_lz4_unpack would refuse the same input, because it needs the block to its
  // end.
  struct Case {
    const char* what;
    std::string packed;
    int32_t count;
  } cases[] = {
      {"the whole block", packed, 16},
      {"the block cut off after its start", packed.substr(0, 40), 16},
      {"every byte", packed, static_cast<int32_t>(raw.size())},
      {"none", packed, 0},
  };
  for (const Case& c : cases) {
    const std::optional<ByteBuffer> start = utils_lz4_unpack_start(buffer_of(c.packed), c.count);
    ASSERT_TRUE(start) << c.what;
    EXPECT_EQ(text_of(*start), raw.substr(0, c.count)) << c.what;
  }
}

TEST(Lz4UnpackStart, RefusesWhatCannotGiveTheBytes) {
  const std::string raw = sample_text();
  // A literal turned into a std::string ends at its first zero byte, so the match case passes its
  // length of 7. In the last case two bytes of the block remain after the length field, too few to
  // produce 16.
  struct Case {
    const char* what;
    std::string packed;
    int32_t count;
  } cases[] = {
      {"shorter than the length field", "\x05\x00\x00", 1},
      {"a raw length shorter than the bytes asked", lz4_pack("abc", 3), 4},
      // 100 bytes, whose block starts with a match 5 bytes before the first
      {"a match before the first byte", std::string("\x64\x00\x00\x00\x00\x05\x00", 7), 16},
      {"the block's start missing", lz4_pack(raw, raw.size()).substr(0, 6), 16},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(utils_lz4_unpack_start(buffer_of(c.packed), c.count)) << c.what;
    EXPECT_TRUE(log.contains("lz4: ")) << c.what;
  }
}

TEST(Inflate, RoundTripsWithAndWithoutAHint) {
  std::string raw = sample_text();
  ByteBuffer packed = utils_deflate_buffer(buffer_of(raw));
  EXPECT_LT(packed.length, static_cast<int32_t>(raw.size()));
  // The hint affects the first allocation and not the result: 0 means no hint, and 7 is far too
  // small, so the output has to grow past it.
  for (int32_t hint : {0, static_cast<int32_t>(raw.size()), 7}) {
    std::optional<ByteBuffer> inflated = utils_inflate_buffer(packed, hint, 1 << 20);
    ASSERT_TRUE(inflated) << hint;
    EXPECT_EQ(text_of(*inflated), raw) << hint;
  }
  // With the exact size as the hint the first allocation is the last.
  EXPECT_EQ(utils_inflate_buffer(packed, raw.size(), 1 << 20)->capacity, static_cast<int32_t>(raw.size()));
}

TEST(Inflate, GrowsByDoublingFromThreeTimesTheInput) {
  std::optional<ByteBuffer> inflated = utils_inflate_buffer(hex_buffer(kHundredAs), 0, 1 << 20);
  ASSERT_TRUE(inflated);
  EXPECT_EQ(text_of(*inflated), std::string(100, 'a'));
  EXPECT_EQ(inflated->capacity, 144);  // 36, 72, 144
}

TEST(Inflate, ReadsGzipLikeZlib) {
  // The call is the same as for zlib data: the format is recognised from the stream and not told
  // by the caller.
  std::optional<ByteBuffer> inflated = utils_inflate_buffer(hex_buffer(kGzipHello), 0, 1 << 20);
  ASSERT_TRUE(inflated);
  EXPECT_EQ(text_of(*inflated), "hello hello hello");
}

TEST(Inflate, EmptyInAndOut) {
  std::optional<ByteBuffer> nothing = utils_inflate_buffer(ByteBuffer(), 0, 100);
  ASSERT_TRUE(nothing);
  EXPECT_EQ(nothing->data, nullptr);

  // Deflating nothing still gives a stream of eight bytes, so this goes through the real decoder,
  // unlike the buffer without bytes above.
  ByteBuffer empty_stream = utils_deflate_buffer(ByteBuffer());
  EXPECT_EQ(text_of(empty_stream), text_of(hex_buffer("78da030000000001")));
  std::optional<ByteBuffer> inflated = utils_inflate_buffer(empty_stream, 0, 100);
  ASSERT_TRUE(inflated);
  EXPECT_EQ(inflated->length, 0);
}

TEST(Inflate, ReportsBrokenStreamsAsFailures) {
  std::string stream = text_of(utils_deflate_buffer(buffer_of(sample_text())));
  std::string bad_checksum = stream;
  // The stream ends with a checksum of the raw bytes. Flipping a bit there leaves the data
  // decodable, so the failure has to come from comparing the checksum.
  bad_checksum.back() ^= 1;
  std::string bad_header = stream;
  // 0x12 starts neither a zlib nor a gzip stream.
  bad_header[0] = 0x12;
  std::string bad_body = stream;
  // Byte 4 lies behind the two header bytes, inside the compressed data.
  bad_body[4] ^= 0x5A;
  // The second case loses two of the four checksum bytes: the whole text can be decoded by then,
  // but a stream that has not reached its end still counts as broken.
  struct Case {
    const char* what;
    std::string stream;
  } cases[] = {
      {"cut off in the middle", stream.substr(0, stream.size() / 2)},
      {"cut off before the checksum", stream.substr(0, stream.size() - 2)},
      {"wrong checksum", bad_checksum},
      {"unknown header", bad_header},
      {"garbled data", bad_body},
      {"not compressed at all", "plain text that is not a zlib stream"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(utils_inflate_buffer(buffer_of(c.stream), 0, 1 << 20)) << c.what;
    EXPECT_TRUE(log.contains("inflate: ")) << c.what;
  }
}

TEST(Inflate, RefusesALimitOfNoBytes) {
  ByteBuffer one_byte = utils_deflate_buffer(buffer_of("a"));
  // An empty input succeeds with a limit of 100, yet it is refused here, so the limit has to be
  // checked before the shortcut for empty input.
  for (int32_t limit : {0, -1, INT32_MIN}) {
    LogCapture log;
    EXPECT_FALSE(utils_inflate_buffer(one_byte, 0, limit)) << limit;
    EXPECT_FALSE(utils_inflate_buffer(ByteBuffer(), 0, limit)) << limit;
    EXPECT_TRUE(log.contains("inflate: a limit of")) << limit;
  }
}

TEST(Inflate, RefusesOutputBeyondTheLimit) {
  // A mebibyte of zeros shrinks to a tiny stream, so the size of the input says little about the
  // size of the output.
  ByteBuffer bomb = utils_deflate_buffer(buffer_of(std::string(1 << 20, '\0')));
  LogCapture log;
  EXPECT_FALSE(utils_inflate_buffer(bomb, 0, 64 * 1024));
  // Here the hint is one byte above the limit, and so is the output. A large hint must not raise
  // the limit.
  EXPECT_FALSE(utils_inflate_buffer(bomb, 1 << 20, (1 << 20) - 1));
  EXPECT_TRUE(log.contains("exceeds the limit"));

  // Output of exactly the limit is fine, with or without a hint above it.
  std::optional<ByteBuffer> fits = utils_inflate_buffer(bomb, 1 << 21, 1 << 20);
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->length, 1 << 20);
  // The hint asked for 2 MiB but the allocation was held to the limit of 1 MiB.
  EXPECT_EQ(fits->capacity, 1 << 20);
  EXPECT_TRUE(utils_inflate_buffer(bomb, 0, 1 << 20));
}

TEST(Base64, MatchesTheStandardVectorsBothWays) {
  // Three bytes make four characters. "foob" leaves one byte over, which becomes two characters
  // and two '=' signs; "fooba" leaves two, which become three characters and one '='.
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\x00", 3), "+/8A"},  // the last two alphabet characters and a zero byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utils_base64_encode(buffer_of(c.bytes)), c.text);
    std::optional<ByteBuffer> decoded = utils_base64_decode(c.text.c_str());
    ASSERT_TRUE(decoded) << c.text;
    EXPECT_EQ(text_of(*decoded), c.bytes) << c.text;
  }
}

TEST(Base64, DecodesOnlyWholeGroups) {
  // Characters after the last group of four are ignored: six characters give three bytes.
  for (const char* text : {"Zm9vYm", "Zm9vY", "Zm9vYg="}) {
    std::optional<ByteBuffer> decoded = utils_base64_decode(text);
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(text_of(*decoded), "foo") << text;
  }
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // 250, 251 and 252 leave 1, 2 and 0 bytes over after groups of three, so each kind of padding
  // occurs. Size 256 is the one that includes the byte 0xFF.
  for (size_t size = 250; size <= 256; ++size) {
    std::string bytes = all.substr(0, size);
    std::optional<ByteBuffer> decoded = utils_base64_decode(utils_base64_encode(buffer_of(bytes)).c_str());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(text_of(*decoded), bytes);
  }
}

TEST(Base64, RejectsInvalidText) {
  // Padding may stand only at the end of the last group, after at least two characters, since one
  // character carries six bits and cannot fill a byte. In "Zg=a" a character follows a '=', and in
  // "Zg==Zm9v" a whole group follows the padding.
  const char* cases[] = {
      // characters outside the alphabet, line breaks and spaces included
      "Zm9v!A==",
      "Zm9v\nZm9v",
      "Zm 9",
      "Zm9-",
      // the same in the ignored partial group at the end
      "Zm9v!",
      "Zm9vY\n",
      "Zm9vY=\x80",
      // padding where it cannot be
      "=Zg=",
      "Z===",
      "Zg=a",
      "Zg==Zm9v",
  };
  for (const char* text : cases) {
    LogCapture log;
    EXPECT_FALSE(utils_base64_decode(text)) << text;
    EXPECT_TRUE(log.contains("base64: ")) << text;
  }
}

TEST(BufferToData, ViewsTheBytesInUse) {
  ByteBuffer buffer = byte_buffer_make(10);
  byte_buffer_append(buffer, "abc", 3);
  // The view points into the buffer and copies nothing, so it holds only while those bytes stay in
  // place; an append that grows the buffer can move them. Its size is the length 3, not the
  // capacity.
  std::span<const uint8_t> view = utils_buffer_to_data(buffer);
  EXPECT_EQ(view.data(), buffer.data);
  EXPECT_EQ(view.size(), 3u);
}
