#pragma once

#include <cstdint>

#include "common/physics/collision_dispatcher.h"
#include "common/physics/pair_cache.h"

class CompoundShape;
struct ContactManifold;

// Child algorithms of a compound by child index: open addressing over a power-of-two table, the index
// being its own hash, probed linearly. At most half the slots are in use.
struct ChildAlgorithmMap {
  struct Slot {
    int32_t child;
    CollisionAlgorithm* algorithm;
    bool empty;
  };

  ChildAlgorithmMap() = default;
  ~ChildAlgorithmMap();
  ChildAlgorithmMap(const ChildAlgorithmMap&) = delete;
  ChildAlgorithmMap& operator=(const ChildAlgorithmMap&) = delete;

  int capacity() const { return slots ? static_cast<int>(mask) + 1 : 0; }
  // Grows the table so that n entries fill less than half of it.
  void reserve(int n);
  CollisionAlgorithm* find(int child) const;
  void insert(int child, CollisionAlgorithm* algorithm);
  // Takes the entry out and re-inserts the rest of its cluster.
  void erase(int child);
  void clear();

  Slot* slots = nullptr;
  uint32_t mask = 0;
  int count = 0;

 private:
  // Stores the entry in its probe slot; the table has room.
  void place(int child, CollisionAlgorithm* algorithm);
};

// A compound against any shape: the children's own algorithms, made from the dispatcher's table, all
// writing into the shared manifold when one is given. With a child tree only the children whose boxes
// overlap the other object get an algorithm, made on first contact; without one every child gets one
// at once. An algorithm goes as soon as its child's box leaves the other object's, and all are made
// again when the compound's revision moves.
class CompoundAlgorithm : public CollisionAlgorithm {
 public:
  // swapped: the compound is object B.
  CompoundAlgorithm(ContactManifold* shared_manifold, const CollisionObjectRef& a,
                    const CollisionObjectRef& b, bool swapped);
  ~CompoundAlgorithm() override;
  void process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                         ManifoldResult& result) override;
  void get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) override;

  // Runs the child's algorithm when the child's box overlaps the other object's (compound_ref and
  // other are the two sides of the current run).
  void process_child(int index, const CollisionObjectRef& compound_ref, const CollisionObjectRef& other,
                     ManifoldResult& result);

  ChildAlgorithmMap child_algorithms;
  AlignedArray<int32_t> removal_list;
  bool swapped;
  ContactManifold* shared_manifold;
  int32_t compound_revision;

 protected:
  // The compound's side is A when not swapped.
  void process_compound(const CollisionObjectRef& compound_ref, const CollisionObjectRef& other,
                        ManifoldResult& result);

 private:
  void set_up(const CollisionObjectRef& compound_ref, const CollisionObjectRef& other);
  void remove_child_algorithms();
};

// Two compounds that both have child trees: the trees are walked together and every pair of children
// whose boxes overlap gets its own algorithm. When either has no tree it runs as a compound algorithm
// with A as the compound.
class CompoundCompoundAlgorithm : public CompoundAlgorithm {
 public:
  CompoundCompoundAlgorithm(ContactManifold* shared_manifold, const CollisionObjectRef& a,
                            const CollisionObjectRef& b);
  ~CompoundCompoundAlgorithm() override;
  void process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                         ManifoldResult& result) override;
  void get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) override;

  // Runs the algorithm of child i of A against child j of B when their boxes overlap.
  void process_child_pair(int i, int j, const CollisionObjectRef& a, const CollisionObjectRef& b,
                          ManifoldResult& result);

  SimplePairCache* child_pairs;  // owned; user pointer = the pair's algorithm or null
  int32_t revision_a;
  int32_t revision_b;

 private:
  void free_pair_algorithms();
};

// A convex shape against a mesh or the plane: one short-lived convex-convex algorithm per triangle near
// the convex shape, all writing into one manifold that the algorithm owns (convex object as body 0).
class ConvexConcaveAlgorithm : public CollisionAlgorithm {
 public:
  // swapped: the concave object is A.
  ConvexConcaveAlgorithm(ContactManifold* own_manifold, bool swapped);
  ~ConvexConcaveAlgorithm() override;
  // Nothing unless one side is a mesh or the plane and the other convex.
  void process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                         ManifoldResult& result) override;
  void get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) override;

  bool swapped;
  ContactManifold* manifold;
};

// The makers of the dispatcher's table. The convex-concave algorithm always takes a manifold of its own.
CollisionAlgorithm* phys_make_convex_concave_algorithm(ContactManifold* manifold, const CollisionObjectRef& a,
                                                       const CollisionObjectRef& b, bool swapped);
CollisionAlgorithm* phys_make_compound_algorithm(ContactManifold* manifold, const CollisionObjectRef& a,
                                                 const CollisionObjectRef& b, bool swapped);
CollisionAlgorithm* phys_make_compound_compound_algorithm(ContactManifold* manifold,
                                                          const CollisionObjectRef& a,
                                                          const CollisionObjectRef& b, bool swapped);
