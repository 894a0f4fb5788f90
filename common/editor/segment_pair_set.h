#pragma once

#include <cstdint>

#include "common/microstl/micro_hash_set.h"

// A segment of one of the editor's roads, named by the road's index in the editor's road list (not
// its address, so iteration order is the same in every run) and the segment's index.
struct SegmentPair {
  uint32_t road;
  uint32_t segment;

  bool operator==(const SegmentPair& other) const = default;
};

// The road index goes through the engine's pointer mix, the segment index is combined into it.
struct SegmentPairHash {
  static uint32_t hash(const SegmentPair& pair) {
    const uint32_t h = MicroPointerKeyHash::hash(reinterpret_cast<const void*>(uintptr_t{pair.road}));
    return h ^ (pair.segment + 0x9e3779b9u + (h << 6) + (h >> 2));
  }
};

// The segments drawn in the last editor frame.
using SegmentPairSet = MicroHashTable<SegmentPair, SegmentPairHash>;
