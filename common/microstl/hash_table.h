#pragma once

#include <cstdint>

// Shared parts of the engine's open-addressing tables (MicroHashSet, MicroPtrSet, StringHashMap).

// The sizing rule, which keeps the load below one half: returns `capacity` itself when n keys fit
// (n below half of it), else the smallest power of two that is at least 8, at least `capacity` and
// above 2n.
uint32_t microstl_hash_capacity(uint32_t capacity, uint32_t n);

// Walks the occupied slots of a table in index order. View::occupied(slot) tells a used slot from a
// free one; View::view(slot) is what the iteration yields for it.
template <typename Slot, typename View>
class MicroSlotIterator {
 public:
  MicroSlotIterator(Slot* slot, Slot* end) : slot_(slot), end_(end) { skip_free(); }
  decltype(auto) operator*() const { return View::view(*slot_); }
  MicroSlotIterator& operator++() {
    ++slot_;
    skip_free();
    return *this;
  }
  bool operator==(const MicroSlotIterator& other) const { return slot_ == other.slot_; }

 private:
  void skip_free() {
    while (slot_ != end_ && !View::occupied(*slot_)) ++slot_;
  }
  Slot* slot_;
  Slot* end_;
};
