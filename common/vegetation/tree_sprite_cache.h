#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"

// The editor's forest sprites grouped by impostor texture: a map from GL texture name to a vertex
// list, open addressing with the name & mask as hash and linear probing. Emptying keeps every list's
// storage for the next rebuild. Main thread only.

// Vertex layout 1.
struct TreeSpriteVertex {
  float x, y;
  float s, t;
};

struct TreeSpriteSlot {
  uint32_t key = 0;
  MicroVector<TreeSpriteVertex> vertices;
  bool empty = true;
};

struct TreeSpriteCache {
  TreeSpriteSlot* slots = nullptr;  // a power of two of at least 8, or none
  uint32_t mask = 0;
  uint32_t count = 0;

  TreeSpriteCache() = default;
  TreeSpriteCache(const TreeSpriteCache&) = delete;
  TreeSpriteCache& operator=(const TreeSpriteCache&) = delete;
  ~TreeSpriteCache();
};

// The list of the texture, inserted empty when missing; the map grows when count + 1 reaches half
// its capacity. The reference stays valid until the next insertion.
MicroVector<TreeSpriteVertex>& tree_sprites_list(TreeSpriteCache* cache, uint32_t texture);

// Every slot empty and the count 0; the lists keep their storage.
void tree_sprites_empty(TreeSpriteCache* cache);

// Frees every list and the slots (count and mask 0).
void tree_sprites_destroy(TreeSpriteCache* cache);
