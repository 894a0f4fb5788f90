#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "common/microstl/hash_table.h"

// StringHashMap<V, K>: a map from names of 1 to K - 1 characters, stored in fixed char[K] keys
// (K is 24 for theme object names, 48 for collision entries, sprites and meshes), to values of
// type V. Open addressing with djb2 hashing and linear probing; storage is a new[] array of slots,
// sized like the hash sets (load below one half). A slot is free while its first key byte is 0.
// Iterating visits the occupied slots in index order, e.g. to release pointer values before destroy.
//
// Names from bundle data go through insert_or_assign, which stops the program on a name that does
// not fit (broken bundle data). Names from outside data (downloaded or saved tracks) go through
// try_insert_or_assign, which logs and refuses them so the caller can reject the data.

// djb2 over the name's bytes, each taken as a signed 8-bit value, in unsigned 32-bit arithmetic.
inline uint32_t microstl_name_hash(const char* name) {
  uint32_t h = 5381;
  for (; *name; ++name) h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*name)));
  return h;
}

// What a name that does not fit a key of key_bytes bytes (empty, null or key_bytes characters and
// longer) does.
enum class MicroNameMisfit { kStop, kRefuse };

// True when name has 1 to key_bytes - 1 characters. Otherwise logs why and returns false (kRefuse)
// or stops the program (kStop).
bool microstl_check_name(const char* name, uint32_t key_bytes, MicroNameMisfit misfit);

template <typename V, uint32_t K>
struct StringHashMap {
  static_assert(K >= 2, "a key needs room for one character and its terminator");

  struct Slot {
    char key[K] = {};
    V value{};
  };

  Slot* slots = nullptr;
  uint32_t mask = 0;  // capacity - 1; 0 while there is no storage
  uint32_t count = 0;

  // Iteration yields the occupied slots (slot.key, slot.value) in index order.
  struct SlotView {
    template <typename S>
    static S& view(S& slot) {
      return slot;
    }
    static bool occupied(const Slot& slot) { return slot.key[0] != 0; }
  };
  using Iterator = MicroSlotIterator<Slot, SlotView>;
  using ConstIterator = MicroSlotIterator<const Slot, SlotView>;

  StringHashMap() = default;
  StringHashMap(StringHashMap&& other) noexcept
      : slots(std::exchange(other.slots, nullptr)),
        mask(std::exchange(other.mask, 0)),
        count(std::exchange(other.count, 0)) {}
  StringHashMap& operator=(StringHashMap&& other) noexcept {
    if (this != &other) {
      destroy();
      slots = std::exchange(other.slots, nullptr);
      mask = std::exchange(other.mask, 0);
      count = std::exchange(other.count, 0);
    }
    return *this;
  }
  StringHashMap(const StringHashMap&) = delete;
  StringHashMap& operator=(const StringHashMap&) = delete;
  ~StringHashMap() { destroy(); }

  uint32_t capacity() const { return slots ? mask + 1 : 0; }

  // Sets name's value, adding the name when new. For names from bundle data: a name that does not
  // fit stops the program.
  void insert_or_assign(const char* name, V value) {
    microstl_check_name(name, K, MicroNameMisfit::kStop);
    put(name, std::move(value));
  }

  // Same for names from outside data: a name that does not fit is logged and refused (false) and
  // the map is left unchanged.
  bool try_insert_or_assign(const char* name, V value) {
    if (!microstl_check_name(name, K, MicroNameMisfit::kRefuse)) return false;
    put(name, std::move(value));
    return true;
  }

  // The value stored under name, or null.
  V* find(const char* name) { return const_cast<V*>(std::as_const(*this).find(name)); }
  const V* find(const char* name) const {
    if (!slots || !name) return nullptr;
    for (uint32_t i = microstl_name_hash(name) & mask;; i = (i + 1) & mask) {
      if (!slots[i].key[0]) return nullptr;
      if (std::strcmp(slots[i].key, name) == 0) return &slots[i].value;
    }
  }

  // Removes name and its value; false when it is absent. The names after it in its probe run move
  // back, so every other name stays findable.
  bool erase(const char* name) {
    if (!slots || !name) return false;
    uint32_t hole = microstl_name_hash(name) & mask;
    for (;; hole = (hole + 1) & mask) {
      if (!slots[hole].key[0]) return false;
      if (std::strcmp(slots[hole].key, name) == 0) break;
    }
    for (uint32_t i = (hole + 1) & mask; slots[i].key[0]; i = (i + 1) & mask) {
      uint32_t home = microstl_name_hash(slots[i].key) & mask;
      // The slot may fill the hole unless its home lies cyclically after the hole, up to i.
      bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
      if (stays) continue;
      slots[hole] = std::move(slots[i]);
      hole = i;
    }
    slots[hole] = Slot{};
    --count;
    return true;
  }

  // Makes room for n names below half load; nothing when n is below half the capacity already.
  void reserve(uint32_t n) {
    uint32_t old_capacity = capacity();
    uint32_t new_capacity = microstl_hash_capacity(old_capacity, n);
    if (new_capacity == old_capacity) return;
    Slot* old = slots;
    slots = new Slot[new_capacity];
    mask = new_capacity - 1;
    for (uint32_t i = 0; i < old_capacity; ++i) {
      if (old[i].key[0]) {
        Slot& slot = free_slot_for(old[i].key);
        std::memcpy(slot.key, old[i].key, K);
        slot.value = std::move(old[i].value);
      }
    }
    delete[] old;
  }

  Iterator begin() { return Iterator(slots, slots + capacity()); }
  Iterator end() { return Iterator(slots + capacity(), slots + capacity()); }
  ConstIterator begin() const { return ConstIterator(slots, slots + capacity()); }
  ConstIterator end() const { return ConstIterator(slots + capacity(), slots + capacity()); }

  // Releases the slots (destroying every value); the map stays usable (empty).
  void destroy() {
    delete[] slots;
    slots = nullptr;
    mask = 0;
    count = 0;
  }

 private:
  // name fits a key; it is copied first because growing may free the storage it points into.
  void put(const char* name, V value) {
    char key[K] = {};
    std::memcpy(key, name, std::strlen(name));
    reserve(count + 1);
    for (uint32_t i = microstl_name_hash(key) & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (!slot.key[0]) {
        std::memcpy(slot.key, key, K);
        slot.value = std::move(value);
        ++count;
        return;
      }
      if (std::strcmp(slot.key, key) == 0) {
        slot.value = std::move(value);
        return;
      }
    }
  }

  // The first free slot of key's probe sequence (the key is known to be absent).
  Slot& free_slot_for(const char* key) {
    uint32_t i = microstl_name_hash(key) & mask;
    while (slots[i].key[0]) i = (i + 1) & mask;
    return slots[i];
  }
};
