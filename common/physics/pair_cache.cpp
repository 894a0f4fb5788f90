/*
 * Keeps pairs of ids in a dense array with a chained hash index over it. Each bucket holds the
 * index of its first entry, and a parallel array holds the next index in the chain, with -1 as the
 * end. Removal fills the hole with the last entry, so indices and pointers to entries hold only
 * until the next change. The broadphase pairs and the simple pairs share this table and differ in
 * how they treat id order and what a removal releases.
 */
#include "common/physics/pair_cache.h"

#include <utility>

#include "common/physics/broadphase.h"
#include "common/physics/collision_dispatcher.h"

uint32_t phys_pair_hash(int id1, int id2) {
  // Ids 3 and 5 give the key 3 + 5 · 65536 = 327683. Wider ids overlap in the key, which costs
  // only collisions because lookups compare the full ids.
  uint32_t key = static_cast<uint32_t>(id1) | (static_cast<uint32_t>(id2) << 16);
  key += ~(key << 15);
  key ^= key >> 10;
  key += key << 3;
  key ^= key >> 6;
  key += ~(key << 11);
  key ^= key >> 16;
  return key;
}

namespace {

template <typename Entry>
uint32_t bucket_of(const HashedPairArray<Entry>& table, const Entry& entry) {
  // Masking with capacity - 1 reaches every bucket only while the capacity is a power of two.
  return phys_pair_hash(entry.first_id(), entry.second_id()) &
         static_cast<uint32_t>(table.entries.capacity() - 1);
}

template <typename Entry>
void link(HashedPairArray<Entry>& table, int index) {
  uint32_t bucket = bucket_of(table, table.entries[index]);
  table.next[index] = table.hash_table[static_cast<int>(bucket)];
  table.hash_table[static_cast<int>(bucket)] = index;
}

template <typename Entry>
void unlink(HashedPairArray<Entry>& table, int index) {
  // The bucket is recomputed from the entry's ids, so they must not have changed since it was
  // linked. Walking by slot address treats the chain head and later links alike; the loop has no
  // end test, so the entry must be in the chain.
  int* slot = &table.hash_table[static_cast<int>(bucket_of(table, table.entries[index]))];
  while (*slot != index) slot = &table.next[*slot];
  *slot = table.next[index];
}

template <typename Entry>
void start_empty(HashedPairArray<Entry>& table) {
  table.entries.clear();
  table.hash_table.clear();
  table.next.clear();
  table.entries.reserve(2);
  table.rebuild();
}

}  // namespace

template <typename Entry>
int HashedPairArray<Entry>::find(int id1, int id2) const {
  if (entries.capacity() == 0) return -1;
  uint32_t bucket = phys_pair_hash(id1, id2) & static_cast<uint32_t>(entries.capacity() - 1);
  for (int i = hash_table[static_cast<int>(bucket)]; i >= 0; i = next[i]) {
    if (entries[i].first_id() == id1 && entries[i].second_id() == id2) return i;
  }
  return -1;
}

// Does not look for duplicates, so callers search first. Growth rebuilds the index before the
// push; otherwise the new entry would be linked twice.
template <typename Entry>
Entry& HashedPairArray<Entry>::append(const Entry& entry) {
  if (entries.size() == entries.capacity()) {
    entries.reserve(entries.capacity() == 0 ? 1 : 2 * entries.capacity());
    rebuild();
  }
  entries.push(entry);
  int index = entries.size() - 1;
  link(*this, index);
  return entries[index];
}

template <typename Entry>
void HashedPairArray<Entry>::remove_at(int index) {
  unlink(*this, index);
  int last = entries.size() - 1;
  if (index != last) {
    // The last entry leaves its chain while its index is still valid, then is linked again under
    // the new one. With five entries, removing index 1 moves entry 4 there.
    unlink(*this, last);
    entries[index] = entries[last];
    link(*this, index);
  }
  entries.resize(last);
}

template <typename Entry>
void HashedPairArray<Entry>::rebuild() {
  int capacity = entries.capacity();
  // Bucket numbers depend on the capacity, so all chains are made anew; shrinking to zero first
  // makes the refill overwrite old links with -1.
  hash_table.resize(0);
  hash_table.resize(capacity, -1);
  next.resize(0);
  next.resize(capacity, -1);
  for (int i = 0; i < entries.size(); ++i) link(*this, i);
}

template struct HashedPairArray<OverlappingPair>;
template struct HashedPairArray<SimplePair>;

int OverlappingPair::first_id() const { return proxy0->unique_id; }
int OverlappingPair::second_id() const { return proxy1->unique_id; }

void phys_pair_cache_init(PairCache* cache) { start_empty(*cache); }

OverlappingPair* phys_pair_cache_add(PairCache* cache, BroadphaseProxy* a, BroadphaseProxy* b) {
  // Ordering by id makes (a, b) and (b, a) the same pair; removal must order the same way to find
  // it.
  if (a->unique_id > b->unique_id) std::swap(a, b);
  int index = cache->find(a->unique_id, b->unique_id);
  if (index >= 0) return &cache->entries[index];
  return &cache->append(OverlappingPair{a, b, nullptr});
}

void phys_pair_cache_remove(PairCache* cache, BroadphaseProxy* a, BroadphaseProxy* b) {
  if (a->unique_id > b->unique_id) std::swap(a, b);
  int index = cache->find(a->unique_id, b->unique_id);
  if (index < 0) return;
  // Must precede the removal, which may overwrite this slot with the last entry and lose the
  // algorithm pointer.
  phys_pair_release_algorithm(&cache->entries[index]);
  cache->remove_at(index);
}

void phys_pair_release_algorithm(OverlappingPair* pair) {
  if (!pair->algorithm) return;
  phys_free_algorithm(phys_current_dispatcher(), pair->algorithm);
  pair->algorithm = nullptr;
}

void phys_simple_pair_cache_init(SimplePairCache* cache) { start_empty(*cache); }

// The id order matters here, as nothing swaps the ids. The stored pointer is handed back to the
// caller, and null can also mean that no such pair existed.
void* phys_simple_pair_cache_remove(SimplePairCache* cache, int id1, int id2) {
  int index = cache->find(id1, id2);
  if (index < 0) return nullptr;
  void* user_pointer = cache->entries[index].user_pointer;
  cache->remove_at(index);
  return user_pointer;
}
