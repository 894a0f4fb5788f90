#include "platform/base/malloc_tuning.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

// Above the per-thread caches' sizes and below the mapping threshold: a block of the heap itself.
constexpr std::size_t kBlockBytes = 256 << 10;

// A worker's blocks lie in the main thread's heap (between a block of the main thread and the heap's
// top), where the main thread reuses them once freed, not in an arena of the worker's own.
TEST(MallocTuning, AWorkersBlocksComeFromTheMainThreadsHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has heaps of its own";
#else
  malloc_keep_freed_blocks();
  void* main_block = std::malloc(kBlockBytes);
  void* worker_block = nullptr;
  std::thread worker([&] { worker_block = std::malloc(kBlockBytes); });
  worker.join();
  const auto heap_top = reinterpret_cast<std::uintptr_t>(sbrk(0));
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(main_block), reinterpret_cast<std::uintptr_t>(worker_block));
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(worker_block), heap_top);
  std::free(worker_block);
  std::free(main_block);
#endif
}

}  // namespace
