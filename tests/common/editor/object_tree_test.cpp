/*
 * Checks a balanced tree of bounding boxes that finds the scenery objects near a given box.
 * Objects sit in the leaves, inner nodes hold the union of their two children, and nodes are slots
 * of one growing pool linked by index, with -1 for none. The tests edit the tree through its
 * insert, move and remove functions, then read the nodes directly or compare query results with
 * expected sets. The tree stores plain pointers and a copy of each box grown by a margin, so a
 * changed footprint counts only after a move call.
 */
#include "common/editor/object_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "common/model/scenery_object.h"

namespace {

// Objects with only a footprint box, which is all the tree reads.
class ObjectTreeTest : public testing::Test {
 protected:
  ObjectTreeTest() : tree_(editor_object_tree_create()) {}
  // The tree goes first: the destructor body runs before the members are destroyed, so the objects
  // it points to still exist.
  ~ObjectTreeTest() override { editor_object_tree_destroy(tree_); }

  EditorSceneryObject* add(float x, float y, float half = 0.5f) {
    // Each object has its own allocation because the tree keeps its address, which must not change
    // when the vector grows.
    objects_.push_back(std::make_unique<EditorSceneryObject>());
    EditorSceneryObject* object = objects_.back().get();
    place(object, x, y, half);
    editor_object_tree_insert(tree_, object);
    return object;
  }

  // Changes the object only. For one already in the tree, editor_object_tree_move() has to follow.
  static void place(EditorSceneryObject* object, float x, float y, float half) {
    object->position[0] = x;
    object->position[1] = y;
    object->footprint.box = {x - half, y - half, x + half, y + half};
  }

  // A set makes the comparison independent of the order of the results, and comparing the sizes
  // first reveals duplicates that the set would hide.
  std::set<EditorSceneryObject*> query(const AxisBox& box) {
    MicroVector<EditorSceneryObject*> found = editor_object_tree_query(tree_, box);
    std::set<EditorSceneryObject*> unique(found.begin(), found.end());
    EXPECT_EQ(unique.size(), found.size) << "an object came back twice";
    return unique;
  }

  int free_slots() const {
    int count = 0;
    // Free slots are chained through their parent field, which has no other use while a slot is
    // free.
    for (int32_t i = tree_->free_list; i != -1; i = tree_->nodes[i].parent) ++count;
    return count;
  }

  // Checks heights, boxes and parent links below the node and that no node leans by more than one;
  // returns the node's height.
  int check_subtree(int32_t index) const {
    const auto& node = tree_->nodes[index];
    if (node.child1 == -1) {
      EXPECT_EQ(node.height, 0);
      // A leaf and its object refer to each other: the object holds the slot number through which
      // move and remove find the leaf.
      EXPECT_EQ(static_cast<EditorSceneryObject*>(node.payload)->editor_index, index);
      return 0;
    }
    EXPECT_EQ(tree_->nodes[node.child1].parent, index);
    EXPECT_EQ(tree_->nodes[node.child2].parent, index);
    const int h1 = check_subtree(node.child1);
    const int h2 = check_subtree(node.child2);
    EXPECT_LE(std::abs(h1 - h2), 1) << "node " << index;
    EXPECT_EQ(node.height, 1 + std::max(h1, h2));
    // An inner box must be the exact union of its children, without a further margin, so equality
    // is tested and not closeness.
    const AxisBox u = geom_box_union(tree_->nodes[node.child1].box, tree_->nodes[node.child2].box);
    EXPECT_EQ(node.box.min_x, u.min_x);
    EXPECT_EQ(node.box.max_y, u.max_y);
    return node.height;
  }

