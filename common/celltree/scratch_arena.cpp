/*
 * Hands out scratch memory by moving top through one malloc'd buffer, and takes it back by
 * restoring the offset kept in the block's record. depth counts buffer and heap blocks alike, so
 * release finds the slot that the matching allocation used. Every block must be released before
 * the arena is destroyed.
 */
#include "common/celltree/scratch_arena.h"

#include <cstdlib>

#include "platform/base/log.h"

void scratch_arena_init(ScratchArena* arena, uint32_t capacity) {
  *arena = {};
  arena->capacity = capacity;
  arena->base = static_cast<uint8_t*>(std::malloc(capacity));
  arena->top = arena->base;
}

void scratch_arena_destroy(ScratchArena* arena) {
  if (arena->depth) FATAL("scratch arena destroyed with %u blocks outstanding", arena->depth);
  std::free(arena->base);
  *arena = {};
}

void* scratch_alloc(ScratchArena* arena, uint32_t n, uint32_t a) {
  uint32_t slot = arena->depth++;
  // Past the record table nothing can be given back to the buffer in order, so the block is heap's.
  if (slot >= kScratchArenaRecords) return std::malloc(n ? n : 1);
  ScratchRecord& record = arena->records[slot];
  uint64_t used = static_cast<uint64_t>(arena->top - arena->base);
  // The sum is 64-bit, so a huge n cannot wrap past the check; the extra a bytes cover the
  // padding, at most a - 1.
  if (used + n + a > arena->capacity) {
    record = {std::malloc(n ? n : 1), 0, true};
    return record.block;
  }
  uintptr_t address = reinterpret_cast<uintptr_t>(arena->top);
  // For a = 8 and an address 6 past a multiple of 8 the padding is 2; the outer % turns 8 into 0
  // when already aligned.
  uint8_t* block = arena->top + ((a - address % a) % a);
  record = {block, static_cast<uint32_t>(used), false};
  arena->top = block + n + a;
  return block;
}

void scratch_release(ScratchArena* arena, void* block) {
  if (arena->depth == 0) FATAL("scratch release with no block outstanding");
  uint32_t slot = --arena->depth;
  // These blocks have no record, so only a pointer into the buffer can reveal a wrong order.
  if (slot >= kScratchArenaRecords) {
    uint8_t* bytes = static_cast<uint8_t*>(block);
    if (bytes >= arena->base && bytes < arena->base + arena->capacity) {
      FATAL("scratch release out of order: block %u is a heap block", slot);
    }
    std::free(block);
    return;
  }
  ScratchRecord& record = arena->records[slot];
  if (record.block != block) FATAL("scratch release out of order: block %u is not the most recent", slot);
  if (record.from_heap) {
    std::free(block);
  } else {
    arena->top = arena->base + record.saved_offset;
  }
}
