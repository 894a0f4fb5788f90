/*
 * Keeps proxies in two box trees, a dynamic one for those added or moved lately and a static one
 * for those at rest, and caches pairs whose boxes overlap. Adding a proxy or changing its leaf
 * walks both trees through a callback that fills the pair cache. Each update switches between two
 * stages, sends proxies left over in the stage it enters to the static tree, then drops some pairs
 * whose leaf boxes have parted. A proxy's stage selects both its list and its tree, so these must
 * change together.
 */
#include "common/physics/broadphase.h"

#include <algorithm>

Broadphase* phys_broadphase = nullptr;
PairCache* phys_pair_cache = nullptr;

namespace {

constexpr float kFatMargin = 0.05f;

BroadphaseProxy* proxy_of(const AabbTreeNode* leaf) { return static_cast<BroadphaseProxy*>(leaf->data); }

// Both directions must agree: group 1 with mask 2 matches group 2 with mask 1, but not group 2
// with mask 4, since 1 & 4 is 0.
bool filters_match(const BroadphaseProxy* a, const BroadphaseProxy* b) {
  return (a->collision_filter_group & b->collision_filter_mask) != 0 &&
         (b->collision_filter_group & a->collision_filter_mask) != 0;
}

// Counts every leaf pair a walk reports and caches those whose filters match.
class PairCallback : public TreeCallback {
 public:
  PairCallback(Broadphase* broadphase, AabbTreeNode* own_leaf)
      : broadphase_(broadphase), own_leaf_(own_leaf) {}

  void process_node_pair(AabbTreeNode* a, AabbTreeNode* b) override {
    // After an insertion the walk also meets the new leaf itself.
    if (a == b) return;
    ++broadphase_->new_pair_count;
    BroadphaseProxy* pa = proxy_of(a);
    BroadphaseProxy* pb = proxy_of(b);
    if (filters_match(pa, pb)) phys_pair_cache_add(&broadphase_->pair_cache, pa, pb);
  }

  void process_leaf(AabbTreeNode* leaf) override { process_node_pair(leaf, own_leaf_); }

 private:
  Broadphase* broadphase_;
  AabbTreeNode* own_leaf_;
};

void push_to_stage(Broadphase* broadphase, BroadphaseProxy* proxy, int stage) {
  proxy->stage = stage;
  proxy->previous = nullptr;
  proxy->next = broadphase->stage_heads[stage];
  if (proxy->next) proxy->next->previous = proxy;
  broadphase->stage_heads[stage] = proxy;
}

// Finds the list head through the proxy's stage, so it must run before push_to_stage overwrites
// the stage and links.
void unlink_from_stage(Broadphase* broadphase, BroadphaseProxy* proxy) {
  if (proxy->previous) {
    proxy->previous->next = proxy->next;
  } else {
    broadphase->stage_heads[proxy->stage] = proxy->next;
  }
  if (proxy->next) proxy->next->previous = proxy->previous;
  proxy->previous = nullptr;
  proxy->next = nullptr;
}

AabbTree* tree_of(Broadphase* broadphase, const BroadphaseProxy* proxy) {
  return proxy->stage == kStaticStage ? &broadphase->static_tree : &broadphase->dynamic_tree;
}

void move_resting_proxies_to_static_tree(Broadphase* broadphase) {
  BroadphaseProxy* proxy = broadphase->stage_heads[broadphase->current_stage];
  if (!proxy) return;
  while (proxy) {
    BroadphaseProxy* next = proxy->next;
    unlink_from_stage(broadphase, proxy);
    // The old node becomes the dynamic tree's spare, so the proxy must take the leaf the static
    // tree returns. That leaf has the exact box without the margin, so cached pairs may stop
    // overlapping and a clean-up is requested below.
    phys_tree_remove(&broadphase->dynamic_tree, proxy->leaf);
    proxy->leaf = phys_tree_insert(&broadphase->static_tree, proxy->aabb_min, proxy->aabb_max, proxy);
    push_to_stage(broadphase, proxy, kStaticStage);
    proxy = next;
  }
  broadphase->static_passes_left = broadphase->static_tree.leaf_count;
  broadphase->cleanup_needed = true;
}

void clean_up_pairs(Broadphase* broadphase) {
  PairCache& cache = broadphase->pair_cache;
  int n = cache.entries.size();
  if (n == 0) return;
  int checks = std::min(n, std::max(broadphase->new_pair_count, n * broadphase->cleanup_percentage / 100));
  for (int i = 0; i < checks; ++i) {
    OverlappingPair& pair = cache.entries[(broadphase->cleanup_cursor + i) % cache.entries.size()];
    if (!phys_aabb_overlap(pair.proxy0->leaf->aabb_min, pair.proxy0->leaf->aabb_max,
                           pair.proxy1->leaf->aabb_min, pair.proxy1->leaf->aabb_max)) {
      phys_pair_cache_remove(&cache, pair.proxy0, pair.proxy1);
      // A removal may put another entry at this index, so the index is tried again; lowering
      // checks too keeps the total number of tests unchanged.
      --checks;
      --i;
    }
  }
  int left = cache.entries.size();
  // checks now counts only the tested pairs that stayed. With 10 entries, cursor 8 and 4 checks
  // removing nothing, entries 8, 9, 0 and 1 are tested and the cursor becomes 2.
  broadphase->cleanup_cursor = left > 0 ? (broadphase->cleanup_cursor + checks) % left : 0;
}

}  // namespace

Broadphase* phys_broadphase_create() {
  Broadphase* broadphase = new Broadphase();
  phys_pair_cache_init(&broadphase->pair_cache);
  phys_broadphase = broadphase;
  phys_pair_cache = &broadphase->pair_cache;
  return broadphase;
}