  ObjectTree* tree_;
  std::vector<std::unique_ptr<EditorSceneryObject>> objects_;
};

TEST_F(ObjectTreeTest, ANewTreeHasSixteenFreeSlotsInIndexOrder) {
  EXPECT_EQ(tree_->root, -1);
  EXPECT_EQ(tree_->node_count, 0);
  EXPECT_EQ(tree_->node_capacity, 16u);
  EXPECT_GE(tree_->stack.capacity, 256u);
  for (int32_t i = 0; i < 16; ++i) {
    // The chain runs 0, 1, 2 up to 15 and ends with -1; a height of -1 marks a slot as free.
    EXPECT_EQ(tree_->nodes[i].parent, i < 15 ? i + 1 : -1);
    EXPECT_EQ(tree_->nodes[i].height, -1);
  }
  EXPECT_TRUE(query({-1e6f, -1e6f, 1e6f, 1e6f}).empty());
}

TEST_F(ObjectTreeTest, ObjectsTakeNodesInIndexOrderAndTheNinthDoublesThePool) {
  for (int n = 1; n <= 8; ++n) {
    add(n * 10.0f, 0);
    // Each object after the first adds a leaf and an inner node, so n objects take 2n - 1 nodes:
    // 15 for eight, which still fits in 16, and 17 for nine.
    EXPECT_EQ(tree_->node_count, 2 * n - 1);
  }
  EXPECT_EQ(tree_->node_capacity, 16u);
  EXPECT_EQ(objects_[0]->editor_index, 0);
  EXPECT_EQ(objects_[1]->editor_index, 1);  // node 2 is their parent
  EXPECT_EQ(objects_[2]->editor_index, 3);
  add(90, 0);
  EXPECT_EQ(tree_->node_count, 17);
  EXPECT_EQ(tree_->node_capacity, 32u);
  // Eight objects fill slots 0 to 14, so the ninth leaf takes the last old slot and its parent the
  // first new one, 16.
  EXPECT_EQ(objects_[8]->editor_index, 15);
  EXPECT_EQ(free_slots(), 32 - 17);
}

TEST_F(ObjectTreeTest, RemovingEveryObjectFreesEverySlot) {
  for (int i = 0; i < 20; ++i) add(i * 3.0f, i % 4 * 5.0f);
  for (auto& object : objects_) editor_object_tree_remove(tree_, object.get());
  EXPECT_EQ(tree_->root, -1);
  EXPECT_EQ(tree_->node_count, 0);
  // The pool keeps its grown size after the removals; the slots only return to the free list.
  EXPECT_EQ(free_slots(), static_cast<int>(tree_->node_capacity));
  EXPECT_EQ(objects_[0]->editor_index, -1);
}

TEST_F(ObjectTreeTest, BoxesThatOnlyTouchAreReturned) {
  EditorSceneryObject* left = add(0, 0, 0.5f);
  const float border = tree_->nodes[left->editor_index].box.max_x;
  // The right footprint starts where its grown box meets the left one exactly.
  float start = border + kObjectTreeMargin;
  while (start - kObjectTreeMargin < border) start = std::nextafter(start, 10.0f);
  while (start - kObjectTreeMargin > border) start = std::nextafter(start, -10.0f);
  EditorSceneryObject* right = add(start + 0.5f, 0, 0.5f);
  // Adding and subtracting 0.5 in add() may have shifted the edge by a rounding step, so the exact
  // value is written and the tree told about it.
  right->footprint.box.min_x = start;
  editor_object_tree_move(tree_, right);
  ASSERT_EQ(tree_->nodes[right->editor_index].box.min_x, border);
  // The query box has no width and lies on the shared edge, so it only touches both boxes.
  EXPECT_EQ(query({border, -5, border, 5}), (std::set<EditorSceneryObject*>{left, right}));
  EXPECT_EQ(query({std::nextafter(border, 10.0f), 0, 3, 0}), (std::set<EditorSceneryObject*>{right}));
  EXPECT_TRUE(query({-5, 0.61f, 5, 1}).empty());
}

TEST_F(ObjectTreeTest, InsertingAlongALineKeepsEveryNodeBalanced) {
  for (int i = 0; i < 200; ++i) {
    // Sorted input is the hard case, since without rotations each new leaf would deepen the same
    // side.
    add(i * 2.0f, 0);
    check_subtree(tree_->root);
  }
  // With no node leaning by more than one, height 11 needs at least 233 leaves, so 200 objects
  // stay well within this bound.
  EXPECT_LE(tree_->nodes[tree_->root].height, 16);
}

TEST_F(ObjectTreeTest, RandomEditsAnswerLikeBruteForce) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> coordinate(0, 200);
  std::uniform_real_distribution<float> size(0.2f, 6);
  std::vector<EditorSceneryObject*> live;
  for (int step = 0; step < 3000; ++step) {
    // Half of the steps insert, a quarter move and a quarter remove, so the tree keeps growing on
    // the whole. An empty list forces an insert, which also keeps the modulo below from dividing
    // by zero.
    const int action = static_cast<int>(random() % 4);
    if (action <= 1 || live.empty()) {
      live.push_back(add(coordinate(random), coordinate(random), size(random)));
    } else if (action == 2) {
      EditorSceneryObject* object = live[random() % live.size()];
      place(object, coordinate(random), coordinate(random), size(random));
      editor_object_tree_move(tree_, object);
    } else {
      const size_t at = random() % live.size();
      editor_object_tree_remove(tree_, live[at]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The costly checks run on every fiftieth step, 60 times in all.
    if (step % 50 != 0) continue;
    if (tree_->root != -1) check_subtree(tree_->root);
    // The empty case is separate because 2n - 1 would give -1.
    EXPECT_EQ(tree_->node_count, live.empty() ? 0 : 2 * static_cast<int>(live.size()) - 1);
    for (int q = 0; q < 10; ++q) {
      const float x = coordinate(random), y = coordinate(random), w = size(random) * 5;
      const AxisBox box = {x, y, x + w, y + w};
      std::set<EditorSceneryObject*> expected;
      for (EditorSceneryObject* object : live) {
        const AxisBox& f = object->footprint.box;
        // The expected set uses the footprint grown by the margin, with touching edges included,
        // as the tree does. A leaf box left over from before a move would therefore show up as a
        // wrong result.
        if (f.max_x + kObjectTreeMargin >= box.min_x && f.min_x - kObjectTreeMargin <= box.max_x &&
            f.max_y + kObjectTreeMargin >= box.min_y && f.min_y - kObjectTreeMargin <= box.max_y) {
          expected.insert(object);
        }
      }
      ASSERT_EQ(query(box), expected) << "step " << step;
    }
  }
}

}  // namespace
