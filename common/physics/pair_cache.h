#pragma once

#include <cstdint>

#include "common/physics/aligned_array.h"

class CollisionAlgorithm;
struct BroadphaseProxy;

// A hashed set of id pairs in one array: entries are found through a table of chains over their two
// ids, new entries go to the end of the array and to the head of their chain, and a removal moves the
// last entry into the hole, so the array order is not creation order after removals. The capacity is a
// power of two and the table has one slot per entry of capacity. Entry gives first_id() and second_id().
template <typename Entry>
struct HashedPairArray {
  // The index of the entry with these ids in this order, or −1.
  int find(int id1, int id2) const;
  // Appends an entry whose ids are not present yet; a full array doubles its capacity (1 from 0) and
  // rebuilds the table.
  Entry& append(const Entry& entry);
  // Removes the entry at the index; the last entry takes its place.
  void remove_at(int index);
  // Sizes the table to the capacity and links every entry again in array order.
  void rebuild();

  AlignedArray<Entry> entries;
  AlignedArray<int> hash_table;  // one chain head per slot, −1 when empty
  AlignedArray<int> next;        // per entry, −1 ends a chain
};

// The bucket of a pair of ids.
uint32_t phys_pair_hash(int id1, int id2);

// Two proxies whose boxes overlapped when they were found, the one with the smaller unique id first.
struct OverlappingPair {
  int first_id() const;
  int second_id() const;

  BroadphaseProxy* proxy0;
  BroadphaseProxy* proxy1;
  // Made lazily by the near callback; null until then.
  CollisionAlgorithm* algorithm;
};

using PairCache = HashedPairArray<OverlappingPair>;

// An empty cache with room for 2 pairs.
void phys_pair_cache_init(PairCache* cache);
// The pair of the two proxies in either order: the one already cached, or a new one without algorithm.
OverlappingPair* phys_pair_cache_add(PairCache* cache, BroadphaseProxy* a, BroadphaseProxy* b);
// Drops the pair of the two proxies in either order, releasing its algorithm; nothing when absent.
void phys_pair_cache_remove(PairCache* cache, BroadphaseProxy* a, BroadphaseProxy* b);
// Gives the pair's algorithm back to the dispatcher and clears it.
void phys_pair_release_algorithm(OverlappingPair* pair);

// A user pointer keyed by two ints in the order the caller gives them (compound child pairs).
struct SimplePair {
  int first_id() const { return id1; }
  int second_id() const { return id2; }

  int id1;
  int id2;
  void* user_pointer;
};

using SimplePairCache = HashedPairArray<SimplePair>;

// Frees all storage and starts again empty with room for 2 entries.
void phys_simple_pair_cache_init(SimplePairCache* cache);
// Removes the entry and returns its user pointer (the caller destroys what it points to), or null when
// absent.
void* phys_simple_pair_cache_remove(SimplePairCache* cache, int id1, int id2);
