#pragma once

#include <cstdint>

#include "common/microstl/allocator.h"

// A first-fit pool over one block taken from a parent allocator. Every block it hands out starts
// with a 16-byte head and is a multiple of 16 bytes, so every pointer is 16-byte aligned. A request
// that fits no free node is logged and served by the parent; pool_free hands such pointers back to
// the parent. Freed blocks merge with their free neighbours.
class PoolAllocator final : public Allocator {
 public:
  // A free range of the block; the node occupies the range's first 16 bytes. The free list is in
  // ascending address order and no two free nodes touch.
  struct FreeNode {
    uint32_t size;  // bytes of the whole range, head included
    FreeNode* next;
  };

  static constexpr uint32_t kHeadSize = 16;

  // Takes `block_size` bytes (a non-zero multiple of 16) from `parent`; the whole block starts as
  // one free node.
  PoolAllocator(Allocator* parent, uint32_t block_size);
  // Returns the block to the parent. Blocks the parent served directly stay the caller's to free.
  ~PoolAllocator() override;

  void* allocate(uint32_t size, uint32_t alignment) override { return pool_allocate(size, alignment); }
  void free(void* ptr) override { pool_free(ptr); }

  // Returns `size` bytes aligned to 16 (alignment above 16 stops the program). The block taken is
  // size rounded up to the next multiple of 16 (a whole 16 more when already one) plus the head.
  void* pool_allocate(uint32_t size, uint32_t alignment);
  // Frees a pointer from pool_allocate: a pointer outside the block goes to the parent's free, a
  // pool block returns to the free list. Null is ignored; freeing a pool block twice stops the program.
  void pool_free(void* ptr);

  Allocator* parent() const { return parent_; }
  const uint8_t* block() const { return block_; }
  uint32_t block_size() const { return block_size_; }
  const FreeNode* free_list() const { return free_list_; }
  // True when ptr lies inside the pool's block (as opposed to a block the parent served).
  bool owns(const void* ptr) const;

 private:
  uint8_t* block_;
  uint32_t block_size_;
  Allocator* parent_;
  FreeNode* free_list_;
};

// Size of the scratch pool installed at launch.
inline constexpr uint32_t kScratchPoolBytes = 2097152;

// Launch step: makes a kScratchPoolBytes PoolAllocator over heap_allocator the scratch_allocator for
// the rest of the run. Runs before any other engine work; later calls return the same pool.
PoolAllocator* engine_install_scratch_allocator();
