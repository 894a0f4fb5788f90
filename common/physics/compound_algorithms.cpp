/*
 * Collides compounds, meshes and planes by breaking them into simpler pairs and running the
 * dispatcher's algorithm for each. A compound pass refreshes the contacts it already has, finds
 * the children whose boxes overlap the other side, runs their algorithms, and frees those whose
 * boxes have separated. Child algorithms are cached between passes, by child index or by pair of
 * indices, and dropped when a compound's revision changes. Triangles get a short-lived algorithm
 * each, all writing to one manifold. While a sub-shape's algorithm runs, ResultSideSwap makes the
 * shared result refer to that sub-shape.
 */
#include "common/physics/compound_algorithms.h"

#include <algorithm>

#include "common/physics/aabb_tree.h"
#include "common/physics/collision_configuration.h"
#include "common/physics/compound_shape.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/convex_shapes.h"

// CompoundAlgorithm is the base of CompoundCompoundAlgorithm and so no larger; checking the
// derived class covers both.
static_assert(sizeof(CompoundCompoundAlgorithm) <= kAlgorithmBlockSize &&
                  sizeof(ConvexConcaveAlgorithm) <= kAlgorithmBlockSize,
              "the compound and mesh algorithms fit a block of the algorithm pool");

namespace {

// Scratch lists of the refreshes and the stack of the two-tree walk; they keep their storage.
AlignedArray<ContactManifold*> g_compound_manifolds;
AlignedArray<ContactManifold*> g_pair_manifolds;
// Two nodes, one from each compound's tree, whose boxes are still to be compared.
struct NodePair {
  AabbTreeNode* a;
  AabbTreeNode* b;
};
AlignedArray<NodePair> g_node_pairs;

// The cast is unchecked: the reference must hold a compound.
const CompoundShape* compound_of(const CollisionObjectRef& ref) {
  return static_cast<const CompoundShape*>(ref.shape);
}

// A child's reference and world transform; the transform must outlive the reference's use.
struct ChildRef {
  ChildRef(const CollisionObjectRef& compound_ref, int index) {
    const CompoundChild& child = compound_of(compound_ref)->children[index];
    world_transform = *compound_ref.world_transform * child.transform;
    ref.parent = &compound_ref;
    ref.shape = child.shape;
    // The child borrows the compound's object. ResultSideSwap relies on this to recognise which
    // side of the result the child belongs to.
    ref.object = compound_ref.object;
    // The reference points into this ChildRef, so use it in place: the reference in a copy would
    // still point at the original's transform.
    ref.world_transform = &world_transform;
    ref.index = index;
  }

  Aabb box() const {
    Aabb aabb;
    ref.shape->get_aabb(world_transform, aabb.min, aabb.max);
    return aabb;
  }

  Transform world_transform;
  CollisionObjectRef ref;
};

Aabb world_box(const CollisionObjectRef& ref) {
  Aabb aabb;
  ref.shape->get_aabb(*ref.world_transform, aabb.min, aabb.max);
  return aabb;
}

bool overlap(const Aabb& a, const Aabb& b) { return phys_aabb_overlap(a.min, a.max, b.min, b.max); }

// Stands a sub-shape's reference in for its object's side of the result while the sub-shape's algorithm
// runs, with that side's identifiers.
class ResultSideSwap {
 public:
  // The side is found by comparing objects, not by argument order, because a compound's algorithm
  // passes its child first even when the compound is side B of the result.
  ResultSideSwap(ManifoldResult& result, const CollisionObjectRef& sub, int part, int index)
      : result_(result), side_a_(result.ref_a->object == sub.object) {
    const CollisionObjectRef*& side = side_a_ ? result.ref_a : result.ref_b;
    saved_ = side;
    side = &sub;
    if (side_a_) {
      result.set_identifiers_a(part, index);
    } else {
      result.set_identifiers_b(part, index);
    }
  }
  // Puts the whole shape's reference back, so the sub-shape's reference, usually a local of the
  // caller, is not left behind in the result.
  ~ResultSideSwap() { (side_a_ ? result_.ref_a : result_.ref_b) = saved_; }
  ResultSideSwap(const ResultSideSwap&) = delete;
  ResultSideSwap& operator=(const ResultSideSwap&) = delete;

