#include "common/physics/object_pool.h"

#include <cstdint>

#include "common/physics/aligned_memory.h"

void phys_object_pool_init(ObjectPool* pool, int block_size, int block_count) {
  pool->block_size = block_size;
  pool->block_count = block_count;
  pool->free_count = block_count;
  // Blocks never taken are handed out from `untaken` on: none is written before its first use, so
  // the pool's pages are touched only as far as a race needs them.
  pool->memory = static_cast<unsigned char*>(
      phys_aligned_alloc(static_cast<std::size_t>(block_size) * static_cast<std::size_t>(block_count)));
  pool->free_head = nullptr;
  pool->untaken = 0;
}

void phys_object_pool_destroy(ObjectPool* pool) {
  phys_aligned_free(pool->memory);
  *pool = ObjectPool{};
}

void* phys_object_pool_take(ObjectPool* pool, std::size_t size) {
  // A block larger than the pool's would overrun its neighbour.
  if (pool->free_count == 0 || size > static_cast<std::size_t>(pool->block_size))
    return phys_aligned_alloc(size);
  --pool->free_count;
  if (void* block = pool->free_head) {
    pool->free_head = *static_cast<void**>(block);
    return block;
  }
  return pool->memory +
         static_cast<std::size_t>(pool->untaken++) * static_cast<std::size_t>(pool->block_size);
}

void phys_object_pool_give_back(ObjectPool* pool, void* block) {
  if (!phys_object_pool_owns(pool, block)) {
    phys_aligned_free(block);
    return;
  }
  *static_cast<void**>(block) = pool->free_head;
  pool->free_head = block;
  ++pool->free_count;
}

bool phys_object_pool_owns(const ObjectPool* pool, const void* block) {
  auto address = reinterpret_cast<uintptr_t>(block);
  auto start = reinterpret_cast<uintptr_t>(pool->memory);
  std::size_t size = static_cast<std::size_t>(pool->block_size) * static_cast<std::size_t>(pool->block_count);
  return pool->memory && address >= start && address < start + size;
}
