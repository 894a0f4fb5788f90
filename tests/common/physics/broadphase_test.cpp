/*
 * Drives a broadphase through its public calls and then reads its two trees, its pair cache and
 * its counters directly. The fixture gives each test a fresh broadphase with short helpers for
 * cube-shaped proxies. A seeded random run of adds, removes and moves, closed by one update per
 * round, serves two tests: one holds the pair cache against a brute-force check of all boxes, the
 * other compares text dumps of the same run from two processes. The tests between them fix single
 * rules with small scenes, where the number of updates before a move matters because it decides
 * which tree a proxy is in. The pair caches are also tested alone, without a broadphase.
 */
#include "common/physics/broadphase.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/physics/tree_checks.h"

namespace {

// Table-driven tests call TearDown and SetUp themselves before each case, in that order, since
// SetUp overwrites bp and the old broadphase could then no longer be destroyed.
class BroadphaseTest : public ::testing::Test {
 protected:
  void SetUp() override { bp = phys_broadphase_create(); }
  void TearDown() override { phys_broadphase_destroy(bp); }

  // half is half the edge length, so centre 1 and half 1 cover 0 to 2 on an axis. With the default
  // filter two proxies match both ways, as 1 & 0xFFFF is not zero.
  BroadphaseProxy* add(const Vector3& centre, float half, uint16_t group = 1, uint16_t mask = 0xFFFF) {
    Vector3 h = v3(half, half, half);
    return phys_broadphase_add_proxy(bp, centre - h, centre + h, nullptr, group, mask);
  }
  void move(BroadphaseProxy* proxy, const Vector3& centre, float half) {
    Vector3 h = v3(half, half, half);
    phys_broadphase_move_proxy(bp, proxy, centre - h, centre + h);
  }
  int pair_count() const { return bp->pair_cache.entries.size(); }
  bool paired(const BroadphaseProxy* a, const BroadphaseProxy* b) const {
    // The cache keeps the smaller id first, so the lookup has to ask in that order. Only the local
    // pointers are exchanged.
    if (a->unique_id > b->unique_id) std::swap(a, b);
    return bp->pair_cache.find(a->unique_id, b->unique_id) >= 0;
  }

  Broadphase* bp = nullptr;
};

// Works on the boxes last given to the proxies, not on the leaf boxes. The comparisons are strict,
// so boxes that merely touch count as overlapping.
bool exact_boxes_overlap(const BroadphaseProxy* a, const BroadphaseProxy* b) {
  for (int axis = 0; axis < 3; ++axis) {
    if (a->aabb_min[axis] > b->aabb_max[axis] || a->aabb_max[axis] < b->aabb_min[axis]) return false;
  }
  return true;
}

// Uses the boxes stored in the tree leaves, which may be larger than the exact ones after a move.
// Both proxies must still have a leaf.
bool fat_boxes_overlap(const BroadphaseProxy* a, const BroadphaseProxy* b) {
  for (int axis = 0; axis < 3; ++axis) {
    if (a->leaf->aabb_min[axis] > b->leaf->aabb_max[axis] ||
        a->leaf->aabb_max[axis] < b->leaf->aabb_min[axis]) {
      return false;
    }
  }
  return true;
}

// Enclosure is asked for in both directions, because one direction alone would also accept a
// smaller box lying inside a larger one.
bool same_box(const Vector3& a_min, const Vector3& a_max, const Vector3& b_min, const Vector3& b_max) {
  return box_encloses(a_min, a_max, b_min, b_max) && box_encloses(b_min, b_max, a_min, a_max);
}

// Adds, moves and removes proxies at random with one update per round, as a world's steps do.
class RandomBroadphaseRun {
 public:
  // Within one build the same seed repeats the same operations, which lets two runs be compared.
  // The broadphase is borrowed and must outlive this object.
  RandomBroadphaseRun(Broadphase* broadphase, unsigned seed) : bp_(broadphase), rng_(seed) {}

  float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(rng_); }
  Vector3 point(float extent) {
    return v3(uniform(-extent, extent), uniform(-extent, extent), uniform(-extent, extent));
  }

