/*
 * Packs and unpacks whole buffers with LZ4 and zlib. The unpacking functions check the sizes
 * claimed by the input before they allocate, decode into a new buffer and set its length from what
 * the library reports. Bad input ends in a log line and no value, while a failure to set up or run
 * zlib's compression stops the program.
 */
#include <lz4.h>
#include <zlib.h>

#include <algorithm>

#include "common/utils/codecs.h"
#include "common/utils/little_endian.h"
#include "platform/base/log.h"

namespace {

// Each further 255 bytes of a match cost one byte of an LZ4 block, so no block expands more.
constexpr int64_t kLz4MaxRatio = 255;

// zlib window bits 15 plus 32: detect a zlib or a gzip header by itself.
constexpr int kInflateWindowBits = 15 + 32;

}  // namespace

std::optional<ByteBuffer> utils_lz4_unpack(const ByteBuffer& packed) {
  if (packed.length == 0) return ByteBuffer();
  if (packed.length < 4) {
    LOG("lz4: %d bytes are too short for the length field", packed.length);
    return std::nullopt;
  }
  const uint8_t* p = packed.data;
  uint32_t raw_length = utils_read_le32(p);
  int32_t block_length = packed.length - 4;
  // Checked before allocating, so a tiny input cannot claim a huge output: 14 packed bytes leave a
  // block of 10, which allows at most 11 * 255 = 2805 raw bytes.
  if (raw_length > INT32_MAX || raw_length > (int64_t{block_length} + 1) * kLz4MaxRatio) {
    LOG("lz4: raw length %u cannot come from a block of %d bytes", raw_length, block_length);
    return std::nullopt;
  }
  ByteBuffer raw = byte_buffer_make(static_cast<int32_t>(raw_length));
  char no_output;
  // A raw length of 0 allocates nothing and leaves data null; the decoder still gets a valid
  // address, with a capacity of 0.
  char* out = raw.data ? reinterpret_cast<char*>(raw.data) : &no_output;
  int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(p + 4), out, block_length,
                                    static_cast<int>(raw_length));
  // A negative result marks a malformed block and a smaller one a block that ends short, so one
  // comparison refuses both.
  if (decoded != static_cast<int>(raw_length)) {
    LOG("lz4: block of %d bytes does not decode to its raw length %u", block_length, raw_length);
    return std::nullopt;
  }
  raw.length = decoded;
  return raw;
}

std::optional<ByteBuffer> utils_lz4_unpack_start(const ByteBuffer& packed, int32_t count) {
  if (packed.length < 4) {
    LOG("lz4: %d bytes are too short for the length field", packed.length);
    return std::nullopt;
  }
  const uint32_t raw_length = utils_read_le32(packed.data);
  // The sign is tested first, because a negative count cast to unsigned would become a huge
  // number.
  if (count < 0 || raw_length < static_cast<uint32_t>(count)) {
    LOG("lz4: a raw length of %u holds no %d bytes", raw_length, count);
    return std::nullopt;
  }
  // Only count bytes are allocated, whatever raw length the input claims.
  ByteBuffer start = byte_buffer_make(count);
  char no_output;
  char* out = start.data ? reinterpret_cast<char*>(start.data) : &no_output;
  const int decoded = LZ4_decompress_safe_partial(reinterpret_cast<const char*>(packed.data + 4), out,
                                                  packed.length - 4, count, count);
  if (decoded != count) {
    LOG("lz4: the block's start does not decode to %d bytes", count);
    return std::nullopt;
  }
  start.length = decoded;
  return start;
}

std::optional<ByteBuffer> utils_inflate_buffer(const ByteBuffer& stream, int32_t size_hint,
                                               int32_t max_size) {
  if (max_size <= 0) {
    LOG("inflate: a limit of %d bytes holds no output", max_size);
    return std::nullopt;
  }
  if (stream.length == 0) return ByteBuffer();
  int64_t limit = max_size;
  int64_t first = size_hint > 0 ? size_hint : int64_t{3} * stream.length;
  // With no hint, a 100-byte stream starts at 300 bytes. The clamp keeps at least 1 byte, so
  // inflate has somewhere to write, and at most the limit, even when the hint is larger.
  ByteBuffer out = byte_buffer_make(static_cast<int32_t>(std::clamp<int64_t>(first, 1, limit)));

  z_stream z = {};
  z.next_in = stream.data;
  z.avail_in = static_cast<uInt>(stream.length);
  z.next_out = out.data;
  z.avail_out = static_cast<uInt>(out.capacity);
  if (inflateInit2(&z, kInflateWindowBits) != Z_OK) FATAL("inflate: cannot start a zlib stream");

  std::optional<ByteBuffer> result;
  for (;;) {
    int code = inflate(&z, Z_NO_FLUSH);
    // Must be current before the buffer grows, since byte_buffer_reserve keeps only the first
    // length bytes.
    out.length = static_cast<int32_t>(z.total_out);
    if (code == Z_STREAM_END) {
      result = out;
      break;
    }
    // Each call starts with free output space, so no progress here means that the input has run
    // out.
    if (code == Z_BUF_ERROR) {
      LOG("inflate: stream of %d bytes ends early after %d bytes of output", stream.length, out.length);
      break;
    }
    if (code != Z_OK) {
      LOG("inflate: broken stream (%s) after %d bytes of output", z.msg ? z.msg : "no reason given",
          out.length);
      break;
    }
    // With output space left, another call either makes progress or reports one of the endings
    // above, so the loop cannot spin.
    if (z.avail_out > 0) continue;
    if (out.capacity >= max_size) {
      LOG("inflate: output exceeds the limit of %d bytes", max_size);
      break;
    }
    // With a limit of 1000, a start of 300 grows to 600 and then to 1000, not 1200.
    byte_buffer_reserve(out, static_cast<int32_t>(std::min(int64_t{out.capacity} * 2, limit)));
    // Growing moved the bytes to a new block, so zlib's write position has to be set again.
    z.next_out = out.data + out.length;
    z.avail_out = static_cast<uInt>(out.capacity - out.length);
  }
  // Failures leave the loop with break, not return, so zlib's state is released on each path.
  inflateEnd(&z);
  return result;
}

ByteBuffer utils_deflate_buffer(const ByteBuffer& bytes) {
  uLong bound = compressBound(static_cast<uLong>(bytes.length));
  if (bound > INT32_MAX) FATAL("deflate: %d bytes are too many for one buffer", bytes.length);
  ByteBuffer out = byte_buffer_make(static_cast<int32_t>(bound));
  // Passed in as the room available and overwritten by compress2 with the compressed size.
  uLongf size = bound;
  static const Bytef kNoInput = 0;
  int code = compress2(out.data, &size, bytes.data ? bytes.data : &kNoInput, static_cast<uLong>(bytes.length),
                       Z_BEST_COMPRESSION);
  if (code != Z_OK) FATAL("deflate: zlib failed with code %d", code);
  out.length = static_cast<int32_t>(size);
  return out;
}

std::span<const uint8_t> utils_buffer_to_data(const ByteBuffer& bytes) {
  return {bytes.data, static_cast<size_t>(bytes.length)};
}
