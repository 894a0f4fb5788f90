#pragma once

#include <cstdint>

#include "common/microstl/micro_hash_set.h"

// Makes room in an integer set for n keys (MicroHashSet::reserve).
inline void utils_reserve_int_set(MicroHashSet* set, uint32_t n) { set->reserve(n); }

// A MicroHashSet on scratch_allocator holding every integer of [first, last); empty when last is
// not above first. The editor names the segments whose geometry is to be rebuilt with it.
MicroHashSet utils_make_int_range_set(int32_t first, int32_t last);
