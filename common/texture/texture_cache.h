#pragma once

#include <cstdint>

#include "common/microstl/string_hash_map.h"
#include "platform/gl/gl_api.h"

// Every texture is asked for by a description: a file name followed by load flags, each after a bar
// ("skidmark.plz|RUV|L"). Flags: "RUV", "RU", "RV" repeat in u and v, u, v (else clamp); "L" linear,
// "T" or "LT?" trilinear (else nearest); "FQ" keeps a PNG at 32 bits per pixel (not for JPEG).
// ".jpg" files become RGB 5-6-5, ".png" RGBA 4-4-4-4 with premultiplied alpha (BGRA 8-8-8-8 with
// "FQ"), every other name is a packed texture container (common/texture/texture_container.h).

struct TextureInfo {
  GLuint texture;
  int32_t width;
  int32_t height;
  uint8_t has_alpha;
};

constexpr int kTextureDescBytes = 48;   // a cached description has at most 47 characters
constexpr int kTextureNameBytes = 128;  // a file name has at most 127

// The process-wide cache, keyed by the whole description. Its textures live until it is emptied.
extern StringHashMap<TextureInfo, kTextureDescBytes> texture_cache;

// Deletes every texture of the cache and empties it (the editor does when it closes); later requests
// load their textures again.
void texture_cache_empty();

// The texture named by the description string. With use_cache the record is the cache's (valid until a later
// call grows the cache: copy it); without, the file is loaded anew into the last-load record and the texture
// is the caller's to delete with gfx_delete_texture. from_caches_folder reads a PNG from the game's cache
// folder instead of the bundle.
//
// Bundle data that cannot be used stops the program: an unknown or empty flag, "FQ" on a JPEG, a name
// of 128 characters or more, a cached description of 48 or more, a PNG of odd width, a missing or broken
// image or container. A PNG of the cache folder is the program's own copy of something it can make again: one
// that is missing or cannot be decoded is removed and the result is an empty record (texture 0) that is
// not cached, so its maker writes it again and the next request loads that.
const TextureInfo* texture_get(const char* desc, bool use_cache, bool from_caches_folder);