 private:
  ManifoldResult& result_;
  bool side_a_;
  const CollisionObjectRef* saved_;
};

CollisionAlgorithm* create_from_table(int type_a, int type_b, ContactManifold* manifold,
                                      const CollisionObjectRef& a, const CollisionObjectRef& b) {
  // The two types are an ordered pair, so the references must be passed in the same order. Null
  // means the table has no algorithm for the pair, and callers then skip it.
  AlgorithmCreateFunction* factory = phys_dispatcher_find_factory(phys_current_dispatcher(), type_a, type_b);
  return factory ? factory->create(manifold, a, b) : nullptr;
}

// Refreshes every manifold of the list that holds points against the objects' current transforms.
void refresh_listed(const AlignedArray<ContactManifold*>& manifolds, ManifoldResult& result) {
  for (ContactManifold* manifold : manifolds) {
    if (manifold->point_count == 0) continue;
    result.manifold = manifold;
    phys_refresh_result_manifold(manifold, result);
    // The manifold is lent to the result for the refresh alone; clearing it keeps a later
    // algorithm from starting with an unrelated one.
    result.manifold = nullptr;
  }
}

// Connects the child-tree walk to process_child, which repeats the box test with the child's exact
// box.
class ChildLeafCallback : public TreeCallback {
 public:
  ChildLeafCallback(CompoundAlgorithm* algorithm, const CollisionObjectRef& compound_ref,
                    const CollisionObjectRef& other, ManifoldResult& result)
      : algorithm_(algorithm), compound_ref_(compound_ref), other_(other), result_(result) {}

  void process_leaf(AabbTreeNode* leaf) override {
    algorithm_->process_child(phys_compound_leaf_child(leaf), compound_ref_, other_, result_);
  }

 private:
  CompoundAlgorithm* algorithm_;
  const CollisionObjectRef& compound_ref_;
  const CollisionObjectRef& other_;
  ManifoldResult& result_;
};

}  // namespace

// Frees the slots but not the algorithms in them; CompoundAlgorithm frees those before the map
// goes away.
ChildAlgorithmMap::~ChildAlgorithmMap() { phys_aligned_free(slots); }

// Keeps the table less than half full, so a probe always meets an empty slot and ends. Capacities
// start at 8 and double, which keeps them powers of two as the mask requires: from an empty map, n
// = 3 gives 8, while n = 4 gives 16 because 2 · 4 is not below 8.
void ChildAlgorithmMap::reserve(int n) {
  int old_capacity = capacity();
  if (2 * n < old_capacity) return;
  int new_capacity = old_capacity > 8 ? old_capacity : 8;
  while (2 * n >= new_capacity) new_capacity *= 2;
  Slot* old_slots = slots;
  slots = static_cast<Slot*>(phys_aligned_alloc(sizeof(Slot) * static_cast<std::size_t>(new_capacity)));
  mask = static_cast<uint32_t>(new_capacity - 1);
  // The block is raw memory, so each slot is marked empty before anything probes it.
  for (int i = 0; i < new_capacity; ++i) slots[i] = Slot{0, nullptr, true};
  // place counts each entry as it goes in, so the count restarts from zero.
  count = 0;
  for (int i = 0; i < old_capacity; ++i) {
    // Entries are placed again instead of copied, since a wider mask can give a child a different
    // home slot.
    if (!old_slots[i].empty) place(old_slots[i].child, old_slots[i].algorithm);
  }
  phys_aligned_free(old_slots);
}

CollisionAlgorithm* ChildAlgorithmMap::find(int child) const {
  if (!slots) return nullptr;
  // Linear probing from the child's home slot. An empty slot ends the search, which is why erase
  // may not leave a hole inside a run of entries.
  for (uint32_t i = static_cast<uint32_t>(child) & mask; !slots[i].empty; i = (i + 1) & mask) {
    if (slots[i].child == child) return slots[i].algorithm;
  }
  return nullptr;
}

void ChildAlgorithmMap::insert(int child, CollisionAlgorithm* algorithm) {
  // Room is made first because place needs a free slot to stop at.
  reserve(count + 1);
  place(child, algorithm);
}

