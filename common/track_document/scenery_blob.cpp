/*
 * Reads and writes the binary list of a track's placed objects. The parser settles the version
 * from the header, then walks the records with one offset, checking that the bytes of each field
 * are there before it reads them; a single bad record refuses the whole blob. The encoder writes
 * the newest layout only, and stops the program on a name the parser would refuse for its length.
 */
#include "common/track_document/scenery_blob.h"

#include <cmath>
#include <cstring>

#include "common/utils/little_endian.h"
#include "platform/base/log.h"

namespace {

// Copying the bits through memcpy avoids an unaligned read and the aliasing rules; the value
// follows a name of any length, so its address has no alignment.
float read_f32(const uint8_t* p) {
  const uint32_t bits = utils_read_le32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void append_f32(ByteBuffer& buffer, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  utils_append_le32(buffer, bits);
}

}  // namespace

std::optional<SceneryBlob> scenery_blob_parse(std::span<const uint8_t> bytes) {
  if (bytes.empty()) {
    LOG("scenery: empty blob, no objects");
    return SceneryBlob{kSceneryVersion, {}};
  }
  if (bytes.size() < 2) {
    LOG("scenery: blob of %zu bytes has no header", bytes.size());
    return std::nullopt;
  }
  SceneryBlob blob{0, {}};
  size_t at = 0;
  const uint16_t first = utils_read_le16(bytes.data());
  if (first == kScenerySignature) {
    if (bytes.size() < 4) {
      LOG("scenery: blob of %zu bytes has no version", bytes.size());
      return std::nullopt;
    }
    blob.version = utils_read_le16(bytes.data() + 2);
    at = 4;
  } else {
    // The two bytes just read belong to the first object's name length, so the offset stays 0 and
    // they are read again as part of it.
    LOG("stary track format! (signature=0x%x)", first);
  }
  LOG("track data version: %d", static_cast<int>(blob.version));
  const size_t tail = blob.version >= 1 ? 13 : 12;  // x, y, angle and the flag
  while (at < bytes.size()) {
    const size_t record = blob.records.size();
    if (record >= kSceneryMaxRecords) {
      LOG("scenery: more than %u objects", kSceneryMaxRecords);
      return std::nullopt;
    }
    // The offset never passes the size, so this subtraction cannot wrap.
    if (bytes.size() - at < 4) {
      LOG("scenery: object %zu: cut off in its name length", record);
      return std::nullopt;
    }
    const uint32_t length = utils_read_le32(bytes.data() + at);
    if (length == 0 || length > kSceneryNameMax) {
      LOG("scenery: object %zu: name length %u out of range", record, length);
      return std::nullopt;
    }
    // The name length is at most 23 by now, so the sum is at most 36 and cannot overflow; the
    // check above has made sure of the 4 bytes subtracted.
    if (bytes.size() - at - 4 < length + tail) {
      LOG("scenery: object %zu: runs past the end of the blob", record);
      return std::nullopt;
    }
    // Zeroed first: the name is copied without a terminator, and the spare last byte ends even a
    // name of 23 bytes.
    SceneryRecord r{};
    std::memcpy(r.name, bytes.data() + at + 4, length);
    if (std::strlen(r.name) != length) {
      LOG("scenery: object %zu: name holds a 0 byte", record);
      return std::nullopt;
    }
    const uint8_t* values = bytes.data() + at + 4 + length;
    r.x = read_f32(values);
    r.y = read_f32(values + 4);
    r.angle = read_f32(values + 8);
    r.flag = blob.version >= 1 ? values[12] : 0;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.angle)) {
      LOG("scenery: object %zu (%s): position or angle not finite", record, r.name);
      return std::nullopt;
    }
    blob.records.push_back(r);
    // In version 1 an object named "tree" takes 4 + 4 + 13 = 21 bytes.
    at += 4 + length + tail;
  }
  return blob;
}

ByteBuffer scenery_blob_encode(const std::vector<SceneryRecord>& records) {
  ByteBuffer blob = byte_buffer_make(64);
  const uint8_t header[4] = {0xBA, 0xBA, kSceneryVersion, 0};
  byte_buffer_append(blob, header, 4);
  for (const SceneryRecord& r : records) {
    // A name array without a terminator gives 24 here, one above the limit, and stops the program
    // instead of being read past its end.
    const uint32_t length = static_cast<uint32_t>(strnlen(r.name, sizeof r.name));
    if (length == 0 || length > kSceneryNameMax) FATAL("scenery: object name of %u bytes", length);
    utils_append_le32(blob, length);
    byte_buffer_append(blob, r.name, static_cast<int32_t>(length));
    append_f32(blob, r.x);
    append_f32(blob, r.y);
    append_f32(blob, r.angle);
    byte_buffer_append(blob, &r.flag, 1);
  }
  return blob;
}

SceneryRecord scenery_record_make(const char* name, float x, float y, float angle) {
  // Zeroing ends the name and leaves the flag at 0.
  SceneryRecord r{};
  const size_t length = std::strlen(name);
  if (length == 0 || length > kSceneryNameMax) FATAL("scenery: object name \"%s\" does not fit", name);
  std::memcpy(r.name, name, length);
  r.x = x;
  r.y = y;
  r.angle = angle;
  return r;
}
