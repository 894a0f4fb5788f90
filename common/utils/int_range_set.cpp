/*
 * Builds the set of integers from first to last - 1, empty when last <= first.
 */
#include "common/utils/int_range_set.h"

MicroHashSet utils_make_int_range_set(int32_t first, int32_t last) {
  MicroHashSet set(scratch_allocator);
  if (last > first) utils_reserve_int_set(&set, static_cast<uint32_t>(int64_t{last} - first));
  for (int32_t key = first; key < last; ++key) set.insert(key);
  return set;
}
