#pragma once

#include <cstdint>
#include <utility>

#include "common/microstl/allocator.h"
#include "common/microstl/hash_table.h"

// MicroHashSet (32-bit integers) and MicroPtrSet<T> (pointers): hash sets with open addressing and
// linear probing, storage from the set's Allocator (heap_allocator unless given). Capacity is a
// power of two, at least 8, and the load stays below one half: the first insert makes 8 slots and
// growth happens when count + 1 reaches half the capacity. Iteration walks the slots in index
// order (not sorted); insert and erase invalidate iterators. Erasing re-inserts the rest of the key's probe
// cluster, so every other key stays findable.

// Integer keys hash to their own bits.
struct MicroIntKeyHash {
  static uint32_t hash(int32_t key) { return static_cast<uint32_t>(key); }
};

// Pointer keys go through Thomas Wang's 64-bit integer mix; the low 32 bits are used.
struct MicroPointerKeyHash {
  static uint32_t hash(const void* key) {
    uint64_t k = reinterpret_cast<uintptr_t>(key);
    uint64_t x = ~k + (k << 18);
    x ^= x >> 31;
    x *= 21;
    x ^= x >> 11;
    x *= 65;
    x ^= x >> 22;
    return static_cast<uint32_t>(x);
  }
};

template <typename Key, typename KeyHash>
struct MicroHashTable {
  struct Slot {
    Key key;
    uint8_t empty;  // 1 = free
  };

  Slot* slots = nullptr;
  uint32_t mask = 0;  // capacity - 1; 0 while there is no storage
  uint32_t count = 0;
  Allocator* allocator = &heap_allocator;

  // Iteration yields the keys.
  struct KeyView {
    static Key view(const Slot& slot) { return slot.key; }
    static bool occupied(const Slot& slot) { return !slot.empty; }
  };
  using Iterator = MicroSlotIterator<const Slot, KeyView>;

  MicroHashTable() = default;
  explicit MicroHashTable(Allocator* owner) : allocator(owner) {}
  MicroHashTable(MicroHashTable&& other) noexcept
      : slots(std::exchange(other.slots, nullptr)),
        mask(std::exchange(other.mask, 0)),
        count(std::exchange(other.count, 0)),
        allocator(other.allocator) {}
  MicroHashTable& operator=(MicroHashTable&& other) noexcept {
    if (this != &other) {
      destroy();
      slots = std::exchange(other.slots, nullptr);
      mask = std::exchange(other.mask, 0);
      count = std::exchange(other.count, 0);
      allocator = other.allocator;
    }
    return *this;
  }
  MicroHashTable(const MicroHashTable&) = delete;
  MicroHashTable& operator=(const MicroHashTable&) = delete;
  ~MicroHashTable() { destroy(); }

  uint32_t capacity() const { return slots ? mask + 1 : 0; }

  // Adds key; returns false when it was already present.
  bool insert(Key key) {
    reserve(count + 1);
    return place(key);
  }

  bool contains(Key key) const { return find_slot(key) != nullptr; }

  // The stored key equal to key, or null. What the key's equality and hash ignore (a value carried
  // with it) may be changed through the pointer.
  Key* find(Key key) {
    Slot* slot = find_slot(key);
    return slot ? &slot->key : nullptr;
  }
  const Key* find(Key key) const {
    const Slot* slot = find_slot(key);
    return slot ? &slot->key : nullptr;
  }

  // Removes key; returns false when it was absent.
  bool erase(Key key) {
    Slot* slot = find_slot(key);
    if (!slot) return false;
    slot->empty = 1;
    --count;
    // Keys after the hole up to the next free slot may have probed past it: place them afresh.
    for (uint32_t i = (static_cast<uint32_t>(slot - slots) + 1) & mask; !slots[i].empty; i = (i + 1) & mask) {
      slots[i].empty = 1;
      --count;
      place(slots[i].key);
    }
    return true;
  }

  // Makes room for n keys below half load; nothing when n is below half the capacity already.
  void reserve(uint32_t n) {
    uint32_t old_capacity = capacity();
    uint32_t new_capacity = microstl_hash_capacity(old_capacity, n);
    if (new_capacity == old_capacity) return;
    Slot* old = slots;
    slots = static_cast<Slot*>(
        allocator->allocate(microstl_array_bytes(new_capacity, sizeof(Slot)), alignof(Slot)));
    for (uint32_t i = 0; i < new_capacity; ++i) slots[i] = Slot{Key{}, 1};
    mask = new_capacity - 1;
    count = 0;
    for (uint32_t i = 0; i < old_capacity; ++i) {
      if (!old[i].empty) place(old[i].key);
    }
    allocator->free(old);
  }

  // Empties the set; the storage is kept for the next keys.
  void clear() {
    for (uint32_t i = 0; i < capacity(); ++i) slots[i].empty = 1;
    count = 0;
  }

  // Frees the storage; the set stays usable (empty, same allocator).
  void destroy() {
    allocator->free(slots);
    slots = nullptr;
    mask = 0;
    count = 0;
  }

  Iterator begin() const { return Iterator(slots, slots + capacity()); }
  Iterator end() const { return Iterator(slots + capacity(), slots + capacity()); }

 private:
  uint32_t home(Key key) const { return KeyHash::hash(key) & mask; }

  // Puts key into its probe sequence (storage must have room); false when already there.
  bool place(Key key) {
    for (uint32_t i = home(key);; i = (i + 1) & mask) {
      if (slots[i].empty) {
        slots[i] = Slot{key, 0};
        ++count;
        return true;
      }
      if (slots[i].key == key) return false;
    }
  }

  Slot* find_slot(Key key) const {
    if (!slots) return nullptr;
    for (uint32_t i = home(key);; i = (i + 1) & mask) {
      if (slots[i].empty) return nullptr;
      if (slots[i].key == key) return &slots[i];
    }
  }
};

using MicroHashSet = MicroHashTable<int32_t, MicroIntKeyHash>;

template <typename T = void>
using MicroPtrSet = MicroHashTable<T*, MicroPointerKeyHash>;
