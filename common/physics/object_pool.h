#pragma once

#include <cstddef>

// A fixed pool of equal blocks in one aligned allocation. Blocks given back form a list through their
// first word and are taken first, the last given back leading; then the blocks never taken, in
// ascending address order. When the pool is empty, or a block larger than the pool's blocks is asked
// for, the block comes from the aligned heap instead and goes back there.
struct ObjectPool {
  int block_size = 0;
  int block_count = 0;
  int free_count = 0;
  void* free_head = nullptr;
  int untaken = 0;  // the first block never taken
  unsigned char* memory = nullptr;
};

void phys_object_pool_init(ObjectPool* pool, int block_size, int block_count);
// Frees the pool's memory. Blocks taken from the heap are their takers' to give back.
void phys_object_pool_destroy(ObjectPool* pool);
void* phys_object_pool_take(ObjectPool* pool, std::size_t size);
// A block of the pool goes back on its free list; any other block is freed.
void phys_object_pool_give_back(ObjectPool* pool, void* block);
bool phys_object_pool_owns(const ObjectPool* pool, const void* block);