void ChildAlgorithmMap::place(int child, CollisionAlgorithm* algorithm) {
  uint32_t i = static_cast<uint32_t>(child) & mask;
  for (; !slots[i].empty; i = (i + 1) & mask) {
    // A child that is already present gets the new pointer and the count stays as it is. The old
    // algorithm is not freed here, so callers look for an existing one or clear the map first.
    if (slots[i].child == child) {
      slots[i].algorithm = algorithm;
      return;
    }
  }
  slots[i] = Slot{child, algorithm, false};
  ++count;
}

void ChildAlgorithmMap::erase(int child) {
  if (!slots) return;
  uint32_t i = static_cast<uint32_t>(child) & mask;
  while (!slots[i].empty && slots[i].child != child) i = (i + 1) & mask;
  if (slots[i].empty) return;
  // With 8 slots, children 1, 9 and 17 share home slot 1 and sit in slots 1, 2 and 3. Erasing 1
  // empties slot 1; the loop then moves 9 to slot 1 and 17 to slot 2. Without it, a search for 9
  // would stop at the hole.
  slots[i].empty = true;
  --count;
  // Entries of the cluster after the hole may have probed past it: place them again.
  for (uint32_t j = (i + 1) & mask; !slots[j].empty; j = (j + 1) & mask) {
    Slot moved = slots[j];
    // The entry is taken out completely, count included, before place puts it back, possibly in
    // the same slot.
    slots[j].empty = true;
    --count;
    place(moved.child, moved.algorithm);
  }
}

// Keeps the storage and only forgets the algorithms, which must have been freed already.
void ChildAlgorithmMap::clear() {
  for (int i = 0; i < capacity(); ++i) slots[i].empty = true;
  count = 0;
}

CompoundAlgorithm::CompoundAlgorithm(ContactManifold* manifold, const CollisionObjectRef& a,
                                     const CollisionObjectRef& b, bool swapped_pair)
    : swapped(swapped_pair), shared_manifold(manifold) {
  // swapped says that the compound is the second reference; from here on the code works with
  // compound and other, whatever the pair's order.
  const CollisionObjectRef& compound_ref = swapped ? b : a;
  compound_revision = compound_of(compound_ref)->revision;
  set_up(compound_ref, swapped ? a : b);
}

CompoundAlgorithm::~CompoundAlgorithm() { remove_child_algorithms(); }

void CompoundAlgorithm::set_up(const CollisionObjectRef& compound_ref, const CollisionObjectRef& other) {
  const CompoundShape* compound = compound_of(compound_ref);
  child_algorithms.clear();
  child_algorithms.reserve(compound->children.size());
  removal_list.reserve(compound->children.size());
  removal_list.resize(0);
  // With a child tree, algorithms are created in process_child when a child first comes near.
  // Without one, they are all created up front.
  if (compound->child_tree) return;
  for (int i = 0; i < compound->children.size(); ++i) {
    ChildRef child(compound_ref, i);
    CollisionAlgorithm* algorithm = create_from_table(
        compound->children[i].shape_type, other.shape->shape_type, shared_manifold, child.ref, other);
    // A child with no algorithm for this pair of types is left out of the map, so the entries made
    // here are non-null.
    if (algorithm) child_algorithms.insert(i, algorithm);
  }
}

void CompoundAlgorithm::remove_child_algorithms() {
  for (int i = 0; i < child_algorithms.capacity(); ++i) {
    ChildAlgorithmMap::Slot& slot = child_algorithms.slots[i];
    // Freed before the map is cleared, as the map holds the pointers needed to free them.
    if (!slot.empty) phys_free_algorithm(phys_current_dispatcher(), slot.algorithm);
  }
  child_algorithms.clear();
  removal_list.resize(0);
}

void CompoundAlgorithm::process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                                          ManifoldResult& result) {
  process_compound(swapped ? b : a, swapped ? a : b, result);
}

