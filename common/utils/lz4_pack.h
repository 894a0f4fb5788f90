#pragma once

#include <cstdint>

#include "common/utils/byte_buffer.h"

// The inverse of utils_lz4_unpack, for the tools that make bundle data: a u32 little-endian raw
// length followed by one LZ4 block (high compression).
ByteBuffer utils_lz4_pack(const uint8_t* bytes, int32_t size);