void phys_broadphase_destroy(Broadphase* broadphase) {
  if (phys_pair_cache == &broadphase->pair_cache) phys_pair_cache = nullptr;
  if (phys_broadphase == broadphase) phys_broadphase = nullptr;
  for (BroadphaseProxy* head : broadphase->stage_heads) {
    while (head) {
      BroadphaseProxy* next = head->next;
      delete head;
      head = next;
    }
  }
  delete broadphase;
}

BroadphaseProxy* phys_broadphase_add_proxy(Broadphase* broadphase, const Vector3& aabb_min,
                                           const Vector3& aabb_max, CollisionObject* object, uint16_t group,
                                           uint16_t mask) {
  BroadphaseProxy* proxy = new BroadphaseProxy();
  proxy->client_object = object;
  proxy->collision_filter_group = group;
  proxy->collision_filter_mask = mask;
  proxy->unique_id = ++broadphase->proxy_counter;
  proxy->aabb_min = aabb_min;
  proxy->aabb_max = aabb_max;
  proxy->leaf = phys_tree_insert(&broadphase->dynamic_tree, aabb_min, aabb_max, proxy);
  push_to_stage(broadphase, proxy, broadphase->current_stage);
  PairCallback pairs(broadphase, proxy->leaf);
  phys_tree_collide_volume(&broadphase->dynamic_tree, broadphase->dynamic_tree.root, aabb_min, aabb_max,
                           &pairs);
  phys_tree_collide_volume(&broadphase->static_tree, broadphase->static_tree.root, aabb_min, aabb_max,
                           &pairs);
  return proxy;
}

void phys_broadphase_move_proxy(Broadphase* broadphase, BroadphaseProxy* proxy, const Vector3& aabb_min,
                                const Vector3& aabb_max) {
  AabbTree* dynamic = &broadphase->dynamic_tree;
  bool changed = true;
  if (proxy->stage == kStaticStage) {
    phys_tree_remove(&broadphase->static_tree, proxy->leaf);
    proxy->leaf = phys_tree_insert(dynamic, aabb_min, aabb_max, proxy);
  } else if (phys_aabb_overlap(proxy->leaf->aabb_min, proxy->leaf->aabb_max, aabb_min, aabb_max)) {
    // On one axis, a leaf of 0 to 1 asked to hold 0.02 to 1.02 grows to -0.03 to 1.07. A later
    // move to 0.05 to 1.05 still fits, so it returns false and no walk is needed.
    changed = phys_tree_update_leaf(dynamic, proxy->leaf, aabb_min, aabb_max, kFatMargin);
  } else {
    // A jump: the exact box, since the old fat box says nothing about where it goes next.
    phys_tree_remove_leaf(dynamic, proxy->leaf);
    // The box is changed only while the leaf is detached, because insertion is what fits the
    // ancestors' boxes around it.
    proxy->leaf->aabb_min = aabb_min;
    proxy->leaf->aabb_max = aabb_max;
    phys_tree_insert_leaf(dynamic, dynamic->root, proxy->leaf);
  }
  // Done even when the leaf is unchanged, so that a proxy moving within its fat box does not count
  // as resting.
  unlink_from_stage(broadphase, proxy);
  proxy->aabb_min = aabb_min;
  proxy->aabb_max = aabb_max;
  push_to_stage(broadphase, proxy, broadphase->current_stage);
  if (!changed) return;
  broadphase->cleanup_needed = true;
  PairCallback pairs(broadphase, proxy->leaf);
  phys_tree_collide_leaf(&broadphase->static_tree, broadphase->static_tree.root, proxy->leaf, &pairs);
  phys_tree_collide_leaf(dynamic, dynamic->root, proxy->leaf, &pairs);
}

void phys_broadphase_remove_proxy(Broadphase* broadphase, BroadphaseProxy* proxy) {
  phys_tree_remove(tree_of(broadphase, proxy), proxy->leaf);
  unlink_from_stage(broadphase, proxy);
  PairCache& cache = broadphase->pair_cache;
  // Cached pairs point at the proxy, so they must go before it is deleted.
  for (int i = 0; i < cache.entries.size();) {
    OverlappingPair& pair = cache.entries[i];
    if (pair.proxy0 == proxy || pair.proxy1 == proxy) {
      phys_pair_cache_remove(&cache, pair.proxy0, pair.proxy1);
    } else {
      ++i;
    }
  }
  delete proxy;
  broadphase->cleanup_needed = true;
}

void phys_broadphase_update(Broadphase* broadphase) {
  phys_tree_optimize_incremental(&broadphase->dynamic_tree, 1);
  if (broadphase->static_passes_left > 0) {
    // The extra pass guarantees progress when the percentage rounds down to 0.
    int passes = broadphase->static_tree.leaf_count * broadphase->static_optimization_percentage / 100 + 1;
    phys_tree_optimize_incremental(&broadphase->static_tree, passes);
    broadphase->static_passes_left = std::max(0, broadphase->static_passes_left - passes);
  }
  // A proxy last moved in stage 0 survives the switch to 1 and goes static at the switch back to
  // 0, unless a move in between relinked it to stage 1.
  broadphase->current_stage = (broadphase->current_stage + 1) % 2;
  move_resting_proxies_to_static_tree(broadphase);
  if (broadphase->cleanup_needed) clean_up_pairs(broadphase);
  // Starting at 1 makes the next clean-up test at least one pair, even if the percentage of a
  // short list rounds to 0.
  broadphase->new_pair_count = 1;
  broadphase->cleanup_needed = false;
}
