#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/utils/byte_buffer.h"

// The scenery blob of a track document: the placed objects, each named by its theme object. Layout,
// all little-endian: u16 signature 0xBABA, u16 version; then per object u32 name length, the name
// bytes, f32 x, f32 y, f32 angle (radians) and, from version 1 on, a u8 flag. A blob without the
// signature has no header and is version 0 (no flag byte). Written by the track editor and the track
// writer, read by the race and the editor.

inline constexpr uint16_t kScenerySignature = 0xBABA;
inline constexpr uint16_t kSceneryVersion = 1;
inline constexpr uint32_t kSceneryNameMax = 23;        // bytes of a name
inline constexpr uint32_t kSceneryMaxRecords = 50000;  // objects of one track
inline constexpr int32_t kSceneryMaxBytes = 4 << 20;   // an inflated blob
inline constexpr int32_t kSceneryMaxText = 8 << 20;    // the base64 text of "scenery"

struct SceneryRecord {
  char name[kSceneryNameMax + 1];
  float x;
  float y;
  float angle;
  uint8_t flag;
};

struct SceneryBlob {
  uint32_t version;
  std::vector<SceneryRecord> records;
};

// Reads a whole blob; an empty one holds no objects. Refused (no value, one log line saying where)
// when it is shorter than its header, a record runs past the end, a name is empty, longer than
// kSceneryNameMax or holds a 0 byte, a number is not finite, or there are more than kSceneryMaxRecords
// records. A blob without the signature logs "stary track format! (signature=0x%x)" with its first u16; every
// read blob logs "track data version: %d".
std::optional<SceneryBlob> scenery_blob_parse(std::span<const uint8_t> bytes);

// The records as a version 1 blob with its header. Names must fit kSceneryNameMax (the writers check
// them first; a longer one stops the program).
ByteBuffer scenery_blob_encode(const std::vector<SceneryRecord>& records);

// A record of the name (at most kSceneryNameMax bytes, else the program stops) at (x, y, angle).
SceneryRecord scenery_record_make(const char* name, float x, float y, float angle);
