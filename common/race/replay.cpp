/*
 * Packs car poses into a short JSON text and unpacks them again. Encoding turns each sample into
 * nine bytes of integer codes, stored field by field behind a 16-bit count, then deflates the
 * block and wraps it as base64. Decoding undoes these steps in reverse, checking each layer before
 * the next one reads it, and the version number picks one of two unpackers. Both directions must
 * agree on the byte layout and the scales, so a change to one needs the same change in the other.
 */
#include "common/race/replay.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/utils/codecs.h"
#include "platform/base/json_depth.h"
#include "platform/base/log.h"

namespace {

constexpr int kVersion = 4;
constexpr int kOldVersion = 3;
constexpr int kMaxSamples = 65535;
// Two bytes each for x and y, one for z and one for each of the four quaternion parts.
constexpr int kBytesPerSample = 9;
constexpr int kOldRecordBytes = 14;
// These bounds go to the inflater as the size limit of its output: 2 + 9 * 65535 = 589,817 bytes
// for version 4 and 14 * 65535 = 917,490 for version 3.
constexpr int32_t kMaxPacked = 2 + kBytesPerSample * kMaxSamples;
constexpr int32_t kMaxOldPacked = kOldRecordBytes * kMaxSamples;

// Truncates toward zero and holds the result in 0..max, so an outside value stays at the format's
// edge instead of wrapping to the other side of the map.
uint32_t saturated_code(float value, float max) {
  // The negated comparison also catches NaN, whose cast to an integer would be undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= max) return static_cast<uint32_t>(max);
  return static_cast<uint32_t>(value);
}

// 12.37 m becomes code 123 and reads back as 12.3 m.
uint32_t tenths_code(float metres, float max) { return saturated_code(metres * 10.0f, max); }

// Code 0 reads as -1, 127 as about 0 and 254 as about 1; 255 lies slightly above 1.
float quaternion_part(uint32_t code) { return std::fma(static_cast<float>(code), 1.0f / 127.0f, -1.0f); }

// The highest code that reads back at or below the part. The scaled part can round to just under
// a code's step, so the code above is checked against what it decodes to.
uint32_t quaternion_code(float part) {
  // A part of 0.5 scales to 190.5 and gets code 190, which reads back as about 0.496.
  uint32_t code = saturated_code(std::fma(part, 127.0f, 127.0f), 255.0f);
  if (code < 255 && quaternion_part(code + 1) <= part) ++code;
  return code;
}

// Low byte first whatever the machine's byte order, and p needs no alignment.
uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Version 4: the count, then one array per field.
MicroVector<ReplaySample> decode_packed(const ByteBuffer& packed) {
  MicroVector<ReplaySample> samples(&heap_allocator);
  if (packed.length < 2) {
    LOG("replay record: %d bytes of data hold no sample count", packed.length);
    return samples;
  }
  const uint8_t* p = packed.data;
  uint32_t n = read_u16(p);
  if (n == 0) return samples;
  // With n at most 65,535 the product fits an int32_t. Bytes beyond the needed length are ignored.
  if (packed.length < static_cast<int32_t>(2 + kBytesPerSample * n)) {
    LOG("replay record: %d bytes of data are too few for %u samples", packed.length, n);
    return samples;
  }
  samples.reserve_exact(n);
  // For n = 100 the arrays start at byte 2 (x), 202 (y), 402 (z) and 502 (the four quaternion
  // parts, 100 bytes each), ending at 902.
  const uint8_t* x = p + 2;
  const uint8_t* y = x + 2 * n;
  const uint8_t* z = y + 2 * n;
  const uint8_t* q = z + n;
  for (uint32_t i = 0; i < n; ++i) {
    ReplaySample s;
    s.position = {static_cast<float>(read_u16(x + 2 * i)) * 0.1f,
                  static_cast<float>(read_u16(y + 2 * i)) * 0.1f, static_cast<float>(z[i]) * 0.1f};
    // The parts are not normalized after rounding, so the rotation is only roughly of unit length.
    s.rotation = {quaternion_part(q[i]), quaternion_part(q[n + i]), quaternion_part(q[2 * n + i]),
                  quaternion_part(q[3 * n + i])};
    samples.append(s);
  }
  return samples;
}

// Version 3: 14-byte records, a trailing partial one ignored.
MicroVector<ReplaySample> decode_old_packed(const ByteBuffer& packed) {
  MicroVector<ReplaySample> samples(&heap_allocator);
  // This version stores no count, so the length gives it: 30 bytes hold two records and two
  // ignored bytes.
  uint32_t n = static_cast<uint32_t>(packed.length / kOldRecordBytes);
  if (n == 0) return samples;
  samples.reserve_exact(n);
  const float kPartScale = 1.0f / 32767.0f;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* r = packed.data + kOldRecordBytes * i;
    auto part = [&](int offset) {
      // The cast to int16_t restores the sign: 0x8001 is -32767 and reads as -1.
      return static_cast<float>(static_cast<int16_t>(read_u16(r + offset))) * kPartScale;
    };
    ReplaySample s;
    s.position = {static_cast<float>(read_u16(r)) * 0.1f, static_cast<float>(read_u16(r + 2)) * 0.1f,
                  static_cast<float>(read_u16(r + 4)) * 0.1f};
    s.rotation = {part(6), part(8), part(10), part(12)};
    samples.append(s);
  }
  return samples;
}

}  // namespace

