/*
 * Converts between plain RGBA pixels, the bytes of a texture container and a GL texture. Encoding
 * writes the header, then converts the pixels to the chosen format one mipmap level at a time,
 * halving the RGBA copy between levels; the packed writer compresses that result and saves it.
 * Loading goes the other way: the header is checked first, then the length of the pixel data, and
 * only then is a texture created and each level uploaded. Both directions take level sizes and row
 * padding from the same small helpers, so a change to one of these changes what is written and
 * what is accepted together.
 */
#include "common/texture/texture_container.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/utils/little_endian.h"
#include "common/utils/lz4_pack.h"
#include "platform/base/paths.h"

namespace {

constexpr char kMagic[4] = {'D', 'T', 'X', '1'};
constexpr uint32_t kHeaderBytes = kTextureContainerHeaderBytes;

// gl_format serves as both the internal and the source format of the upload.
struct FormatInfo {
  GLenum gl_format;
  GLenum gl_type;
  int32_t bytes_per_pixel;
  bool has_alpha;
};

// Indexed by TextureFormat, so the rows must keep the order of the enum. Each bytes_per_pixel must
// equal what pack_pixel returns for that format: append_level sizes its row by this table and
// fills it by those return values.
const FormatInfo formats[TEXTURE_FORMAT_COUNT] = {
    {GL_RGBA, GL_UNSIGNED_BYTE, 4, true},          {GL_RGB, GL_UNSIGNED_BYTE, 3, false},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false},   {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, true},
    {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, true}, {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, true},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, false},    {GL_ALPHA, GL_UNSIGNED_BYTE, 1, true},
};

// A side that reaches 0 before the other one has finished stays at 1: a width of 5 gives 5, 2, 1,
// 1.
int32_t level_extent(int32_t size, int32_t level) { return std::max(1, size >> level); }

// Rounds the row up to a multiple of 4: 5 pixels of RGB888 are 15 bytes, and (15 + 3) & ~3 is 16.
uint32_t row_bytes(int32_t width, TextureFormat format) {
  uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(formats[format].bytes_per_pixel);
  return (bytes + 3u) & ~3u;
}

uint32_t level_bytes(int32_t width, int32_t height, TextureFormat format, int32_t level) {
  return row_bytes(level_extent(width, level), format) * static_cast<uint32_t>(level_extent(height, level));
}

// The longer side decides. For 256 x 64, bit_width(256) is 9, the levels 256, 128 and so on down
// to 1; for 5 x 3 it is 3.
int32_t full_chain_levels(int32_t width, int32_t height) {
  return std::bit_width(static_cast<uint32_t>(std::max(width, height)));
}

// The weights add up to 256, so white stays 255: (255 * 256 + 128) >> 8. The 128 rounds to the
// nearest value.
uint8_t luminance(const uint8_t* p) {
  return static_cast<uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8);
}

// One pixel of the format, little-endian.
int pack_pixel(const uint8_t* p, TextureFormat format, uint8_t out[4]) {
  // Low byte first whatever the host's byte order: pure red in RGB565 is 0xF800, stored as 00 F8.
  auto u16 = [&](uint32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    return 2;
  };
  switch (format) {
    case TEXTURE_RGBA8888:
      std::memcpy(out, p, 4);
      return 4;
    case TEXTURE_RGB888:
      std::memcpy(out, p, 3);
      return 3;
    case TEXTURE_RGB565:
      return u16((p[0] >> 3u) << 11 | (p[1] >> 2u) << 5 | (p[2] >> 3u));
    case TEXTURE_RGBA4444:
      return u16((p[0] >> 4u) << 12 | (p[1] >> 4u) << 8 | (p[2] >> 4u) << 4 | (p[3] >> 4u));
    case TEXTURE_RGBA5551:
      // Alpha keeps only its top bit: 127 becomes 0 and 128 becomes 1.
      return u16((p[0] >> 3u) << 11 | (p[1] >> 3u) << 6 | (p[2] >> 3u) << 1 | (p[3] >> 7u));
    case TEXTURE_LA88:
      out[0] = luminance(p);
      out[1] = p[3];
      return 2;
    case TEXTURE_L8:
      out[0] = luminance(p);
      return 1;
    default:
      out[0] = p[3];
      return 1;
  }
}

// The next level: each pixel the mean of the (up to) 2 x 2 pixels it covers.
std::vector<uint8_t> halve(const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
  int32_t w = std::max(1, width / 2);
  int32_t h = std::max(1, height / 2);
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        uint32_t sum = 0;
        for (int32_t dy = 0; dy < 2; ++dy) {
          for (int32_t dx = 0; dx < 2; ++dx) {
            // The clamp matters when a side is already 1 pixel: the same pixel is then counted
            // twice and the divisor can stay 4. With an odd side above 1 the last column or row
            // has no part in the result: 5 columns become 2, taken from columns 0 to 3.
            int32_t sx = std::min(width - 1, 2 * x + dx);
            int32_t sy = std::min(height - 1, 2 * y + dy);
            sum += rgba[(static_cast<size_t>(sy) * width + sx) * 4 + c];
          }
        }
        out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

void append_level(ByteBuffer& out, const std::vector<uint8_t>& rgba, int32_t width, int32_t height,
                  TextureFormat format) {
  // One buffer serves all rows. Pixels overwrite the same bytes in each row, so the padding at the
  // end keeps its zeros.
  std::vector<uint8_t> row(row_bytes(width, format), 0);
  for (int32_t y = 0; y < height; ++y) {
    size_t at = 0;
    for (int32_t x = 0; x < width; ++x) {
      at +=
          static_cast<size_t>(pack_pixel(&rgba[(static_cast<size_t>(y) * width + x) * 4], format, &row[at]));
    }
    byte_buffer_append(out, row.data(), static_cast<int32_t>(row.size()));
  }
}

}  // namespace

