// The unpacked bytes of a packed texture. Differential: a one-level RGBA container encodes from its
// own pixels to the same bytes (the reserved header field aside, which the reader ignores).
#include "common/texture/texture_container.h"

#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(texture_container) {
  TextureContainer texture;
  std::string error;
  if (!texture_container_parse(data, uint32_t(size), &texture, &error)) return 0;
  fuzz_require(texture.levels >= data && texture.levels <= data + size, "levels lie in the bytes");
  if (texture.format == TEXTURE_RGBA8888 && texture.level_count == 1) {
    ByteBuffer written =
        texture_container_encode(texture.levels, texture.width, texture.height, TEXTURE_RGBA8888, false);
    constexpr size_t kReserved = 14, kHeader = 16;
    fuzz_require(
        size_t(written.length) <= size && std::memcmp(written.data, data, kReserved) == 0 &&
            std::memcmp(written.data + kHeader, data + kHeader, size_t(written.length) - kHeader) == 0,
        "an RGBA container encodes to its own bytes");
  }
  return 0;
}