  void round() {
    // The cast gives 0 to 9 with equal chance: 0 to 2 add a proxy, 3 removes one and the rest go
    // straight to the moves.
    int op = static_cast<int>(uniform(0.0f, 10.0f));
    // Below 8 proxies the round adds one whatever was drawn. A removal therefore starts from at
    // least 8 and leaves at least 7, so the index draws below never meet an empty list.
    if (proxies.size() < 8 || op < 3) {
      Vector3 c = point(8.0f);
      Vector3 h = v3(uniform(0.2f, 3.0f), uniform(0.2f, 3.0f), uniform(0.2f, 3.0f));
      // Some proxies only meet the others one way round, so their filters must keep them apart.
      uint16_t group = op == 0 ? 2 : 1;
      // 0xFFFD lacks bit 2, so two proxies of group 2 give 2 & 0xFFFD = 0 and must not pair, while
      // one of group 2 and one of group 1 match both ways.
      uint16_t mask = op == 0 ? 0xFFFD : 0xFFFF;
      proxies.push_back(phys_broadphase_add_proxy(bp_, c - h, c + h, nullptr, group, mask));
    } else if (op == 3) {
      // Taking 0.01 off the upper bound keeps the truncated index in range: with 8 proxies the
      // draw ends at 7.99, which becomes 7.
      size_t i = static_cast<size_t>(uniform(0.0f, static_cast<float>(proxies.size()) - 0.01f));
      phys_broadphase_remove_proxy(bp_, proxies[i]);
      proxies.erase(proxies.begin() + static_cast<long>(i));
    }
    // A few proxies move a little each round, now and then one jumps.
    for (int k = 0; k < 4; ++k) {
      // The four draws are independent, so one proxy may be moved several times before the same
      // update.
      BroadphaseProxy* p =
          proxies[static_cast<size_t>(uniform(0.0f, static_cast<float>(proxies.size()) - 0.01f))];
      // Both corners get the same shift, so the box keeps its size. In a jump the shift is the
      // target minus the centre, which puts the centre on a random point within 8 of the origin on
      // each axis.
      Vector3 centre = (p->aabb_min + p->aabb_max) / 2.0f;
      Vector3 shift = uniform(0.0f, 1.0f) < 0.1f ? point(8.0f) - centre : point(0.3f);
      phys_broadphase_move_proxy(bp_, p, p->aabb_min + shift, p->aabb_max + shift);
    }
    // Proxies left alone for enough updates go over to the static tree, so a run exercises both
    // trees and the traffic between them.
    phys_broadphase_update(bp_);
  }

  // The live proxies, oldest first. The pointers are borrowed from the broadphase, so a removed
  // proxy has to leave this list at once.
  std::vector<BroadphaseProxy*> proxies;

 private:
  Broadphase* bp_;
  std::mt19937 rng_;
};

// After every round each filtered exact overlap must be in the cache. The reverse is not demanded:
// a pair may outlive its overlap for a while, and the test measures for how many rounds.
TEST_F(BroadphaseTest, RandomRunFindsEveryOverlapKeepsTreesWholeAndDropsStalePairs) {
  RandomBroadphaseRun run(bp, 1234);
  // For each pair of ids, the number of rounds in a row in which the pair was cached although its
  // leaf boxes were apart.
  std::map<std::pair<int, int>, int> stale_age;
  int oldest_stale = 0;
  int most_pairs = 0;
  for (int step = 0; step < 400; ++step) {
    run.round();
    checked_leaves(bp->dynamic_tree);
    checked_leaves(bp->static_tree);
    for (size_t i = 0; i < run.proxies.size(); ++i) {
      for (size_t j = i + 1; j < run.proxies.size(); ++j) {
        const BroadphaseProxy* a = run.proxies[i];
        const BroadphaseProxy* b = run.proxies[j];
        bool wanted = exact_boxes_overlap(a, b) && (a->collision_filter_group & b->collision_filter_mask) &&
                      (b->collision_filter_group & a->collision_filter_mask);
        if (wanted) {
          ASSERT_TRUE(paired(a, b)) << "step " << step << ": " << a->unique_id << "-" << b->unique_id;
        }
      }
    }
    most_pairs = std::max(most_pairs, pair_count());
    std::map<std::pair<int, int>, int> ages;
    for (const OverlappingPair& pair : bp->pair_cache.entries) {
      ASSERT_LT(pair.proxy0->unique_id, pair.proxy1->unique_id);
      if (fat_boxes_overlap(pair.proxy0, pair.proxy1)) continue;
      std::pair<int, int> key = {pair.proxy0->unique_id, pair.proxy1->unique_id};
      // A pair seen stale in the two rounds before gets 2 + 1 = 3. One that overlapped again in
      // between is missing from the old map and restarts at 1.
      int age = stale_age.count(key) ? stale_age[key] + 1 : 1;
      ages[key] = age;
      oldest_stale = std::max(oldest_stale, age);
    }
    // Replacing the whole map forgets pairs that were dropped or overlap again; merging would add
    // up separate stale spells.
    stale_age = ages;
  }
  EXPECT_LE(oldest_stale, 10);
  // This and the next check keep the test from passing on an empty run: stale pairs must have
  // occurred, and more than 50 pairs must have existed at once.
  EXPECT_GT(oldest_stale, 0);
  EXPECT_GT(most_pairs, 50);
}

