/*
 * Over-allocates from the C heap, rounds up to a 16-byte boundary and keeps the heap pointer just
 * below the block for the matching free.
 */
#include "common/physics/aligned_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/base/log.h"

namespace {

// Room for the stored heap pointer and the rounding down to 16 bytes.
constexpr std::size_t kAlignmentSlack = 23;

}  // namespace

void* phys_aligned_alloc(std::size_t size) {
  void* heap = nullptr;
  if (size <= static_cast<std::size_t>(PTRDIFF_MAX) - kAlignmentSlack)
    heap = std::malloc(size + kAlignmentSlack);
  if (!heap) FATAL("physics: cannot allocate a block of %zu bytes", size);
  // With 8-byte pointers, a heap address of 0x1000 gives 0x1017, masked to 0x1010, with the
  // pointer stored at 0x1008.
  std::uintptr_t block = (reinterpret_cast<std::uintptr_t>(heap) + kAlignmentSlack) & ~std::uintptr_t{15};
  std::memcpy(reinterpret_cast<void*>(block - sizeof(void*)), &heap, sizeof(void*));
  return reinterpret_cast<void*>(block);
}

void phys_aligned_free(void* block) {
  if (!block) return;
  void* heap;
  std::memcpy(&heap, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
  std::free(heap);
}
