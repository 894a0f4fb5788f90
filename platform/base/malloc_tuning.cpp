#include "platform/base/malloc_tuning.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kDefaultTopPad = 128 << 10;
// Room for what a load of the largest track touches, reserved as address space only.
constexpr size_t kLargePageHeap = size_t{1} << 30;
constexpr uintptr_t kPage = 4096;
// The heap's free top goes back to the kernel only once it passes the reserve by this much.
constexpr size_t kKeptFreeTop = 512 << 20;

// The heap grows once by the reserve, and the reserve is laid in large pages: a page fault then
// fills 2 MiB instead of 4 KiB, and a track load touches a few hundred megabytes of fresh heap.
void reserve_large_page_heap() {
  const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
  mallopt(M_TOP_PAD, static_cast<int>(kLargePageHeap));
  // Larger than the free top of the heap, which makes the heap grow now (volatile: the compiler
  // would drop an allocation nothing reads).
  void* volatile block = std::malloc(mallinfo2().keepcost + kPage);
  std::free(block);
  mallopt(M_TOP_PAD, static_cast<int>(kDefaultTopPad));
  const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
  // Under a sanitizer's allocator the break does not move and nothing is advised.
  if (after <= before) return;
  const uintptr_t start = before & ~(kPage - 1);
  madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

}  // namespace

void malloc_keep_freed_blocks() {
  // glibc's largest mapping threshold; below it blocks come from the heap and are reused.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLargePageHeap + kKeptFreeTop));
  // One heap for every thread: blocks a worker freed (a track load's collider builders, the
  // rasteriser's threads) serve the main thread afterwards, where an arena of the worker's own would
  // hold them for good, out of the main thread's reach.
  mallopt(M_ARENA_MAX, 1);
  reserve_large_page_heap();
}