void CompoundAlgorithm::process_compound(const CollisionObjectRef& compound_ref,
                                         const CollisionObjectRef& other, ManifoldResult& result) {
  const CompoundShape* compound = compound_of(compound_ref);
  // A new revision can mean that an index now names a different child, so cached algorithms may
  // belong to the wrong shape. All are dropped and set up again before any of them is used.
  if (compound->revision != compound_revision) {
    remove_child_algorithms();
    set_up(compound_ref, other);
    compound_revision = compound->revision;
  }

  // Every child's list is appended to the same list, so earlier children's manifolds are refreshed
  // again after each later child; the refresh is idempotent.
  if (child_algorithms.count > 0) {
    g_compound_manifolds.resize(0);
    for (int i = 0; i < child_algorithms.capacity(); ++i) {
      ChildAlgorithmMap::Slot& slot = child_algorithms.slots[i];
      if (slot.empty) continue;
      slot.algorithm->get_all_contact_manifolds(g_compound_manifolds);
      refresh_listed(g_compound_manifolds, result);
    }
  }

  if (AabbTree* tree = compound->child_tree) {
    Aabb local;
    // Takes the other shape into the compound's axes, where the tree's boxes are kept; the tree
    // then needs no update when the compound moves.
    Transform other_local = phys_inverse(*compound_ref.world_transform) * *other.world_transform;
    other.shape->get_aabb(other_local, local.min, local.max);
    ChildLeafCallback leaves(this, compound_ref, other, result);
    phys_tree_collide_volume(tree, tree->root, local.min, local.max, &leaves);
  } else {
    // Without a tree each child is offered in turn, and process_child rejects those whose boxes
    // are apart.
    for (int i = 0; i < compound->children.size(); ++i) process_child(i, compound_ref, other, result);
  }

  if (child_algorithms.count == 0) return;
  removal_list.resize(0);
  // Children that have moved away lose their algorithm here, including those set_up made in
  // advance. process_child creates a new one if the boxes meet again.
  Aabb other_box = world_box(other);
  for (int i = 0; i < child_algorithms.capacity(); ++i) {
    const ChildAlgorithmMap::Slot& slot = child_algorithms.slots[i];
    if (slot.empty) continue;
    // Removals are collected first because erase moves other entries between slots, and a scan
    // going on at the same time could miss one.
    if (!overlap(ChildRef(compound_ref, slot.child).box(), other_box)) removal_list.push(slot.child);
  }
  for (int32_t child : removal_list) {
    // The algorithm is looked up and freed before the erase, which would otherwise discard the
    // last pointer to it.
    phys_free_algorithm(phys_current_dispatcher(), child_algorithms.find(child));
    child_algorithms.erase(child);
  }
}

void CompoundAlgorithm::process_child(int index, const CollisionObjectRef& compound_ref,
                                      const CollisionObjectRef& other, ManifoldResult& result) {
  ChildRef child(compound_ref, index);
  // Tested on world boxes before the lookup, so a distant child costs no algorithm.
  if (!overlap(child.box(), world_box(other))) return;
  CollisionAlgorithm* algorithm = child_algorithms.find(index);
  if (!algorithm) {
    algorithm = create_from_table(child.ref.shape->shape_type, other.shape->shape_type, shared_manifold,
                                  child.ref, other);
    if (!algorithm) return;
    // Kept for the following passes, so the child's algorithm and what it remembers last as long
    // as the boxes overlap.
    child_algorithms.insert(index, algorithm);
  }
  // Declared after child, so it is destroyed first and the result stops pointing at child.ref
  // while that still exists. Part −1 with the child's index identifies the contact's source.
  ResultSideSwap swap(result, child.ref, -1, index);
  algorithm->process_collision(child.ref, other, result);
}

void CompoundAlgorithm::get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) {
  for (int i = 0; i < child_algorithms.capacity(); ++i) {
    const ChildAlgorithmMap::Slot& slot = child_algorithms.slots[i];
    if (!slot.empty) slot.algorithm->get_all_contact_manifolds(manifolds);
  }
}

CompoundCompoundAlgorithm::CompoundCompoundAlgorithm(ContactManifold* manifold, const CollisionObjectRef& a,
                                                     const CollisionObjectRef& b)
    : CompoundAlgorithm(manifold, a, b, false),
      child_pairs(new SimplePairCache()),
      revision_a(compound_of(a)->revision),
      revision_b(compound_of(b)->revision) {
  phys_simple_pair_cache_init(child_pairs);
}

CompoundCompoundAlgorithm::~CompoundCompoundAlgorithm() {
  // The cache stores plain pointers, so deleting it alone would leave the algorithms allocated.
  // The base destructor then frees its own child algorithms.
  free_pair_algorithms();
  delete child_pairs;
}

