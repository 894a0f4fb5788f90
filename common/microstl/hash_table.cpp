/*
 * Sizes hash tables, counting in 64 bits so that doubling cannot wrap: capacity 8 with 4 keys
 * becomes 16.
 */
#include "common/microstl/hash_table.h"

#include "platform/base/log.h"

uint32_t microstl_hash_capacity(uint32_t capacity, uint32_t n) {
  if (n < capacity / 2) return capacity;
  uint64_t grown = 8;
  while (grown < capacity || grown <= uint64_t{n} * 2) grown *= 2;
  if (grown > (uint64_t{1} << 31)) FATAL("hash table for %u keys exceeds 2^31 slots", n);
  return static_cast<uint32_t>(grown);
}
