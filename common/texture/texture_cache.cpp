/*
 * Turns a texture descriptor into a GL texture and remembers the result under the full descriptor
 * string. texture_get picks a loader by the name's ending: JPEG, PNG, or otherwise a packed
 * container from the bundle; on a context that draws nothing it takes variants that read only
 * sizes. The loader leaves its result in the shared last_load, then set_parameters applies
 * filtering and wrapping to the bound texture, and the entry is copied into the cache if asked.
 * Since last_load and the binding are shared, one load must finish before the next starts.
 */
#include "common/texture/texture_cache.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/texture/image_file.h"
#include "common/texture/pictures_ahead.h"
#include "common/texture/texture_container.h"
#include "common/utils/codecs.h"
#include "common/utils/device.h"
#include "common/utils/files.h"
#include "platform/base/log.h"
#include "platform/gl/gl_context.h"

// Keyed by the whole descriptor, flags included: "a.png|L" and "a.png|T" are two entries, each
// with its own GL texture.
StringHashMap<TextureInfo, kTextureDescBytes> texture_cache;

namespace {

// Result of the load in progress, and what texture_get points to when the cache is not used or the
// load fails; the next load overwrites it.
TextureInfo last_load;

struct TextureFlags {
  bool repeat_u = false;
  bool repeat_v = false;
  bool linear = false;
  bool trilinear = false;
  bool full_quality = false;
};

// Splits "name|flag|flag" into the name and the flags.
TextureFlags parse_desc(const char* desc, std::string* name) {
  std::string text(desc);
  // For "road.png|RU|L" the first bar is at 8 and the next at 11, so the first flag is the 11 - 8
  // - 1 = 2 characters "RU"; "L" then runs to the end. A trailing bar yields an empty flag, which
  // ends in the unknown-flag FATAL.
  size_t bar = text.find('|');
  *name = text.substr(0, bar);
  if (name->size() >= kTextureNameBytes) FATAL("texture %s: name of %zu characters", desc, name->size());
  TextureFlags flags;
  while (bar != std::string::npos) {
    size_t next = text.find('|', bar + 1);
    std::string flag = text.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
    if (flag == "RUV") {
      flags.repeat_u = flags.repeat_v = true;
    } else if (flag == "RU") {
      flags.repeat_u = true;
    } else if (flag == "RV") {
      flags.repeat_v = true;
    } else if (flag == "L") {
      flags.linear = true;
    } else if (flag == "T") {
      flags.trilinear = true;
    } else if (flag == "LT?") {
      // Cancels an earlier L. A later L changes nothing either, as set_parameters tests trilinear
      // first.
      flags.trilinear = true;
      flags.linear = false;
    } else if (flag == "FQ") {
      flags.full_quality = true;
    } else {
      FATAL("texture %s: unknown flag \"%s\"", desc, flag.c_str());
    }
    bar = next;
  }
  return flags;
}

bool ends_with(const std::string& name, const char* suffix) {
  size_t n = std::strlen(suffix);
  return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

// Makes a texture from 16-bit pixels bound on unit 0.
void upload_16bit(const std::vector<uint16_t>& pixels, int32_t width, int32_t height, GLenum format,
                  GLenum type) {
  GLuint texture = 0;
  gl.GenTextures(1, &texture);
  gfx_bind_texture(texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type, pixels.data());
  last_load.texture = texture;
  last_load.width = width;
  last_load.height = height;
}

DecodedImage decode_bundle_image(const std::string& name, const char* desc) {
  // A picture decoded ahead is handed out once, so a second load of the same name falls through to
  // reading and decoding the bundle file.
  if (std::optional<DecodedImage> ahead = PicturesDecodedAhead::take(name)) return std::move(*ahead);
  std::optional<std::string> path = utils_bundle_path(name.c_str());
  if (!path) FATAL("texture %s: no image %s in the bundle", desc, name.c_str());
  std::optional<DecodedImage> image = image_decode_in_place(utils_read_file(*path), desc);
  if (!image) FATAL("texture %s: cannot decode %s", desc, path->c_str());
  return std::move(*image);
}

void load_jpeg(const std::string& name, const char* desc, const TextureFlags& flags) {
  if (flags.full_quality) FATAL("texture %s: FQ is not allowed for a JPEG", desc);
  DecodedImage image = decode_bundle_image(name, desc);
  LOG("jpeg texture: %s", desc);
  // Rows of an odd width are padded to GL's 4-byte unpack alignment.
  int32_t stride = (image.width + 1) & ~1;
  // The stride counts pixels: width 5 gives 6, which is 12 bytes a row, and the extra pixel stays
  // zero. An even width is unchanged.
  std::vector<uint16_t> pixels(static_cast<size_t>(stride) * image.height, 0);
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.rgba.get() + (static_cast<size_t>(y) * image.width + x) * 4;
      // Packs 5, 6 and 5 bits by dropping the low ones: (255, 128, 0) becomes 31 << 11 | 32 << 5 |
      // 0 = 0xFC00.
      pixels[static_cast<size_t>(y) * stride + x] =
          static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
    }
  }
  upload_16bit(pixels, image.width, image.height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
}

// The PNG's decoded pixels, or no value for a cache-folder copy that is missing or broken (then removed).
std::optional<DecodedImage> read_png(const std::string& name, const char* desc, bool from_caches_folder) {
  // A bad bundle picture is fatal, but a cache-folder copy can be made again, so its faults are
  // reported to the caller instead.
  if (!from_caches_folder) {
    DecodedImage image = decode_bundle_image(name, desc);
    if (image.width % 2 != 0) FATAL("texture %s: odd width %d", desc, image.width);
    return image;
  }
  std::optional<std::string> path = utils_cache_path(name);
  if (!path) return std::nullopt;
  std::optional<DecodedImage> image;
  if (utils_cache_file_exists(name)) image = image_decode_in_place(utils_read_file(*path), desc);
  if (image && image.value().width % 2 == 0) return image;
  LOG("texture %s: cached image %s is missing or unusable; it has to be made again", desc, path->c_str());
  std::remove(path->c_str());
  return std::nullopt;
}

// False for a cache-folder PNG that has to be made again.
bool load_png(const std::string& name, const char* desc, const TextureFlags& flags, bool from_caches_folder) {
  LOG("png texture: %s", desc);
  std::optional<DecodedImage> image = read_png(name, desc, from_caches_folder);
  if (!image) return false;
  // Set for any PNG, even one whose pixels are all opaque.
  last_load.has_alpha = 1;
  uint8_t* p = image->rgba.get();
  size_t count = static_cast<size_t>(image->width) * image->height;
  for (size_t i = 0; i < count; ++i, p += 4) {
    // Premultiplies colour by alpha, rounding to nearest: 200 at alpha 128 gives (25600 + 127) /
    // 255 = 100. Alpha itself is untouched, and alpha 255 leaves the colour as it was. This works
    // in place in the decoder's block, before either upload path reads it.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
  }
  if (flags.full_quality) {
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gfx_bind_texture(texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  image->rgba.get());
    last_load.texture = texture;
    last_load.width = image->width;
    last_load.height = image->height;
    return true;
  }
  LOG("png texture without FQ: %s", desc);
  // No row padding as in load_jpeg: read_png lets only even widths through, so rows of 2-byte
  // pixels are already multiples of 4 bytes.
  std::vector<uint16_t> pixels(count);
  p = image->rgba.get();
  for (size_t i = 0; i < count; ++i, p += 4) {
    // Keeps the top 4 bits of each channel, red highest and alpha lowest: (255, 128, 0, 255)
    // becomes 0xF80F.
    pixels[i] = static_cast<uint16_t>((p[0] >> 4) << 12 | (p[1] >> 4) << 8 | (p[2] >> 4) << 4 | p[3] >> 4);
  }
  upload_16bit(pixels, image->width, image->height, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
  return true;
}

// On a context that draws nothing a PNG or JPEG leaves only its size: its pixels are not decoded.
// False as load_png.
bool load_size_only(const std::string& name, const char* desc, bool from_caches_folder) {
  const bool png = ends_with(name, ".png");
  std::optional<std::string> path =
      from_caches_folder ? utils_cache_path(name) : utils_bundle_path(name.c_str());
  std::optional<ImageSize> size;
  if (path && (!from_caches_folder || utils_cache_file_exists(name)))
    size = image_read_size(utils_read_file(*path), desc);
  // Tested before the fatal checks, so a missing, unreadable or odd-width cache copy is reported
  // for remaking while the same fault in a bundle file stops the program.
  if (from_caches_folder && (!size || size->width % 2 != 0)) return false;
  if (!size) FATAL("texture %s: cannot decode %s", desc, path ? path->c_str() : name.c_str());
  if (png && size->width % 2 != 0) FATAL("texture %s: odd width %d", desc, size->width);
  gl.GenTextures(1, &last_load.texture);
  last_load.width = size->width;
  last_load.height = size->height;
  last_load.has_alpha = png ? 1 : 0;
  return true;
}

// On a context that draws nothing a packed texture leaves only what its header says: its pixels are
// not unpacked. Returns whether the texture holds mipmaps.
bool load_packed_header(const std::string& name) {
  // Only as many bytes as the container header needs are unpacked, though the whole bundle file is
  // read.
  const std::optional<ByteBuffer> header =
      utils_lz4_unpack_start(utils_read_bundle_file(name.c_str()), kTextureContainerHeaderBytes);
  if (!header) FATAL("Error loading texture %s (%s)\n", name.c_str(), "LZ4 data is damaged");
  TextureContainer container;
  std::string error;
  if (!texture_container_parse_header(header->data, static_cast<uint32_t>(header->length), &container,
                                      &error)) {
    FATAL("Error loading texture %s (%s)\n", name.c_str(), error.c_str());
  }
  gl.GenTextures(1, &last_load.texture);
  last_load.width = container.width;
  last_load.height = container.height;
  last_load.has_alpha = texture_format_has_alpha(container.format) ? 1 : 0;
  return container.level_count > 1;
}

// Returns whether the texture holds mipmaps.
bool load_packed(const std::string& name) {
  std::optional<ByteBuffer> bytes = utils_lz4_unpack(utils_read_bundle_file(name.c_str()));
  if (!bytes) FATAL("Error loading texture %s (%s)\n", name.c_str(), "LZ4 data is damaged");
  LoadedTexture loaded;
  std::string error;
  if (!texture_container_load(bytes->data, static_cast<uint32_t>(bytes->length), &loaded, &error)) {
    FATAL("Error loading texture %s (%s)\n", name.c_str(), error.c_str());
  }
  last_load.texture = loaded.texture;
  last_load.width = loaded.width;
  last_load.height = loaded.height;
  last_load.has_alpha = loaded.has_alpha ? 1 : 0;
  return loaded.has_mipmaps;
}

// Acts on whatever texture is bound, so it has to run before texture_get unbinds. Mipmap filters
// are chosen only when levels exist, because GL treats a texture with a mipmap filter but no full
// mipmap chain as incomplete.
void set_parameters(const TextureFlags& flags, bool has_mipmaps) {
  GLint min_filter = has_mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  GLint mag_filter = GL_NEAREST;
  // On Apple TV this branch is taken whatever the flags say. It blends between two mipmap levels,
  // while L below samples only the nearest level.
  if (flags.trilinear || isAppleTV) {
    min_filter = has_mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    mag_filter = GL_LINEAR;
  } else if (flags.linear) {
    min_filter = has_mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    mag_filter = GL_LINEAR;
  }
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, flags.repeat_u ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, flags.repeat_v ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

}  // namespace

const TextureInfo* texture_get(const char* desc, bool use_cache, bool from_caches_folder) {
  if (use_cache) {
    // A hit returns before the descriptor is parsed, and from_caches_folder plays no part in the
    // lookup.
    if (const TextureInfo* cached = texture_cache.find(desc)) return cached;
  }
  std::string name;
  TextureFlags flags = parse_desc(desc, &name);
  // load_jpeg does not write this field, so a 1 left by an earlier PNG would otherwise carry over.
  last_load.has_alpha = 0;

  bool has_mipmaps = false;
  // With no context set, the full loaders are used.
  const bool drawn = !gfx_state.context || gl_context_draws(gfx_state.context);
  if (!drawn && (ends_with(name, ".jpg") || ends_with(name, ".png"))) {
    if (!load_size_only(name, desc, from_caches_folder)) {
      last_load = TextureInfo{};
      return &last_load;
    }
  } else if (ends_with(name, ".jpg")) {
    load_jpeg(name, desc, flags);
  } else if (ends_with(name, ".png")) {
    if (!load_png(name, desc, flags, from_caches_folder)) {
      // A failed load returns an empty record and stores nothing in the cache, so asking again
      // after the image is remade loads it afresh.
      last_load = TextureInfo{};
      return &last_load;
    }
  } else if (!drawn) {
    has_mipmaps = load_packed_header(name);
  } else {
    has_mipmaps = load_packed(name);
  }
  set_parameters(flags, has_mipmaps);
  gfx_bind_texture(0);

  if (!use_cache) return &last_load;
  texture_cache.insert_or_assign(desc, last_load);
  // Points at the cache's own copy, not at last_load, which the next load changes.
  return texture_cache.find(desc);
}

void texture_cache_empty() {
  // The cache holds only GL names, so the textures are deleted before the entries that name them
  // go. Pointers texture_get returned into the cache must not be used afterwards, and textures
  // loaded without the cache are not deleted here.
  for (auto& slot : texture_cache) gfx_delete_texture(slot.value.texture);
  texture_cache.destroy();
}
