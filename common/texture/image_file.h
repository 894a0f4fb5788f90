#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/utils/byte_buffer.h"

// Image files in and out: PNG and JPEG decoding and PNG writing, 8-bit RGBA pixels with straight
// (not premultiplied) alpha, rows from top to bottom.

struct Image {
  int32_t width;
  int32_t height;
  ByteBuffer pixels;  // width x height x 4 bytes
};

// The largest width and height of an image, as of a texture container.
inline constexpr int32_t kImageMaxSide = 8192;

// Decodes a PNG or JPEG file held in memory into RGBA (grey and RGB images get alpha 255). No value,
// after a log line naming `what` and the reason, when the bytes are not an image it can read. Bytes
// that are neither PNG nor JPEG, a PNG chunk that runs past the end and an image larger than
// kImageMaxSide a side are refused before any pixel is decoded.
std::optional<Image> image_decode(const ByteBuffer& file, const char* what);

// Frees the decoder's pixel block.
struct DecodedPixelsFree {
  void operator()(uint8_t* pixels) const;
};

// Decoded pixels left in the decoder's own block (width x height x 4 bytes), for a caller that
// converts them where they lie instead of paying for a copy.
struct DecodedImage {
  int32_t width;
  int32_t height;
  std::unique_ptr<uint8_t, DecodedPixelsFree> rgba;
};

// As image_decode, without the copy.
std::optional<DecodedImage> image_decode_in_place(const ByteBuffer& file, const char* what);

// The width and height the file's header gives, no pixel decoded; no value (after a log line) for a
// file image_decode refuses before decoding.
struct ImageSize {
  int32_t width;
  int32_t height;
};
std::optional<ImageSize> image_read_size(const ByteBuffer& file, const char* what);

// The pixels as a PNG file.
ByteBuffer image_encode_png(const uint8_t* rgba, int32_t width, int32_t height);

// Writes the pixels as a PNG file in place of path (through a temporary file, so a crash leaves the
// old file or the new one). False when the file cannot be written.
bool image_write_png(const std::string& path, const uint8_t* rgba, int32_t width, int32_t height);
