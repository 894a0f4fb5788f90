#pragma once

#include <cstdint>

// The sizing rule of the engine's open-addressing tables (MicroHashSet, MicroPtrSet, StringHashMap),
// which keeps their load below one half: returns `capacity` itself when n keys fit (n below half of
// it), else the smallest power of two that is at least 8, at least `capacity` and above 2n.
uint32_t microstl_hash_capacity(uint32_t capacity, uint32_t n);
