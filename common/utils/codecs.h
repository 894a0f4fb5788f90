#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/utils/byte_buffer.h"

// Every codec leaves its input untouched and returns a new buffer. The ones that read outside data
// return no value on bad input (after one log line saying why), never a partial buffer.

// Unpacks a u32 little-endian raw length followed by exactly one LZ4 block. An empty input gives an
// empty buffer; otherwise the result's capacity and length are the raw length. No value when the
// input is shorter than its length field, the raw length cannot come from a block that small, or
// the block does not decode to exactly the raw length. Bundle callers treat no value as broken data.
std::optional<ByteBuffer> utils_lz4_unpack(const ByteBuffer& packed);

// The first `count` bytes of what utils_lz4_unpack gives, decoding no more of the block than they
// need. No value when the input is shorter than its length field, its raw length is shorter than
// `count`, or the block's start does not decode to them.
std::optional<ByteBuffer> utils_lz4_unpack_start(const ByteBuffer& packed, int32_t count);

// Inflates a zlib or gzip stream (the header decides). `size_hint` is the expected output size, or
// 0 when unknown (the output then starts at 3 x the input and doubles while full); the result's
// capacity is the last allocation. An empty input gives an empty buffer. No value when the stream is
// broken or ends early, or when the output would grow past `max_size` bytes: outside data cannot
// make it allocate more than that. A `max_size` of 0 or less is refused (no value, logged).
std::optional<ByteBuffer> utils_inflate_buffer(const ByteBuffer& stream, int32_t size_hint, int32_t max_size);

// The whole input as one zlib stream (header and checksum) at compression level 9. The capacity is
// zlib's bound for the input length, the length the compressed size. An empty input gives the
// complete stream of no data.
ByteBuffer utils_deflate_buffer(const ByteBuffer& bytes);

// Decodes padded standard base64 (RFC 4648 alphabet, no line breaks or spaces). A trailing group of
// fewer than four characters is ignored. No value when the text holds a character outside the
// alphabet (in that trailing group as well) or misplaced "=" padding. An empty text gives an empty
// buffer.
std::optional<ByteBuffer> utils_base64_decode(const char* text);

// Standard base64 of the buffer's bytes with "=" padding and no line breaks.
std::string utils_base64_encode(const ByteBuffer& bytes);

// A view of the buffer's first `length` bytes that neither copies nor owns them: it must not be used
// after the last value of the buffer is gone.
std::span<const uint8_t> utils_buffer_to_data(const ByteBuffer& bytes);
