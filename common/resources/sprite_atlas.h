#pragma once

#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"
#include "common/microstl/string_hash_map.h"

// A sprite atlas: one image holding many small pictures and, per picture, its size, its outline
// polygon and the texture coordinates of the outline's points. Read from a JSON description:
//   {"meta": {"image": "x.png"},
//    "frames": [{"filename": name, "spriteSourceSize": {"x", "y", "w", "h"},
//                "uv": [[u, v], ...], "poly": [[x, y], ...]}, ...]}
// Pixel values (spriteSourceSize, poly) are halved into points; uv stays as written. poly points
// are relative to the picture's centre; the i-th uv pair belongs to the i-th poly point.

constexpr int SPRITE_ATLAS_NAME_BYTES = 48;  // names of at most 47 characters

struct Sprite {
  float rect[4];           // x, y, w, h in points
  MicroVector<Vec2> uv;    // texture coordinates, v down from the image's top row
  MicroVector<Vec2> poly;  // outline in points, around the picture's centre
};

struct SpriteAtlas {
  char image[SPRITE_ATLAS_NAME_BYTES];
  StringHashMap<Sprite, SPRITE_ATLAS_NAME_BYTES> sprites;  // by frame file name; find() to look up
};

// Reads the bundle description file_name into a new atlas the caller owns (delete it). Broken bundle
// data stops the program with a message naming the file (and the frame): a missing file, image name
// or frame name, a name of 48 characters or more, a frame without "uv", a malformed point list. A
// missing "spriteSourceSize" or member reads as 0, a missing "poly" as an empty outline.
SpriteAtlas* res_load_atlas(const char* file_name);
