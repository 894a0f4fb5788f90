/*
 * Reads and writes multi-byte integers one byte at a time, lowest byte first, so neither the
 * host's byte order nor the pointer's alignment matters.
 */
#pragma once

#include <cstdint>

#include "common/utils/byte_buffer.h"

// The little-endian integers of the game's binary formats.

inline uint16_t utils_read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t utils_read_le32(const uint8_t* p) {
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would reach
  // the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

inline void utils_append_le32(ByteBuffer& buffer, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  byte_buffer_append(buffer, bytes, 4);
}
