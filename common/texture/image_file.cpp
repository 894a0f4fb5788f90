#include "common/texture/image_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

void append_to_buffer(void* context, void* data, int size) {
  byte_buffer_append(*static_cast<ByteBuffer*>(context), data, size);
}

uint32_t read_u32_be(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const uint8_t kJpegStart[3] = {0xFF, 0xD8, 0xFF};

bool starts_with(const ByteBuffer& file, const uint8_t* bytes, int32_t count) {
  return file.length >= count && std::memcmp(file.data, bytes, size_t(count)) == 0;
}

// Why the bytes are not handed to the decoder, or empty. It reads other formats too, some of which
// fill a large claimed size from a few bytes; the game's images are PNG and JPEG only. It also
// grows its buffer to a PNG chunk's stated length before reading the chunk, so every chunk up to
// IEND (or the end of the bytes) must lie inside the file.
std::string format_fault(const ByteBuffer& file) {
  if (starts_with(file, kJpegStart, 3)) return {};
  if (!starts_with(file, kPngSignature, 8)) return "not a PNG or JPEG file";
  const uint64_t size = uint64_t(file.length);
  for (uint64_t at = 8; at + 8 <= size;) {
    const uint64_t length = read_u32_be(file.data + at);
    const std::string type(reinterpret_cast<const char*>(file.data + at + 4), 4);
    if (length + 12 > size - at) {
      return "chunk \"" + type + "\" of " + std::to_string(length) + " bytes runs past the end";
    }
    if (type == "IEND") break;
    at += length + 12;
  }
  return {};
}

}  // namespace

void DecodedPixelsFree::operator()(uint8_t* pixels) const { stbi_image_free(pixels); }

std::optional<ImageSize> image_read_size(const ByteBuffer& file, const char* what) {
  int width = 0;
  int height = 0;
  int channels = 0;
  if (std::string fault = format_fault(file); !fault.empty()) {
    LOG("image %s: %s", what, fault.c_str());
    return std::nullopt;
  }
  if (!stbi_info_from_memory(file.data, file.length, &width, &height, &channels)) {
    LOG("image %s: cannot read its header (%s)", what, stbi_failure_reason());
    return std::nullopt;
  }
  if (width > kImageMaxSide || height > kImageMaxSide) {
    LOG("image %s: %d x %d pixels is larger than %d a side", what, width, height, kImageMaxSide);
    return std::nullopt;
  }
  return ImageSize{width, height};
}

std::optional<DecodedImage> image_decode_in_place(const ByteBuffer& file, const char* what) {
  // The decoder allocates for the size the header claims before it reads the pixels.
  if (!image_read_size(file, what)) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<uint8_t, DecodedPixelsFree> pixels(
      stbi_load_from_memory(file.data, file.length, &width, &height, &channels, 4));
  if (!pixels) {
    LOG("image %s: cannot decode (%s)", what, stbi_failure_reason());
    return std::nullopt;
  }
  if (static_cast<int64_t>(width) * height * 4 > INT32_MAX) {
    LOG("image %s: %d x %d pixels is too large", what, width, height);
    return std::nullopt;
  }
  return DecodedImage{width, height, std::move(pixels)};
}

std::optional<Image> image_decode(const ByteBuffer& file, const char* what) {
  std::optional<DecodedImage> decoded = image_decode_in_place(file, what);
  if (!decoded) return std::nullopt;
  const int32_t bytes = decoded->width * decoded->height * 4;
  return Image{decoded->width, decoded->height, byte_buffer_from_bytes(decoded->rgba.get(), bytes)};
}

ByteBuffer image_encode_png(const uint8_t* rgba, int32_t width, int32_t height) {
  ByteBuffer out = byte_buffer_make(0);
  stbi_write_png_to_func(append_to_buffer, &out, width, height, 4, rgba, width * 4);
  return out;
}

bool image_write_png(const std::string& path, const uint8_t* rgba, int32_t width, int32_t height) {
  ByteBuffer png = image_encode_png(rgba, width, height);
  if (png.length == 0) return false;
  return path_write_file_atomic(
      path, std::string_view(reinterpret_cast<const char*>(png.data), static_cast<size_t>(png.length)));
}
