/*
 * Checks the object that makes heap pages present ahead of a moving frontier, using mincore to ask
 * the kernel which pages are there. Each test maps untouched memory, hands its bounds and a
 * frontier callback to a HeapFaultedAhead, and lets that object leave its scope before judging
 * which pages stayed absent. The region is declared first, so it is unmapped only after the object
 * is gone. The frontier and the call counter are atomic because the callback may run on another
 * thread than the test.
 */
#include "platform/base/heap_faulted_ahead.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr uintptr_t kMiB = uintptr_t{1} << 20;

// An anonymous mapping, none of it touched, whose start lies on a 2 MiB boundary.
struct FreshRegion {
  static constexpr size_t kSize = 16 * kMiB;
  // The extra 2 MiB leaves room to move the start up to a boundary and still have kSize bytes
  // behind it.
  void* mapping = mmap(nullptr, kSize + 2 * kMiB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Rounds up to the next multiple of 2 MiB: a mapping at 0x101000 plus 0x1fffff is 0x300fff, and
  // clearing the low 21 bits gives 0x200000.
  uintptr_t start = (reinterpret_cast<uintptr_t>(mapping) + 2 * kMiB - 1) & ~(2 * kMiB - 1);
  uintptr_t end = start + kSize;

  ~FreshRegion() { munmap(mapping, kSize + 2 * kMiB); }

  // Whether every page of [from, to) is present.
  bool present(uintptr_t from, uintptr_t to) const { return count_present(from, to) == pages(from, to); }
  bool absent(uintptr_t from, uintptr_t to) const { return count_present(from, to) == 0; }

 private:
  static size_t page() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
  static size_t pages(uintptr_t from, uintptr_t to) { return (to - from) / page(); }
  size_t count_present(uintptr_t from, uintptr_t to) const {
    std::vector<unsigned char> flags(pages(from, to));
    // SIZE_MAX equals neither zero nor a real page count, so after a failed query both present and
    // absent answer false.
    if (mincore(reinterpret_cast<void*>(from), to - from, flags.data()) != 0) return SIZE_MAX;
    size_t n = 0;
    for (unsigned char flag : flags) n += flag & 1;
    return n;
  }
};

// Waits (bounded, in case the worker never does it) until [from, to) is present.
bool wait_present(const FreshRegion& region, uintptr_t from, uintptr_t to) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!region.present(from, to)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(HeapFaultedAheadTest, FaultsInTheWindowAheadOfTheMovingFrontierAndNothingElse) {
  const FreshRegion region;
  ASSERT_NE(region.mapping, MAP_FAILED);
  const uintptr_t first_frontier = region.start + 4 * kMiB;
  const uintptr_t second_frontier = region.start + 9 * kMiB;
  // A page the window reaches keeps what it holds.
  auto* kept = reinterpret_cast<unsigned char*>(first_frontier + kMiB);
  *kept = 0x5a;
  std::atomic<uintptr_t> frontier = first_frontier;
  {
    const HeapFaultedAhead ahead(region.start, region.end, 4 * kMiB, [&] { return frontier.load(); });
    ASSERT_TRUE(wait_present(region, first_frontier, first_frontier + 4 * kMiB));
    // The frontier moves from 4 to 9 MiB. Its window now ends at 13 MiB, which leaves the last 3
    // MiB of the region to be found absent.
    frontier = second_frontier;
    // The second frontier's window starts at its large page.
    ASSERT_TRUE(wait_present(region, region.start + 8 * kMiB, second_frontier + 4 * kMiB));
  }
  EXPECT_TRUE(region.absent(region.start, first_frontier)) << "below the first frontier";
  EXPECT_TRUE(region.absent(second_frontier + 4 * kMiB, region.end)) << "past the last window";
  EXPECT_EQ(*kept, 0x5a);
}

TEST(HeapFaultedAheadTest, TouchesNothingWhileTheFrontierIsOutsideTheRegion) {
  const FreshRegion region;
  ASSERT_NE(region.mapping, MAP_FAILED);
  // Counts the frontier queries, so the test can wait for several rounds to pass before it looks
  // for touched pages.
  std::atomic<int> asked = 0;
  {
    const HeapFaultedAhead ahead(region.start, region.end, 4 * kMiB, [&] {
      ++asked;
      return region.end;
    });
    while (asked < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(region.absent(region.start, region.end));
}

}  // namespace