bool texture_container_parse_header(const uint8_t* data, uint32_t size, TextureContainer* out,
                                    std::string* error) {
  if (size < kHeaderBytes || std::memcmp(data, kMagic, 4) != 0) {
    *error = "not a texture container";
    return false;
  }
  uint32_t width = utils_read_le32(data + 4);
  uint32_t height = utils_read_le32(data + 8);
  uint8_t format = data[12];
  int32_t levels = data[13];
  // Compared while still unsigned, so a stored 0xFFFFFFFF is refused as too large and does not
  // turn into -1 in the casts below.
  if (width < 1 || height < 1 || width > kTextureContainerMaxSize || height > kTextureContainerMaxSize) {
    *error = "size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
    return false;
  }
  if (format >= TEXTURE_FORMAT_COUNT) {
    *error = "unknown pixel format " + std::to_string(format);
    return false;
  }
  // A partial chain is refused because GL treats a mipmapped texture as incomplete unless its
  // levels go down to 1 x 1.
  int32_t chain = full_chain_levels(static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (levels != 1 && levels != chain) {
    *error = std::to_string(levels) + " levels: a texture has 1 or " + std::to_string(chain);
    return false;
  }
  *out = {static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<TextureFormat>(format),
          levels, nullptr};
  return true;
}

bool texture_container_parse(const uint8_t* data, uint32_t size, TextureContainer* out, std::string* error) {
  if (!texture_container_parse_header(data, size, out, error)) return false;
  // A 4 x 4 L8 texture with its 3 levels needs 16 + 16 + 8 + 4 = 44 bytes, as the rows of the
  // small levels are padded to 4. Bytes beyond the needed size are accepted and ignored.
  uint64_t needed = kHeaderBytes;
  for (int32_t level = 0; level < out->level_count; ++level) {
    needed += level_bytes(out->width, out->height, out->format, level);
  }
  if (needed > size) {
    *error = "pixel data needs " + std::to_string(needed) + " bytes, the file has " + std::to_string(size);
    return false;
  }
  // Points into the caller's bytes, which must outlive the use of *out.
  out->levels = data + kHeaderBytes;
  return true;
}

bool texture_format_has_alpha(TextureFormat format) { return formats[format].has_alpha; }

ByteBuffer texture_container_encode(const uint8_t* rgba, int32_t width, int32_t height, TextureFormat format,
                                    bool mipmaps) {
  int32_t levels = mipmaps ? full_chain_levels(width, height) : 1;
  ByteBuffer out = byte_buffer_make(0);
  byte_buffer_append(out, kMagic, 4);
  utils_append_le32(out, static_cast<uint32_t>(width));
  utils_append_le32(out, static_cast<uint32_t>(height));
  const uint8_t tail[4] = {format, static_cast<uint8_t>(levels), 0, 0};
  byte_buffer_append(out, tail, 4);
  // Stays in RGBA through the whole chain. Each level is halved from these pixels and not from
  // converted ones, so the loss of a 16-bit format does not build up from level to level.
  std::vector<uint8_t> level(rgba, rgba + static_cast<size_t>(width) * height * 4);
  for (int32_t i = 0; i < levels; ++i) {
    int32_t w = level_extent(width, i);
    int32_t h = level_extent(height, i);
    append_level(out, level, w, h, format);
    if (i + 1 < levels) level = halve(level, w, h);
  }
  return out;
}

bool texture_container_write_packed(const std::string& path, const uint8_t* rgba, int32_t width,
                                    int32_t height, TextureFormat format, bool mipmaps) {
  ByteBuffer container = texture_container_encode(rgba, width, height, format, mipmaps);
  ByteBuffer packed = utils_lz4_pack(container.data, container.length);
  return path_write_file_atomic(
      path, std::string_view(reinterpret_cast<const char*>(packed.data), static_cast<size_t>(packed.length)));
}

bool texture_container_load(const uint8_t* data, uint32_t size, LoadedTexture* out, std::string* error) {
  TextureContainer container;
  // Parsing comes before GenTextures, so refused bytes leave no texture behind and the bound
  // texture unchanged.
  if (!texture_container_parse(data, size, &container, error)) return false;
  const FormatInfo& info = formats[container.format];
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gfx_bind_texture(texture);
  const uint8_t* pixels = container.levels;
  // No filter or wrap mode is set here. GL's default minifying filter expects mipmaps, so a user
  // of a one-level texture has to choose another; has_mipmaps tells which case it is.
  for (int32_t level = 0; level < container.level_count; ++level) {
    int32_t w = level_extent(container.width, level);
    int32_t h = level_extent(container.height, level);
    // Rows are padded to 4 bytes, GL's default unpack alignment.
    gl.TexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(info.gl_format), w, h, 0, info.gl_format,
                  info.gl_type, pixels);
    pixels += level_bytes(container.width, container.height, container.format, level);
  }
  *out = {texture, container.width, container.height, info.has_alpha, container.level_count > 1};
  return true;
}
