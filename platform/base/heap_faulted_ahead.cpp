#include "platform/base/heap_faulted_ahead.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/base/malloc_tuning.h"

namespace {

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kStep = uintptr_t{2} << 20;  // one large page
constexpr auto kPoll = std::chrono::milliseconds(1);
// More than a race's load takes in one step (its largest vertex buffers); what the window holds
// past the last allocation stays in the process.
constexpr size_t kHeapAhead = size_t{32} << 20;

}  // namespace

struct HeapFaultedAhead::Work {
  uintptr_t start;
  uintptr_t end;
  size_t ahead;
  std::function<uintptr_t()> frontier;
  std::mutex mutex;
  std::condition_variable stopped;
  bool stop = false;
  std::thread worker;

  void run() {
    uintptr_t faulted = start;
    std::unique_lock lock(mutex);
    while (!stop) {
      lock.unlock();
      const uintptr_t top = frontier();
      bool failed = false;
      if (top >= start && top < end) {
        // Pages below the frontier's large page are the allocating thread's already.
        faulted = std::max(faulted, top & ~(kStep - 1));
        const uintptr_t limit = std::min(end, top + ahead) & ~(kPage - 1);
        while (faulted < limit && !failed) {
          const uintptr_t length = std::min(kStep, limit - faulted);
          failed = madvise(reinterpret_cast<void*>(faulted), length, MADV_POPULATE_WRITE) != 0;
          faulted += length;
        }
      }
      lock.lock();
      // A kernel without the advice leaves nothing to do.
      if (failed) return;
      stopped.wait_for(lock, kPoll, [this] { return stop; });
    }
  }
};

HeapFaultedAhead::HeapFaultedAhead(uintptr_t start, uintptr_t end, size_t ahead,
                                   std::function<uintptr_t()> frontier)
    : work_(new Work{start, end, ahead, std::move(frontier)}) {
  work_->worker = std::thread([work = work_.get()] { work->run(); });
}

HeapFaultedAhead::~HeapFaultedAhead() {
  {
    const std::lock_guard lock(work_->mutex);
    work_->stop = true;
  }
  work_->stopped.notify_all();
  work_->worker.join();
}

std::unique_ptr<HeapFaultedAhead> HeapFaultedAhead::for_heap() {
  const MallocReserve reserve = malloc_large_page_reserve();
  if (reserve.start == reserve.end) return nullptr;
  // The heap's free top ends where the reserve ends while the heap stays inside it (once it grows
  // past it, the frontier falls on pages already used or outside the reserve).
  return std::make_unique<HeapFaultedAhead>(reserve.start, reserve.end, kHeapAhead,
                                            [end = reserve.end] { return end - mallinfo2().keepcost; });
}
