/*
 * Maps texture names to vertex lists in one array of slots that is searched linearly from the
 * name's home slot. Insertion makes room first and searches afterwards, because growing replaces
 * the array and changes the home slots.
 */
#include "common/vegetation/tree_sprite_cache.h"

#include <utility>

#include "common/microstl/hash_table.h"

namespace {

// Returns the texture's slot or the empty slot where it belongs. With mask 7, textures 3 and 11
// both start at slot 3, so the later one lands in slot 4. The loop ends only because the table is
// never full.
TreeSpriteSlot& probe(TreeSpriteCache* cache, uint32_t texture) {
  uint32_t i = texture & cache->mask;
  while (!cache->slots[i].empty && cache->slots[i].key != texture) i = (i + 1) & cache->mask;
  return cache->slots[i];
}

void grow(TreeSpriteCache* cache, uint32_t capacity) {
  TreeSpriteSlot* old = cache->slots;
  const uint32_t old_capacity = old ? cache->mask + 1 : 0;
  cache->slots = new TreeSpriteSlot[capacity];
  cache->mask = capacity - 1;
  for (uint32_t i = 0; i < old_capacity; ++i) {
    if (old[i].empty) continue;
    // Home slots depend on the mask, so each used entry is searched for anew in the larger array.
    TreeSpriteSlot& slot = probe(cache, old[i].key);
    slot.key = old[i].key;
    slot.vertices = std::move(old[i].vertices);
    slot.empty = false;
  }
  delete[] old;
}

}  // namespace

TreeSpriteCache::~TreeSpriteCache() { tree_sprites_destroy(this); }

MicroVector<TreeSpriteVertex>& tree_sprites_list(TreeSpriteCache* cache, uint32_t texture) {
  const uint32_t capacity = cache->slots ? cache->mask + 1 : 0;
  const uint32_t needed = microstl_hash_capacity(capacity, cache->count + 1);
  if (needed != capacity) grow(cache, needed);
  TreeSpriteSlot& slot = probe(cache, texture);
  if (slot.empty) {
    slot.key = texture;
    // After an emptying the slot may still hold old vertices, possibly of another texture.
    slot.vertices.clear();
    slot.empty = false;
    ++cache->count;
  }
  return slot.vertices;
}

void tree_sprites_empty(TreeSpriteCache* cache) {
  // With no slots the mask is 0, and the loop below would still visit slot 0.
  if (!cache->slots) return;
  for (uint32_t i = 0; i <= cache->mask; ++i) cache->slots[i].empty = true;
  cache->count = 0;
}

void tree_sprites_destroy(TreeSpriteCache* cache) {
  delete[] cache->slots;
  cache->slots = nullptr;
  cache->mask = 0;
  cache->count = 0;
}