std::string replay_encode(const MicroVector<ReplaySample>& samples) {
  // The count is stored in 16 bits; a larger one would wrap and no longer match the arrays.
  uint32_t n = std::min<uint32_t>(samples.size, kMaxSamples);
  if (samples.size > n) LOG("replay record: keeping the first %u of %u samples", n, samples.size);

  int32_t packed_length = static_cast<int32_t>(2 + kBytesPerSample * n);
  ByteBuffer packed = byte_buffer_make(packed_length);
  packed.length = packed_length;
  uint8_t* p = packed.data;
  p[0] = static_cast<uint8_t>(n);
  p[1] = static_cast<uint8_t>(n >> 8);
  uint8_t* x = p + 2;
  uint8_t* y = x + 2 * n;
  uint8_t* z = y + 2 * n;
  uint8_t* q = z + n;
  for (uint32_t i = 0; i < n; ++i) {
    const ReplaySample& s = samples[i];
    uint32_t cx = tenths_code(s.position.x, 65535.0f);
    uint32_t cy = tenths_code(s.position.y, 65535.0f);
    x[2 * i] = static_cast<uint8_t>(cx);
    x[2 * i + 1] = static_cast<uint8_t>(cx >> 8);
    y[2 * i] = static_cast<uint8_t>(cy);
    y[2 * i + 1] = static_cast<uint8_t>(cy >> 8);
    // One byte reaches 25.5 m, so a car at 30 m is recorded at 25.5 m.
    z[i] = static_cast<uint8_t>(tenths_code(s.position.z, 255.0f));
    q[i] = static_cast<uint8_t>(quaternion_code(s.rotation.x));
    q[n + i] = static_cast<uint8_t>(quaternion_code(s.rotation.y));
    q[2 * n + i] = static_cast<uint8_t>(quaternion_code(s.rotation.z));
    q[3 * n + i] = static_cast<uint8_t>(quaternion_code(s.rotation.w));
  }
  // Base64 needs no escaping inside a JSON string.
  return std::string("[") + std::to_string(kVersion) + "," + std::to_string(packed_length) + ",\"" +
         utils_base64_encode(utils_deflate_buffer(packed)) + "\"]";
}

MicroVector<ReplaySample> replay_decode(std::string_view text) {
  if (text.empty()) return MicroVector<ReplaySample>(&heap_allocator);

  // Must come before Parse, whose default parser recurses once per nesting level and could exhaust
  // the stack.
  if (!json_depth_within_limit(text)) {
    LOG("replay record: %s", kJsonTooDeepReason);
    return MicroVector<ReplaySample>(&heap_allocator);
  }
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  // The size check also makes the accesses to elements 0 and 2 below valid.
  if (doc.HasParseError() || !doc.IsArray() || doc.Size() != 3) {
    LOG("replay zaznam ma prilis stary format...");
    return MicroVector<ReplaySample>(&heap_allocator);
  }
  const rapidjson::Value& version = doc[0];
  // IsInt goes first because GetInt requires an integer value.
  bool current = version.IsInt() && version.GetInt() == kVersion;
  bool old = version.IsInt() && version.GetInt() == kOldVersion;
  if (!current && !old) {
    LOG("replay zaznam ma prilis starou verzi...");
    return MicroVector<ReplaySample>(&heap_allocator);
  }
  // The packed length (element 1) is not needed: the data carries its own count.
  const rapidjson::Value& data = doc[2];
  if (!data.IsString()) {
    LOG("replay record: the data is not a string");
    return MicroVector<ReplaySample>(&heap_allocator);
  }
  // A NUL would end the text early and hide what follows it.
  if (std::memchr(data.GetString(), '\0', data.GetStringLength())) {
    LOG("replay record: the data holds a NUL character");
    return MicroVector<ReplaySample>(&heap_allocator);
  }
  std::optional<ByteBuffer> stream = utils_base64_decode(data.GetString());
  if (!stream) return MicroVector<ReplaySample>(&heap_allocator);
  std::optional<ByteBuffer> packed = utils_inflate_buffer(*stream, 0, current ? kMaxPacked : kMaxOldPacked);
  if (!packed) return MicroVector<ReplaySample>(&heap_allocator);
  return current ? decode_packed(*packed) : decode_old_packed(*packed);
}
