#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// While held, a worker thread faults in the pages of a region in a window ahead of a moving frontier
// (the heap's used top), so that the thread that allocates finds them present: a fresh page's
// zero-filling fault then costs the worker instead. Pages keep their contents. Pages past the
// frontier's window are never touched; a frontier outside the region leaves nothing to do.
class HeapFaultedAhead {
 public:
  HeapFaultedAhead(uintptr_t start, uintptr_t end, size_t ahead, std::function<uintptr_t()> frontier);
  // Stops the worker and waits for it.
  ~HeapFaultedAhead();
  HeapFaultedAhead(const HeapFaultedAhead&) = delete;
  HeapFaultedAhead& operator=(const HeapFaultedAhead&) = delete;

  // The worker for the heap's large-page reserve (see malloc_tuning.h), ahead of the heap's used top;
  // none when the process has no reserve (under a sanitizer's allocator).
  static std::unique_ptr<HeapFaultedAhead> for_heap();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};
