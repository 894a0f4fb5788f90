// A PNG or JPEG texture file. Differential: a decoded image written as PNG decodes to the same pixels.
#include "common/texture/image_file.h"

#include <cstring>
#include <optional>

#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(image_file) {
  std::optional<Image> image = image_decode(byte_buffer_from_bytes(data, int32_t(size)), "fuzz image");
  if (!image) return 0;
  ByteBuffer png = image_encode_png(image->pixels.data, image->width, image->height);
  std::optional<Image> read = image_decode(png, "written image");
  fuzz_require(read && read->width == image->width && read->height == image->height, "a written PNG decodes");
  fuzz_require(std::memcmp(read->pixels.data, image->pixels.data,
                           size_t(image->width) * size_t(image->height) * 4) == 0,
               "a written PNG keeps the pixels");
  return 0;
}
