#include "common/texture/image_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <memory>
#include <string_view>

#include "platform/base/log.h"
#include "platform/base/paths.h"

namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

void append_to_buffer(void* context, void* data, int size) {
  byte_buffer_append(*static_cast<ByteBuffer*>(context), data, size);
}

}  // namespace

std::optional<Image> image_decode(const ByteBuffer& file, const char* what) {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(file.data, file.length, &width, &height, &channels, 4));
  if (!pixels) {
    LOG("image %s: cannot decode (%s)", what, stbi_failure_reason());
    return std::nullopt;
  }
  int64_t bytes = static_cast<int64_t>(width) * height * 4;
  if (bytes > INT32_MAX) {
    LOG("image %s: %d x %d pixels is too large", what, width, height);
    return std::nullopt;
  }
  return Image{width, height, byte_buffer_from_bytes(pixels.get(), static_cast<int32_t>(bytes))};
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