// Leaves the freed pointers in the entries, so the caller must reset or delete the cache straight
// afterwards. A null pointer marks a pair of types with no algorithm.
void CompoundCompoundAlgorithm::free_pair_algorithms() {
  for (const SimplePair& pair : child_pairs->entries) {
    if (pair.user_pointer)
      phys_free_algorithm(phys_current_dispatcher(), static_cast<CollisionAlgorithm*>(pair.user_pointer));
  }
}

void CompoundCompoundAlgorithm::process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                                                  ManifoldResult& result) {
  const CompoundShape* compound_a = compound_of(a);
  const CompoundShape* compound_b = compound_of(b);
  // The two-tree walk needs both trees. Otherwise each child of A is collided with B as a whole,
  // using the base's map instead of the pair cache.
  if (!compound_a->child_tree || !compound_b->child_tree) {
    process_compound(a, b, result);
    return;
  }
  // Either compound's change can make the index pairs stale, so both revisions are checked and the
  // whole cache is dropped.
  if (compound_a->revision != revision_a || compound_b->revision != revision_b) {
    free_pair_algorithms();
    phys_simple_pair_cache_init(child_pairs);
    revision_a = compound_a->revision;
    revision_b = compound_b->revision;
  }

  for (const SimplePair& pair : child_pairs->entries) {
    if (!pair.user_pointer) continue;
    // The list is emptied for each pair, so it holds just that pair's manifolds when it is
    // refreshed.
    g_pair_manifolds.resize(0);
    static_cast<CollisionAlgorithm*>(pair.user_pointer)->get_all_contact_manifolds(g_pair_manifolds);
    refresh_listed(g_pair_manifolds, result);
  }

  // Both trees together, B's boxes taken into A's axes.
  Transform b_in_a = phys_inverse(*a.world_transform) * *b.world_transform;
  AabbTreeNode* root_a = compound_a->child_tree->root;
  AabbTreeNode* root_b = compound_b->child_tree->root;
  if (root_a && root_b) {
    g_node_pairs.resize(0);
    g_node_pairs.push({root_a, root_b});
    while (!g_node_pairs.empty()) {
      // Copied before the pop, since the pushes below reuse the slot and may move the storage.
      NodePair nodes = g_node_pairs[g_node_pairs.size() - 1];
      g_node_pairs.resize(g_node_pairs.size() - 1);
      Aabb box_b;
      // The node's box becomes centre and half extents, and the result is the axis-aligned box
      // that encloses it after rotation. It can be larger than needed but does not miss an
      // overlap.
      phys_local_box_to_world(b_in_a, (nodes.b->aabb_min + nodes.b->aabb_max) * 0.5f,
                              (nodes.b->aabb_max - nodes.b->aabb_min) * 0.5f, box_b.min, box_b.max);
      // Dropping the pair here also drops everything below both nodes, since a node's box encloses
      // its children's.
      if (!overlap(Aabb{nodes.a->aabb_min, nodes.a->aabb_max}, box_b)) continue;
      bool leaf_a = nodes.a->is_leaf();
      bool leaf_b = nodes.b->is_leaf();
      if (leaf_a && leaf_b) {
        process_child_pair(phys_compound_leaf_child(nodes.a), phys_compound_leaf_child(nodes.b), a, b,
                           result);
      } else if (leaf_a) {
        g_node_pairs.push({nodes.a, nodes.b->children[0]});
        g_node_pairs.push({nodes.a, nodes.b->children[1]});
      } else if (leaf_b) {
        g_node_pairs.push({nodes.a->children[0], nodes.b});
        g_node_pairs.push({nodes.a->children[1], nodes.b});
      } else {
        // Two inner nodes split together into four pairs, each tested when it is popped.
        for (AabbTreeNode* child_a : nodes.a->children) {
          for (AabbTreeNode* child_b : nodes.b->children) g_node_pairs.push({child_a, child_b});
        }
      }
    }
  }

  AlignedArray<SimplePair> removed;
  // Frees the algorithms of pairs that have separated. Their entries are removed after the loop,
  // because removing one changes the array being walked.
  for (const SimplePair& pair : child_pairs->entries) {
    // Pairs with no algorithm stay in the cache, so the failed lookup in the table is not
    // repeated.
    if (!pair.user_pointer) continue;
    if (overlap(ChildRef(a, pair.id1).box(), ChildRef(b, pair.id2).box())) continue;
    phys_free_algorithm(phys_current_dispatcher(), static_cast<CollisionAlgorithm*>(pair.user_pointer));
    removed.push(pair);
  }
  // The copies still hold pointers to freed algorithms; only their ids are used here.
  for (const SimplePair& pair : removed) phys_simple_pair_cache_remove(child_pairs, pair.id1, pair.id2);
}

