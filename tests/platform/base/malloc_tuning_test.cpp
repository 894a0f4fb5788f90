#include "platform/base/malloc_tuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/address_sanitizer.h"

namespace {

// Above the per-thread caches' sizes and below the mapping threshold: a block of the heap itself.
constexpr std::size_t kBlockBytes = 256 << 10;

#if !DUSTREK_ADDRESS_SANITIZER
// The first and last address of the main thread's heap, from the process's own map (the large pages
// laid over part of it split it into several entries).
std::pair<std::uintptr_t, std::uintptr_t> main_heap_range() {
  std::ifstream maps("/proc/self/maps");
  std::uintptr_t start = UINTPTR_MAX, end = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("[heap]") == std::string::npos) continue;
    const size_t dash = line.find('-');
    start = std::min<std::uintptr_t>(start, std::stoull(line.substr(0, dash), nullptr, 16));
    end = std::max<std::uintptr_t>(end, std::stoull(line.substr(dash + 1), nullptr, 16));
  }
  return {start, end};
}
#endif

// A worker's blocks lie in the main thread's heap, where the main thread reuses them once freed, not
// in an arena of the worker's own. Earlier tests of the process may have left freed blocks anywhere
// in that heap, so a worker's block may lie below the main thread's.
TEST(MallocTuning, AWorkersBlocksComeFromTheMainThreadsHeap) {
#if DUSTREK_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's allocator has heaps of its own";
#else
  malloc_keep_freed_blocks();
  void* main_block = std::malloc(kBlockBytes);
  void* worker_block = nullptr;
  std::thread worker([&] { worker_block = std::malloc(kBlockBytes); });
  worker.join();
  const auto [heap_start, heap_end] = main_heap_range();
  for (void* block : {main_block, worker_block}) {
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(block), heap_start);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(block), heap_end);
  }
  std::free(worker_block);
  std::free(main_block);
#endif
}

}  // namespace