TEST_F(BroadphaseTest, MoveChangesTheTreeOnlyWhenTheBoxLeavesTheFatBox) {
  // The neighbour overlaps every position, so each pair search reports one leaf pair.
  struct Case {
    const char* name;
    Vector3 centre;
    float half;
    bool searched;
    float leaf_growth;  // how far the leaf box reaches beyond the new box; −1: unchanged
  };
  // Starting from −1 to 1 on x, the second case covers −0.3 to 0.7 and stays inside. The third
  // covers −0.7 to 1.3, so its leaf grows to −0.75 to 1.35. The last covers 5 to 7, has no overlap
  // with the old box and gets a leaf without growth.
  const Case cases[] = {
      {"same box", v3(0, 0, 0), 1.0f, false, -1.0f},
      {"smaller box inside", v3(0.2f, 0, 0), 0.5f, false, -1.0f},
      {"leaves the box but overlaps it", v3(0.3f, 0, 0), 1.0f, true, 0.05f},
      {"jump clear of the box", v3(6.0f, 0, 0), 1.0f, true, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Covers −7 to 13 on x, which includes the farthest position, 5 to 7.
    add(v3(3, 0, 0), 10.0f);
    BroadphaseProxy* p = add(v3(0, 0, 0), 1.0f);
    // One update leaves the proxy in the dynamic tree. After a second it would be static, and then
    // even a move inside the old box would replace the leaf box.
    phys_broadphase_update(bp);
    AabbTreeNode* leaf = p->leaf;
    Vector3 old_min = leaf->aabb_min;
    Vector3 old_max = leaf->aabb_max;
    // Read after both adds and the update, so the difference below comes from the move alone.
    int count_before = bp->new_pair_count;
    move(p, c.centre, c.half);
    EXPECT_EQ(bp->new_pair_count - count_before, c.searched ? 1 : 0);
    // The leaf node is kept and only its box changes, so a pointer to it survives the move.
    EXPECT_EQ(p->leaf, leaf);
    Vector3 h = v3(c.half, c.half, c.half);
    if (c.leaf_growth < 0.0f) {
      EXPECT_TRUE(same_box(leaf->aabb_min, leaf->aabb_max, old_min, old_max));
    } else {
      Vector3 g = v3(c.leaf_growth, c.leaf_growth, c.leaf_growth);
      EXPECT_TRUE(same_box(leaf->aabb_min, leaf->aabb_max, c.centre - h - g, c.centre + h + g));
    }
    // The proxy always keeps the exact box.
    EXPECT_TRUE(same_box(p->aabb_min, p->aabb_max, c.centre - h, c.centre + h));
  }
}

TEST_F(BroadphaseTest, ProxyReachesTheStaticTreeAtTheSecondUpdateAfterItsLastMove) {
  BroadphaseProxy* p = add(v3(0, 0, 0), 1.0f);
  // Stage after each update while it rests: it counts the update of its own step as the first.
  const int stages[] = {0, 1, kStaticStage, kStaticStage};
  EXPECT_EQ(p->stage, stages[0]);
  for (int update = 1; update < 4; ++update) {
    phys_broadphase_update(bp);
    // Only reaching the static stage is compared; the intermediate value 1 in the table is not
    // checked as a number.
    EXPECT_EQ(p->stage == kStaticStage, stages[update] == kStaticStage) << "update " << update;
  }
  EXPECT_EQ(bp->static_tree.leaf_count, 1);
  EXPECT_EQ(bp->dynamic_tree.leaf_count, 0);

  // A move inside its old box still brings it back, with the exact box.
  move(p, v3(0, 0, 0), 0.5f);
  EXPECT_NE(p->stage, kStaticStage);
  EXPECT_EQ(bp->static_tree.leaf_count, 0);
  // As the only leaf of the dynamic tree, it must also be its root.
  EXPECT_EQ(bp->dynamic_tree.root, p->leaf);
  EXPECT_TRUE(same_box(p->leaf->aabb_min, p->leaf->aabb_max, v3(-0.5f, -0.5f, -0.5f), v3(0.5f, 0.5f, 0.5f)));

  // Moved in every step, it never gets there.
  for (int step = 0; step < 6; ++step) {
    // The first shift leaves the exact leaf box and enlarges it; the following ones, up to 0.005,
    // stay within that growth. Moves that leave the leaf box alone must therefore restart the
    // stage too.
    move(p, v3(0.001f * static_cast<float>(step), 0, 0), 0.5f);
    phys_broadphase_update(bp);
    EXPECT_NE(p->stage, kStaticStage);
  }
}

TEST_F(BroadphaseTest, FiltersMustMatchBothWaysWhileTheNewPairCountStillGrows) {
  struct Case {
    const char* name;
    uint16_t group_a, mask_a, group_b, mask_b;
    bool paired;
  };
  // A pair needs both ANDs to be nonzero. Car and static object give 4 & 0xFFFD = 4 and 2 & 0xFFFB
  // = 2. In the fifth case 2 & 0x0002 = 2 but 1 & 0x0002 = 0, so one side refuses.
  const Case cases[] = {
      {"everything meets everything", 1, 0xFFFF, 1, 0xFFFF, true},
      {"two static objects", 2, 0xFFFD, 2, 0xFFFD, false},
      {"car and static object", 4, 0xFFFB, 2, 0xFFFD, true},
      {"two cars", 4, 0xFFFB, 4, 0xFFFB, false},
      {"a takes b, b refuses a", 1, 0x0002, 2, 0x0002, false},
      {"b takes a, a refuses b", 2, 0x0002, 1, 0x0002, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    BroadphaseProxy* a = add(v3(0, 0, 0), 1.0f, c.group_a, c.mask_a);
    int before = bp->new_pair_count;
    BroadphaseProxy* b = add(v3(1, 0, 0), 1.0f, c.group_b, c.mask_b);
    // The count rises for each overlap the search reports, before the filter decides, so it also
    // grows in the cases that give no pair.
    EXPECT_EQ(bp->new_pair_count, before + 1);
    EXPECT_EQ(paired(a, b), c.paired);
    // The same holds when b moves onto a after both went static.
    phys_broadphase_update(bp);
    phys_broadphase_update(bp);
    // The move takes b out of the static tree while a stays there, so its search has to reach
    // across to the other tree.
    move(b, v3(0.5f, 0, 0), 1.0f);
    EXPECT_EQ(paired(a, b), c.paired);
  }
}

TEST_F(BroadphaseTest, CleanUpChecksTheNewPairCountOrATenthOfThePairs) {
  // A hub overlapping `stale` small proxies jumps away onto `filtered` proxies it never pairs with;
  // the first update after the jump checks (and here drops) that many of the now stale pairs.
  struct Case {
    int stale;
    int filtered;
    int dropped;
  };
  const Case cases[] = {
      {25, 0, 2},  // max(1, 25 × 10 / 100)
      {25, 6, 7},  // the new-pair count 1 + 6
      {5, 0, 1},   // a tenth rounds to 0
      {3, 9, 3},   // never more than there are pairs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stale << " stale, " << c.filtered << " filtered");
    TearDown();
    SetUp();
    BroadphaseProxy* hub = add(v3(0, 0, 0), 5.0f, 1, 0xFFFF);
    // With a spacing of 0.3 and a width of 0.2 the small proxies do not touch one another, so each
    // contributes exactly one pair, the one with the hub.
    for (int i = 0; i < c.stale; ++i) add(v3(-4.0f + 0.3f * static_cast<float>(i), 0, 0), 0.1f, 1, 0xFFFF);
    // These overlap one another, but 2 & 0x0004 = 0 keeps them apart, and the hub's group 1 fails
    // the same mask.
    for (int i = 0; i < c.filtered; ++i)
      add(v3(100.0f + 0.1f * static_cast<float>(i), 0, 0), 0.1f, 2, 0x0004);
    ASSERT_EQ(pair_count(), c.stale);
    // Brings the new-pair count back to 1, so that the jump's own reports can be read from it:
    // with 6 filtered proxies it becomes 7.
    phys_broadphase_update(bp);
    move(hub, v3(100, 0, 0), 5.0f);
    EXPECT_EQ(bp->new_pair_count, 1 + c.filtered);
    phys_broadphase_update(bp);
    EXPECT_EQ(pair_count(), c.stale - c.dropped);
  }
}

TEST_F(BroadphaseTest, RemovingAProxyDropsItsPairsAndLeaf) {
  BroadphaseProxy* a = add(v3(0, 0, 0), 1.0f);
  BroadphaseProxy* b = add(v3(1, 0, 0), 1.0f);
  BroadphaseProxy* c = add(v3(-1, 0, 0), 1.0f);
  BroadphaseProxy* d = add(v3(0, 1, 0), 1.0f);
  // Four proxies give 4 × 3 / 2 = 6 pairs. b and c share only the plane x = 0, so this total also
  // relies on touching boxes counting as overlap.
  ASSERT_EQ(pair_count(), 6);
  phys_broadphase_update(bp);
  // The second update puts all four into the static tree, so the removal is tested there.
  phys_broadphase_update(bp);
  phys_broadphase_remove_proxy(bp, a);
  EXPECT_EQ(pair_count(), 3);
  EXPECT_TRUE(paired(b, c) && paired(b, d) && paired(c, d));
  EXPECT_EQ(checked_leaves(bp->static_tree).size(), 3u);
}

TEST(PairCacheTest, AddFindsTheExistingPairAndGrowsByDoubling) {
  PairCache cache;
  phys_pair_cache_init(&cache);
  // The cache reads ids and stores pointers, so bare proxies without leaves are enough.
  BroadphaseProxy proxies[6];
  for (int i = 0; i < 6; ++i) proxies[i].unique_id = i + 1;
  EXPECT_EQ(cache.entries.capacity(), 2);

  OverlappingPair* first = phys_pair_cache_add(&cache, &proxies[1], &proxies[0]);
  EXPECT_EQ(first->proxy0, &proxies[0]);  // smaller id first whatever the order given
  // Adding an existing pair hands back its entry. The pointers can be compared because the array
  // has not grown in between.
  EXPECT_EQ(phys_pair_cache_add(&cache, &proxies[0], &proxies[1]), first);
  EXPECT_EQ(cache.entries.size(), 1);

  // Capacity after each further pair; the table always has one slot per capacity entry.
  const int capacities[] = {2, 4, 4, 8};
  for (int i = 0; i < 4; ++i) {
    phys_pair_cache_add(&cache, &proxies[2 + i], &proxies[0]);
    EXPECT_EQ(cache.entries.capacity(), capacities[i]);
    EXPECT_EQ(cache.hash_table.size(), capacities[i]);
  }
  // Every pair is still found after the tables were rebuilt.
  for (int i = 1; i < 6; ++i) EXPECT_GE(cache.find(1, i + 1), 0) << i;

  // Removing a pair that is not there changes nothing; removing one moves the last into its slot.
  phys_pair_cache_remove(&cache, &proxies[3], &proxies[4]);
  EXPECT_EQ(cache.entries.size(), 5);
  // The entries hold second ids 2 to 6 in slots 0 to 4. Removing id 3 empties slot 1, and the last
  // entry, id 6, moves there. Its hash link has to follow, which the finds below confirm.
  phys_pair_cache_remove(&cache, &proxies[2], &proxies[0]);
  ASSERT_EQ(cache.entries.size(), 4);
  EXPECT_EQ(cache.entries[1].proxy1, &proxies[5]);
  for (int i : {1, 3, 4, 5}) EXPECT_GE(cache.find(1, i + 1), 0) << i;
  EXPECT_LT(cache.find(1, 3), 0);
}

TEST(SimplePairCacheTest, KeysKeepTheCallersOrder) {
  SimplePairCache cache;
  phys_simple_pair_cache_init(&cache);
  int a = 0, b = 0;
  // Here (3, 7) and (7, 3) are two separate keys, unlike in the cache above that sorts its ids.
  cache.append({3, 7, &a});
  cache.append({7, 3, &b});
  cache.append({1, 2, nullptr});
  EXPECT_EQ(cache.entries.capacity(), 4);
  EXPECT_EQ(phys_simple_pair_cache_remove(&cache, 7, 3), &b);
  EXPECT_EQ(phys_simple_pair_cache_remove(&cache, 7, 3), nullptr);
  EXPECT_EQ(phys_simple_pair_cache_remove(&cache, 3, 7), &a);
  // One entry is still stored at this point; initialising again discards it and returns to the
  // starting capacity.
  phys_simple_pair_cache_init(&cache);
  EXPECT_EQ(cache.entries.size(), 0);
  EXPECT_EQ(cache.entries.capacity(), 2);
}

void dump_tree(const AabbTreeNode* node, std::string& out) {
  if (!node) return;
  char text[200];
  int id = node->is_leaf() ? static_cast<const BroadphaseProxy*>(node->data)->unique_id : 0;
  // %a writes the floats in exact hexadecimal form, so a difference in the last bit shows up.
  // Nodes are named by serial and proxy id, never by address, since addresses differ between runs.
  std::snprintf(text, sizeof text, "(%u:%d %a %a %a %a %a %a", node->serial, id, node->aabb_min.x,
                node->aabb_min.y, node->aabb_min.z, node->aabb_max.x, node->aabb_max.y, node->aabb_max.z);
  out += text;
  if (!node->is_leaf()) {
    dump_tree(node->children[0], out);
    dump_tree(node->children[1], out);
  }
  out += ")";
}

// Runs the random sequence in a fresh broadphase after `clutter` heap blocks of odd sizes, so that the
// nodes land at other addresses, and returns both trees and the pair order as text.
std::string run_and_dump(int clutter) {
  std::vector<void*> blocks;
  // The sizes run from 16 up to at most 515 bytes; i = 14, for instance, gives 16 + 518 % 500 =
  // 34. The blocks stay allocated until the run is over.
  for (int i = 0; i < clutter; ++i) blocks.push_back(std::malloc(static_cast<size_t>(16 + (i * 37) % 500)));
  Broadphase* bp = phys_broadphase_create();
  RandomBroadphaseRun run(bp, 99);
  for (int step = 0; step < 300; ++step) run.round();
  std::string out;
  dump_tree(bp->dynamic_tree.root, out);
  out += "|";
  dump_tree(bp->static_tree.root, out);
  out += "|";
  for (const OverlappingPair& pair : bp->pair_cache.entries) {
    out += std::to_string(pair.proxy0->unique_id) + "-" + std::to_string(pair.proxy1->unique_id) + " ";
  }
  phys_broadphase_destroy(bp);
  for (void* block : blocks) std::free(block);
  return out;
}

// The child builds its trees amid heap clutter, the parent without any, so an order that depended
// on node addresses could make the dumps differ.
TEST(BroadphaseDeterminismTest, TwoProcessesBuildTheSameTreesAndPairOrder) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    std::string dump = run_and_dump(3000);
    size_t written = 0;
    while (written < dump.size()) {
      // write may accept only part of the data, so the loop goes on from where it stopped.
      ssize_t n = write(fds[1], dump.data() + written, dump.size() - written);
      if (n <= 0) _exit(1);
      written += static_cast<size_t>(n);
    }
    // _exit leaves without running the exit handlers or flushing the stdio buffers the child
    // inherited from the test program.
    _exit(0);
  }
  // While the parent held its own write end open, the read loop would never see the end of the
  // data.
  close(fds[1]);
  std::string from_child;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) from_child.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading: a child blocked on a full pipe would not exit until someone had
  // emptied it.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string here = run_and_dump(0);
  // Guards against two dumps that agree because both are nearly empty.
  EXPECT_GT(here.size(), 1000u);
  EXPECT_EQ(here, from_child);
}

}  // namespace
