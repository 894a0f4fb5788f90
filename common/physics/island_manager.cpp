/*
 * Groups bodies linked by overlapping pairs into islands, lets each island sleep or wake as a
 * whole, and feeds the awake ones with their contacts to the solver in batches. The calls build on
 * each other: uniting pairs sets up the union-find elements, storing tags writes each body's root
 * into it, and building sorts the elements and walks the islands. The same unchanged body list
 * must be passed to all three, since elements refer to bodies by list index. A final flush solves
 * what the batcher still holds.
 */
#include "common/physics/island_manager.h"

#include <algorithm>

#include "common/physics/broadphase.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/contact_solver.h"
#include "common/physics/rigid_body.h"

namespace {

// Shortens the path while walking it by linking each visited element to its grandparent. With
// parents 0 to 1 to 2 to 3, a search from 0 links 0 to 2, steps to 2 and ends at 3.
int find_root(AlignedArray<UnionFindElement>& elements, int x) {
  while (x != elements[x].parent) {
    elements[x].parent = elements[elements[x].parent].parent;
    x = elements[x].parent;
  }
  return x;
}

// Whether a pair may join two bodies into one island.
bool joins_islands(const CollisionObject* object) {
  // Fixed objects are kept out, or all bodies touching the same ground would become one island.
  // The tag serves as an element index, so a negative one cannot join either.
  return object &&
         (object->collision_flags & (kCollisionFlagStatic | kCollisionFlagNoContactResponse)) == 0 &&
         object->island_tag >= 0;
}

// Falls back to body 1 when body 0 is outside every island; a negative result means both are.
// Neither body may be null here.
int manifold_island(const ContactManifold* m) {
  return m->body0->island_tag >= 0 ? m->body0->island_tag : m->body1->island_tag;
}

bool is_awake(const CollisionObject* object) {
  return object && object->activation_state != kActivationSleeping;
}

bool manifold_is_solved(const ContactManifold* m) {
  const CollisionObject* a = m->body0;
  const CollisionObject* b = m->body1;
  if (!is_awake(a) && !is_awake(b)) return false;
  // A null body counts as not awake, so a pair of one awake body and a null gets past the test
  // above and must stop before the flags are read.
  if (!a || !b) return false;
  if ((a->collision_flags | b->collision_flags) & kCollisionFlagNoContactResponse) return false;
  if (a->is_static() && b->is_static()) return false;
  // Two objects outside every island would make a row between two fixed bodies.
  return manifold_island(m) >= 0;
}

// Wakes an island that holds an active body; otherwise puts every body that may sleep to sleep.
void update_island_activation(const AlignedArray<UnionFindElement>& elements, int begin, int end,
                              const AlignedArray<RigidBody*>& bodies) {
  // By now an element's size field holds a body index, not a count.
  bool active = false;
  for (int i = begin; i < end; ++i) {
    int32_t state = bodies[elements[i].size]->activation_state;
    if (state == kActivationActive || state == kActivationAlwaysActive) active = true;
  }
  for (int i = begin; i < end; ++i) {
    RigidBody* body = bodies[elements[i].size];
    if (active) {
      if (body->activation_state == kActivationSleeping) {
        // A woken body does not become active itself, so it gives the island no reason of its own
        // to stay awake in the next step.
        body->activation_state = kActivationWantsDeactivation;
        body->deactivation_time = 0.0f;
      }
    } else if (body->activation_state != kActivationAlwaysActive) {
      body->activation_state = kActivationSleeping;
    }
  }
}

// std::stable_sort's order without its temporary buffer: a bottom-up merge through scratch, which
// keeps its storage from step to step. Equal items keep their order.
template <typename T, typename Less>
void stable_sort_through(AlignedArray<T>& items, AlignedArray<T>& scratch, Less less) {
  const int n = items.size();
  if (n < 2) return;
  scratch.resize(n);
  T* from = items.data();
  T* to = scratch.data();
  for (int width = 1; width < n; width *= 2) {
    for (int left = 0; left < n; left += 2 * width) {
      // Clamping to n handles the short tail: with 5 items and width 2, the last run has middle
      // and right both 5 and is just copied.
      const int middle = std::min(left + width, n), right = std::min(left + 2 * width, n);
      int i = left, j = middle, k = left;
      while (i < middle && j < right) to[k++] = less(from[j], from[i]) ? from[j++] : from[i++];
      while (i < middle) to[k++] = from[i++];
      while (j < right) to[k++] = from[j++];
    }
    std::swap(from, to);
  }
  // After an odd number of passes the result lies in scratch: 5 items take widths 1, 2 and 4, so
  // it is copied back.
  if (from != items.data()) std::copy(from, from + n, items.data());
}

}  // namespace

void phys_union_find_reset(AlignedArray<UnionFindElement>& elements, int count) {
  elements.resize(count);
  for (int i = 0; i < count; ++i) elements[i] = {i, 1};
}