void CompoundCompoundAlgorithm::process_child_pair(int i, int j, const CollisionObjectRef& a,
                                                   const CollisionObjectRef& b, ManifoldResult& result) {
  ChildRef child_a(a, i);
  ChildRef child_b(b, j);
  // The tree compared an enclosing box in A's axes; this compares the children's own world boxes
  // and is the test that decides.
  if (!overlap(child_a.box(), child_b.box())) return;
  int entry = child_pairs->find(i, j);
  CollisionAlgorithm* algorithm;
  if (entry >= 0) {
    algorithm = static_cast<CollisionAlgorithm*>(child_pairs->entries[entry].user_pointer);
  } else {
    algorithm = create_from_table(child_a.ref.shape->shape_type, child_b.ref.shape->shape_type,
                                  shared_manifold, child_a.ref, child_b.ref);
    // Stored even when null, which records that this pair of types has no algorithm.
    child_pairs->append(SimplePair{i, j, algorithm});
  }
  if (!algorithm) return;
  ResultSideSwap swap_a(result, child_a.ref, -1, i);
  // The first swap leaves the object on side A's reference the same, so this one still finds B's
  // side by its object. Both are undone in reverse order on return.
  ResultSideSwap swap_b(result, child_b.ref, -1, j);
  algorithm->process_collision(child_a.ref, child_b.ref, result);
}

void CompoundCompoundAlgorithm::get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) {
  for (const SimplePair& pair : child_pairs->entries) {
    if (pair.user_pointer)
      static_cast<CollisionAlgorithm*>(pair.user_pointer)->get_all_contact_manifolds(manifolds);
  }
  // Contacts may come from either path, the pair cache or the base's child map, so both are
  // gathered.
  CompoundAlgorithm::get_all_contact_manifolds(manifolds);
}

namespace {

// Hands every triangle whose box touches the convex shape's box (in the concave shape's axes) to a
// convex-convex algorithm that lives for that triangle only.
class ConvexTriangleCallback : public TriangleCallback {
 public:
  ConvexTriangleCallback(const CollisionObjectRef& convex, const CollisionObjectRef& concave,
                         ManifoldResult& result, ContactManifold* manifold)
      : convex_(convex), concave_(concave), result_(result), manifold_(manifold) {
    // Triangles are stored in the concave shape's axes, so the convex shape is brought there once
    // instead of moving each triangle.
    Transform convex_local = phys_inverse(*concave.world_transform) * *convex.world_transform;
    convex.shape->get_aabb(convex_local, box_.min, box_.max);
    // get_aabb already includes the convex shape's margin; this adds another 0.02 on each side, so
    // triangles just beyond it are handed on as well.
    box_.min -= kCollisionMarginVector;
    box_.max += kCollisionMarginVector;
  }

  const Aabb& box() const { return box_; }

  void process_triangle(const Vector3* v, int part, int triangle_index) override {
    for (int axis = 0; axis < 3; ++axis) {
      float low = std::min(v[0][axis], std::min(v[1][axis], v[2][axis]));
      float high = std::max(v[0][axis], std::max(v[1][axis], v[2][axis]));
      // The enumeration may offer triangles outside the box, so each is tested on all three axes.
      // Touching counts: with a box ending at x = 1, a triangle starting at 1 is kept and one
      // starting at 1.1 is skipped.
      if (low > box_.max[axis] || high < box_.min[axis]) return;
    }
    TriangleShape triangle(v[0], v[1], v[2]);
    CollisionObjectRef triangle_ref;
    triangle_ref.parent = &concave_;
    triangle_ref.shape = &triangle;
    triangle_ref.object = concave_.object;
    // The vertices are in the concave shape's axes, so its transform places the triangle as well.
    triangle_ref.world_transform = concave_.world_transform;
    triangle_ref.part = part;
    triangle_ref.index = triangle_index;
    // Every triangle's algorithm receives the same manifold, so the contacts of the whole mesh
    // gather in one place.
    CollisionAlgorithm* algorithm =
        create_from_table(convex_.shape->shape_type, kShapeTriangle, manifold_, convex_, triangle_ref);
    if (!algorithm) return;
    {
      // The block ends the swap as soon as the collision is done, before triangle and triangle_ref
      // go out of scope.
      ResultSideSwap swap(result_, triangle_ref, part, triangle_index);
      algorithm->process_collision(convex_, triangle_ref, result_);
    }
    // The algorithm holds references to a triangle on the stack at most for this call. The contact
    // points stay behind in the manifold.
    phys_free_algorithm(phys_current_dispatcher(), algorithm);
  }

