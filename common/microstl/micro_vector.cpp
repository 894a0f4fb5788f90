/*
 * Holds MicroVector's growth rule, computed in 64 bits so tripling cannot wrap, and its index
 * failure.
 */
#include "common/microstl/micro_vector.h"

#include "platform/base/log.h"

uint32_t microstl_grown_capacity(uint32_t capacity) {
  uint64_t tripled = uint64_t{capacity} * 3;
  // Capacities 0 to 5 become 8; from there growth runs 8, 12, 18, 27.
  if (tripled <= 15) return 8;
  uint64_t grown = tripled / 2;
  if (grown > UINT32_MAX) FATAL("vector of %u elements cannot grow further", capacity);
  return static_cast<uint32_t>(grown);
}

void microstl_index_out_of_range(uint32_t index, uint32_t size) {
  FATAL("index %u out of range for a vector of %u elements", index, size);
}