void phys_islands_unite_pairs(IslandManager* manager, const AlignedArray<RigidBody*>& bodies,
                              const PairCache& pairs) {
  for (int i = 0; i < bodies.size(); ++i) {
    // Until the roots are stored, the tag is the body's own list index, which leads from a pair's
    // object to its element.
    bodies[i]->island_tag = i;
    bodies[i]->companion_id = -1;
  }
  AlignedArray<UnionFindElement>& elements = manager->elements;
  phys_union_find_reset(elements, bodies.size());
  for (const OverlappingPair& pair : pairs.entries) {
    const CollisionObject* a = pair.proxy0 ? pair.proxy0->client_object : nullptr;
    const CollisionObject* b = pair.proxy1 ? pair.proxy1->client_object : nullptr;
    if (!joins_islands(a) || !joins_islands(b)) continue;
    int root_a = find_root(elements, a->island_tag);
    int root_b = find_root(elements, b->island_tag);
    if (root_a == root_b) continue;
    elements[root_a].parent = root_b;
    // Only a root's size is kept up to date. Uniting 0 with 1 and then 1 with 2 leaves 2 as the
    // root with size 3.
    elements[root_b].size += elements[root_a].size;
  }
}

void phys_islands_store_tags(IslandManager* manager, const AlignedArray<RigidBody*>& bodies) {
  for (int i = 0; i < bodies.size(); ++i) {
    bodies[i]->island_tag = find_root(manager->elements, i);
    // The count is no longer needed, and the body index must travel with the element because the
    // build step sorts the elements. This relies on element i still standing for body i.
    manager->elements[i].size = i;
    bodies[i]->companion_id = -1;
  }
}

void phys_islands_build(IslandManager* manager, IslandBatcher* batcher,
                        const AlignedArray<RigidBody*>& bodies,
                        const AlignedArray<ContactManifold*>& manifolds) {
  AlignedArray<UnionFindElement>& elements = manager->elements;
  manager->manifolds.resize(0);
  // Every parent must be its final root before sorting, since moving the elements breaks the links
  // between positions.
  for (int i = 0; i < elements.size(); ++i) elements[i].parent = find_root(elements, i);
  stable_sort_through(
      elements, manager->element_scratch,
      [](const UnionFindElement& a, const UnionFindElement& b) { return a.parent < b.parent; });

  // Runs over all islands before the manifolds are filtered, because that filter reads the
  // activation states set here.
  for (int begin = 0; begin < elements.size();) {
    int end = begin + 1;
    while (end < elements.size() && elements[end].parent == elements[begin].parent) ++end;
    update_island_activation(elements, begin, end, bodies);
    begin = end;
  }

  for (ContactManifold* m : manifolds) {
    if (manifold_is_solved(m)) manager->manifolds.push(m);
  }
  // Puts manifolds in the same ascending root order as the elements, so one cursor can serve all
  // islands. For manifold islands 2, 2, 5 and body islands 2, 4, 5 the runs are two, none and one.
  stable_sort_through(manager->manifolds, manager->manifold_scratch,
                      [](const ContactManifold* a, const ContactManifold* b) {
                        return manifold_island(a) < manifold_island(b);
                      });

  int cursor = 0;
  for (int begin = 0; begin < elements.size();) {
    int island = elements[begin].parent;
    int end = begin;
    for (; end < elements.size() && elements[end].parent == island; ++end) {
      RigidBody* body = bodies[elements[end].size];
      if (body->activation_state != kActivationSleeping) manager->island_bodies.push(body);
    }
    // A manifold of a body that left the list since its tag was set belongs to no island here.
    while (cursor < manager->manifolds.size() && manifold_island(manager->manifolds[cursor]) < island)
      ++cursor;
    int run_end = cursor;
    while (run_end < manager->manifolds.size() && manifold_island(manager->manifolds[run_end]) == island)
      ++run_end;
    // The activation pass leaves an island either wholly asleep or without sleepers, so an empty
    // list means a sleeping island; the cursor still moves past its manifolds.
    if (!manager->island_bodies.empty()) {
      phys_island_batcher_process(batcher, manager->island_bodies.data(), manager->island_bodies.size(),
                                  manager->manifolds.data() + cursor, run_end - cursor);
    }
    manager->island_bodies.resize(0);
    cursor = run_end;
    begin = end;
  }
}

void phys_island_batcher_process(IslandBatcher* batcher, RigidBody* const* bodies, int body_count,
                                 ContactManifold* const* manifolds, int manifold_count) {
  for (int i = 0; i < body_count; ++i) batcher->bodies.push(bodies[i]);
  for (int i = 0; i < manifold_count; ++i) batcher->manifolds.push(manifolds[i]);
  // Tested only after the whole island is added, so an island is never split between two solver
  // runs, though a batch may exceed the limit. A batch at or below it waits for later islands or
  // an explicit flush.
  if (batcher->manifolds.size() > kIslandBatchManifolds) phys_island_batcher_flush(batcher);
}

void phys_island_batcher_flush(IslandBatcher* batcher) {
  ContactSolver* solver = batcher->solver;
  phys_solver_setup(solver, batcher->bodies.empty() ? nullptr : batcher->bodies.data(),
                    batcher->bodies.size(), batcher->manifolds.empty() ? nullptr : batcher->manifolds.data(),
                    batcher->manifolds.size());
  phys_solver_iterate(solver);
  phys_solver_finish(solver);
  // Emptied only after the solver has finished, so that the next island starts a new batch and
  // nothing is solved twice.
  batcher->bodies.resize(0);
  batcher->manifolds.resize(0);
}
