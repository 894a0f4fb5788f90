#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "common/physics/aligned_array.h"
#include "common/physics/collision_object.h"
#include "common/physics/convex_distance.h"

struct CollisionConfiguration;
struct ContactManifold;
struct ManifoldPoint;
struct ObjectPool;
struct OverlappingPair;
class ManifoldResult;

// The narrow phase of one pair of shapes. Algorithms live in blocks of the dispatcher's algorithm pool:
// make them with phys_new_algorithm and end them with phys_free_algorithm, never with delete.
class CollisionAlgorithm {
 public:
  virtual ~CollisionAlgorithm() = default;
  // Writes the pair's contacts through the result into the pair's manifold.
  virtual void process_collision(const CollisionObjectRef& a, const CollisionObjectRef& b,
                                 ManifoldResult& result) = 0;
  // Appends the manifolds the algorithm owns (for the island pass).
  virtual void get_all_contact_manifolds(AlignedArray<ContactManifold*>& manifolds) = 0;
};

// Makes the algorithm of one kind of pair. manifold: one to share (a compound's children share their
// parent's), or null. swapped: the table cell has the shapes in the opposite order from the one the
// algorithm takes them in.
using AlgorithmMaker = CollisionAlgorithm* (*)(ContactManifold* manifold, const CollisionObjectRef& a,
                                               const CollisionObjectRef& b, bool swapped);

// One factory of the dispatcher's table.
class AlgorithmCreateFunction : public PhysAlignedObject {
 public:
  AlgorithmCreateFunction(AlgorithmMaker maker, bool swapped_pair) : swapped(swapped_pair), make(maker) {}
  CollisionAlgorithm* create(ContactManifold* manifold, const CollisionObjectRef& a,
                             const CollisionObjectRef& b) const {
    return make(manifold, a, b, swapped);
  }

  bool swapped;
  AlgorithmMaker make;
};

inline constexpr int kShapeTypeCount = 15;

// Hands out manifolds and algorithm blocks from the configuration's pools, lists every live manifold
// and keeps the table of algorithm factories by the two shapes' types (row A, column B).
struct CollisionDispatcher : PhysAlignedObject {
  AlignedArray<ContactManifold*> manifolds;  // each manifold's index is its place here
  ObjectPool* algorithm_pool = nullptr;
  ObjectPool* manifold_pool = nullptr;
  AlgorithmCreateFunction* table[kShapeTypeCount][kShapeTypeCount] = {};
  CollisionConfiguration* configuration = nullptr;
};

// The world's dispatcher; null while no world exists.
extern CollisionDispatcher* phys_dispatcher;

// A dispatcher over the configuration's pools and factories; it becomes the module's.
CollisionDispatcher* phys_dispatcher_create(CollisionConfiguration* configuration);
// Frees the dispatcher and clears the module pointer. Algorithms and manifolds must be gone.
void phys_dispatcher_destroy(CollisionDispatcher* dispatcher);
// The module's dispatcher; stops the program when there is none.
CollisionDispatcher* phys_current_dispatcher();

// The factory of the two shape types, or null when such shapes never collide.
AlgorithmCreateFunction* phys_dispatcher_find_factory(const CollisionDispatcher* dispatcher, int type_a,
                                                      int type_b);

// An empty manifold for (a, b), listed, whose breaking threshold is 0.02 × the smaller angular-motion
// disc of the two shapes.
ContactManifold* phys_get_new_manifold(CollisionDispatcher* dispatcher, CollisionObject* a,
                                       CollisionObject* b);
// Unlists the manifold (the last one takes its place) and gives its block back.
void phys_release_manifold(CollisionDispatcher* dispatcher, ContactManifold* manifold);

void* phys_take_algorithm_block(CollisionDispatcher* dispatcher, std::size_t size);
// Runs the algorithm's destructor and gives its block back.
void phys_free_algorithm(CollisionDispatcher* dispatcher, CollisionAlgorithm* algorithm);

template <typename T, typename... Args>
T* phys_new_algorithm(CollisionDispatcher* dispatcher, Args&&... args) {
  return new (phys_take_algorithm_block(dispatcher, sizeof(T))) T(std::forward<Args>(args)...);
}

inline constexpr int32_t kActivationSleeping = 2;
inline bool phys_is_sleeping(const CollisionObject* object) {
  return object->activation_state == kActivationSleeping;
}

// Turns the contacts of a detector into manifold points of the current manifold, in the manifold's own
// order of the two bodies, keeping the impulses of a point that matches a cached one.
class ManifoldResult : public ContactResult {
 public:
  ManifoldResult(const CollisionObjectRef* a, const CollisionObjectRef* b) : ref_a(a), ref_b(b) {}

  void set_identifiers_a(int part, int index) override {
    part_a = part;
    index_a = index;
  }
  void set_identifiers_b(int part, int index) override {
    part_b = part;
    index_b = index;
  }
  // Drops a contact whose surfaces lie farther apart than the manifold's breaking threshold.
  void add_contact_point(const Vector3& normal_on_b, const Vector3& point_on_b, float distance) override;

  ContactManifold* manifold = nullptr;  // set by the algorithm before it adds points
  const CollisionObjectRef* ref_a;
  const CollisionObjectRef* ref_b;
  int32_t part_a = -1;
  int32_t part_b = -1;
  int32_t index_a = -1;
  int32_t index_b = -1;
};

// Refreshes the result's manifold when it has points, with the two objects' transforms in the
// manifold's order of bodies.
void phys_refresh_result_manifold(ContactManifold* manifold, const ManifoldResult& result);

// Called for every contact stored for an object with collision flag 8, with the stored point and each
// body's reference, part and index in the manifold's order. Its result is ignored.
using ContactAddedCallback = bool (*)(ManifoldPoint& point, const CollisionObjectRef* ref0, int part0,
                                      int index0, const CollisionObjectRef* ref1, int part1, int index1);
extern ContactAddedCallback phys_contact_added_callback;

// Runs the narrow phase of one broadphase pair.
using NearCallback = void (*)(OverlappingPair& pair);
// The near callback the world step calls; phys_near_callback unless the race installs its own.
extern NearCallback phys_near_callback_function;
// Nothing when both objects sleep. Otherwise makes the pair's algorithm on first use from the table and
// runs it; a pair whose shapes have no factory stays without algorithm.
void phys_near_callback(OverlappingPair& pair);
