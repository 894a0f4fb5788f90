#pragma once

#include <cstdint>
#include <string>

#include "common/utils/byte_buffer.h"
#include "platform/gl/gl_api.h"

// The container of packed textures (every texture file that is not PNG or JPEG; on disk it is LZ4
// packed like other bundle data). Unpacked, little-endian:
//   "DTX1", u32 width, u32 height, u8 format (TextureFormat), u8 level count, u16 0,
//   then each level from the full size down, width and height halved (at least 1) per level, rows
//   from top to bottom, each row padded with zeros to a multiple of 4 bytes.
// A texture has one level or the whole chain down to 1 x 1.

enum TextureFormat : uint8_t {
  TEXTURE_RGBA8888,
  TEXTURE_RGB888,
  TEXTURE_RGB565,
  TEXTURE_RGBA4444,
  TEXTURE_RGBA5551,
  TEXTURE_LA88,  // luminance and alpha
  TEXTURE_L8,
  TEXTURE_A8,
  TEXTURE_FORMAT_COUNT
};

constexpr int32_t kTextureContainerMaxSize = 8192;

// A parsed container.
struct TextureContainer {
  int32_t width;
  int32_t height;
  TextureFormat format;
  int32_t level_count;
  const uint8_t* levels;  // into the parsed bytes
};
// Parses a container; false with the reason in *error when it is not a well-formed one.
bool texture_container_parse(const uint8_t* data, uint32_t size, TextureContainer* out, std::string* error);

// The bytes of a container's header: "DTX1" to the u16 0.
constexpr uint32_t kTextureContainerHeaderBytes = 16;
// Parses a container's header alone (its first kTextureContainerHeaderBytes bytes at least): false with
// the reason in *error when it is not a well-formed container's. The result's `levels` is null.
bool texture_container_parse_header(const uint8_t* data, uint32_t size, TextureContainer* out,
                                    std::string* error);

bool texture_format_has_alpha(TextureFormat format);

// A container of the straight-alpha RGBA pixels (rows top to bottom) converted to the format, with the
// whole mipmap chain (box filtered) when mipmaps is true. Sizes from 1 to the maximum.
ByteBuffer texture_container_encode(const uint8_t* rgba, int32_t width, int32_t height, TextureFormat format,
                                    bool mipmaps);

// texture_container_encode packed with LZ4, as the bundle keeps packed textures, and written
// atomically to `path`; false when the file cannot be written.
bool texture_container_write_packed(const std::string& path, const uint8_t* rgba, int32_t width,
                                    int32_t height, TextureFormat format, bool mipmaps);

// What loading a texture reports.
struct LoadedTexture {
  GLuint texture;
  int32_t width;
  int32_t height;
  bool has_alpha;
  bool has_mipmaps;
};

// Creates a GL texture from container bytes and leaves it bound on unit 0 (through the state cache).
// False with the reason in *error when the bytes are not a well-formed container.
bool texture_container_load(const uint8_t* data, uint32_t size, LoadedTexture* out, std::string* error);