 private:
  const CollisionObjectRef& convex_;
  const CollisionObjectRef& concave_;
  ManifoldResult& result_;
  ContactManifold* manifold_;
  Aabb box_;
};

}  // namespace

// Takes over the manifold, which the destructor gives back to the dispatcher.
ConvexConcaveAlgorithm::ConvexConcaveAlgorithm(ContactManifold* own_manifold, bool swapped_pair)
    : swapped(swapped_pair), manifold(own_manifold) {}

ConvexConcaveAlgorithm::~ConvexConcaveAlgorithm() {
  phys_release_manifold(phys_current_dispatcher(), manifold);
}

void ConvexConcaveAlgorithm::process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                                               ManifoldResult& result) {
  const CollisionObjectRef& concave = swapped ? a : b;
  const CollisionObjectRef& convex = swapped ? b : a;
  int concave_type = concave.shape->shape_type;
  // Only shapes that can enumerate triangles go on, which is what makes the cast to ConcaveShape
  // below valid.
  if (concave_type != kShapeTriangleMesh && concave_type != kShapeStaticPlane) return;
  if (!convex.shape->is_convex()) return;
  result.manifold = manifold;
  ConvexTriangleCallback triangles(convex, concave, result, manifold);
  // The convex object is body 0 whatever the pair's order. The refresh below passes the transforms
  // in that same order, and the two must stay matched.
  manifold->body0 = convex.object;
  manifold->body1 = concave.object;
  static_cast<const ConcaveShape*>(concave.shape)
      ->process_all_triangles(&triangles, triangles.box().min, triangles.box().max);
  // Done once after all triangles have added their points, so points kept from earlier passes are
  // brought up to the current transforms too.
  if (manifold->point_count > 0) {
    phys_manifold_refresh(manifold, convex.object->world_transform, concave.object->world_transform);
  }
}

void ConvexConcaveAlgorithm::get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) {
  manifolds.push(manifold);
}

// The manifold passed in is ignored: the algorithm gets one of its own, with the convex object
// first, and releases it when destroyed.
CollisionAlgorithm* phys_make_convex_concave_algorithm(ContactManifold*, const CollisionObjectRef& a,
                                                       const CollisionObjectRef& b, bool swapped) {
  const CollisionObjectRef& convex = swapped ? b : a;
  const CollisionObjectRef& concave = swapped ? a : b;
  CollisionDispatcher* dispatcher = phys_current_dispatcher();
  ContactManifold* own = phys_get_new_manifold(dispatcher, convex.object, concave.object);
  return phys_new_algorithm<ConvexConcaveAlgorithm>(dispatcher, own, swapped);
}

// The manifold is passed on as it is and shared by the child algorithms.
CollisionAlgorithm* phys_make_compound_algorithm(ContactManifold* manifold, const CollisionObjectRef& a,
                                                 const CollisionObjectRef& b, bool swapped) {
  return phys_new_algorithm<CompoundAlgorithm>(phys_current_dispatcher(), manifold, a, b, swapped);
}

// The swap flag is unused because both sides are compounds and the given order already serves.
CollisionAlgorithm* phys_make_compound_compound_algorithm(ContactManifold* manifold,
                                                          const CollisionObjectRef& a,
                                                          const CollisionObjectRef& b, bool) {
  return phys_new_algorithm<CompoundCompoundAlgorithm>(phys_current_dispatcher(), manifold, a, b);
}
