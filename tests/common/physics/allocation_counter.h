#pragma once

#include <cstddef>

#include "tests/support/address_sanitizer.h"

#if DUSTREK_ADDRESS_SANITIZER
// The sanitizer runtime sees every malloc and operator new of the process.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#define DUSTREK_CAN_COUNT_ALLOCATIONS 1
#else
#define DUSTREK_CAN_COUNT_ALLOCATIONS 0
#endif

// Counts the heap blocks made while a piece of work runs. Only the sanitizer runtime can count; tests
// skip themselves when DUSTREK_CAN_COUNT_ALLOCATIONS is 0.
namespace allocation_counter {

inline bool g_counting = false;
inline int g_allocations = 0;

inline void count(const volatile void*, std::size_t) {
  if (g_counting) ++g_allocations;
}
inline void ignore(const volatile void*) {}

// Installs the hooks once per process; whether they are in place.
inline bool install() {
#if DUSTREK_CAN_COUNT_ALLOCATIONS
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(count, ignore) != 0;
  return installed;
#else
  return false;
#endif
}

}  // namespace allocation_counter

template <typename Work>
int allocations_during(Work work) {
  allocation_counter::g_allocations = 0;
  allocation_counter::g_counting = true;
  work();
  allocation_counter::g_counting = false;
  return allocation_counter::g_allocations;
}
