#pragma once

#include <cstdint>

// A stack of scratch blocks inside one buffer, for the work arrays of a track load (cell trees,
// batches, the ground grid). Blocks are released strictly in the reverse order of their allocation.
// When the buffer is full a block comes from the heap instead and the work goes on. Main thread only.

constexpr int kScratchArenaRecords = 16;

struct ScratchRecord {
  void* block;
  uint32_t saved_offset;  // top - base before the allocation
  bool from_heap;
};

struct ScratchArena {
  uint32_t capacity;
  uint32_t depth;  // outstanding allocations
  uint8_t* base;
  uint8_t* top;
  ScratchRecord records[kScratchArenaRecords];
};

// An empty arena over a new buffer of capacity bytes; scratch_arena_destroy frees the buffer.
void scratch_arena_init(ScratchArena* arena, uint32_t capacity);
void scratch_arena_destroy(ScratchArena* arena);

// A block of n bytes aligned to a (2, 4 or 8). It takes n + a bytes of the buffer from the aligned
// address, or comes from the heap when that does not fit. Allocations beyond the 16 the record table
// holds always come from the heap.
void* scratch_alloc(ScratchArena* arena, uint32_t n, uint32_t a);

// Releases the most recent outstanding block; any other block stops the program (a programming
// error). A buffer block gives its bytes back, a heap block is freed.
void scratch_release(ScratchArena* arena, void* block);
