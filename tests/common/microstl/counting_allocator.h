#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>

#include "common/microstl/allocator.h"

// A heap-backed Allocator that records what passes through it, so tests can see which allocator
// served a container and that everything came back.
class CountingAllocator final : public Allocator {
 public:
  void* allocate(uint32_t size, uint32_t alignment) override {
    void* ptr = std::aligned_alloc(16, (size + 15) / 16 * 16 + 16);
    live.insert(ptr);
    ++allocations;
    last_size = size;
    last_alignment = alignment;
    return ptr;
  }
  void free(void* ptr) override {
    if (!ptr) return;
    live.erase(ptr);
    freed.insert(ptr);
    std::free(ptr);
  }
  ~CountingAllocator() override {
    for (void* ptr : live) std::free(ptr);
  }

  std::set<void*> live;
  std::set<void*> freed;
  int allocations = 0;
  uint32_t last_size = 0;
  uint32_t last_alignment = 0;
};
