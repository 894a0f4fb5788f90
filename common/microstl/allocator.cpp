/*
 * Provides the malloc-backed default allocator and the size and alignment checks that containers
 * rely on. Both globals start out referring to the same heap object, which is constant-initialized
 * and so is ready before any dynamic initializer runs.
 */
#include "common/microstl/allocator.h"

#include <cstdlib>

#include "platform/base/log.h"

namespace {

class HeapAllocator final : public Allocator {
 public:
  constexpr HeapAllocator() = default;

  void* allocate(uint32_t size, uint32_t alignment) override {
    // malloc takes no alignment, so the request can only be checked against the guaranteed
    // maximum.
    microstl_check_alignment(alignment);
    return std::malloc(size);
  }

  void free(void* ptr) override {
    if (ptr) std::free(ptr);
  }
};

// A union member is never destroyed: the heap allocator outlives every module-level container.
union HeapAllocatorStorage {
  HeapAllocator allocator;
  constexpr HeapAllocatorStorage() : allocator() {}
  ~HeapAllocatorStorage() {}
};

constinit HeapAllocatorStorage heap_storage;

}  // namespace

constinit Allocator& heap_allocator = heap_storage.allocator;
constinit Allocator* scratch_allocator = &heap_storage.allocator;

uint32_t microstl_array_bytes(uint64_t count, uint64_t element_size) {
  // Dividing avoids overflow in the test itself: 20-byte elements pass up to a count of 214748364.
  // The zero test guards the division.
  if (element_size != 0 && count > UINT32_MAX / element_size) {
    FATAL("array of %llu elements of %llu bytes exceeds 4 GB", static_cast<unsigned long long>(count),
          static_cast<unsigned long long>(element_size));
  }
  return static_cast<uint32_t>(count * element_size);
}

void microstl_check_alignment(uint32_t alignment) {
  if (alignment > kMicroMaxAlignment) {
    FATAL("alignment %u requested; engine allocators align to at most %u", alignment, kMicroMaxAlignment);
  }
}
