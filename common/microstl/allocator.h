#pragma once

#include <cstdint>

// The engine's one allocation interface. Every engine container carries the Allocator that owns
// its storage; all of it is used from the main thread only.
class Allocator {
 public:
  constexpr Allocator() = default;
  virtual ~Allocator() = default;
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

  // Returns at least `size` bytes aligned to `alignment` (a power of two, at most 16).
  virtual void* allocate(uint32_t size, uint32_t alignment) = 0;
  // Returns a block obtained from allocate of this same allocator; null is ignored.
  virtual void free(void* ptr) = 0;
};

// The platform heap (malloc/free; every block is 16-byte aligned). The default allocator of every
// container and record. It is never destroyed, so containers that live in module-level variables
// can still free into it while the program exits.
extern Allocator& heap_allocator;

// Allocator for short-lived work sets (sets of segments to rebuild, point sets of the road reader
// and writer, the editor's integer range sets). Until engine_install_scratch_allocator runs it is
// heap_allocator; afterwards the 2 MB scratch pool for the rest of the run.
extern Allocator* scratch_allocator;

// The largest alignment any engine allocator guarantees.
inline constexpr uint32_t kMicroMaxAlignment = 16;

// Byte size of `count` elements of `element_size` bytes; stops the program when it does not fit the
// 32-bit sizes of the Allocator interface (a wrapped size would hand out a block that is too small).
uint32_t microstl_array_bytes(uint64_t count, uint64_t element_size);

// Stops the program for an alignment above kMicroMaxAlignment, which no engine allocator can honour.
void microstl_check_alignment(uint32_t alignment);
