/*
 * Limits the movable bodies in the physics world to those that are awake or near a car. The
 * activation map lists the awake ones, sorted by body serial, and the 2D tree finds the ones
 * around each car. Each step first copies poses out of the bodies, then rebuilds the map, and only
 * after that adds bodies to the world or removes them. race_movables_insert must have given an
 * object its leaf before a step or reset reaches it, because the leaf is updated through that
 * index.
 */
#include "common/race_scenery/race_movables.h"

#include <algorithm>

#include "common/model/scenery_object.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/dynamics_world.h"
#include "common/race/race_state.h"
#include "common/race_physics/race_world.h"

namespace {

bool box_inside(const AxisBox& inner, const AxisBox& outer) {
  return inner.min_x >= outer.min_x && inner.min_y >= outer.min_y && inner.max_x <= outer.max_x &&
         inner.max_y <= outer.max_y;
}

// Moves the object's leaf when its footprint left the leaf's box, and widens the movable objects'
// reach to where the object is now drawn.
void refresh_leaf(DynamicSceneryObject* object) {
  ObjectTree2D* tree = race_state.movable_tree;
  const AxisBox bounds = model_update_dynamic_bounds(object).box;
  if (!box_inside(bounds, tree->nodes[object->tree_leaf].box)) {
    aabb2d_remove_leaf(tree, object->tree_leaf);
    // The box changes only while the leaf is out of the tree, and the same node goes back in, so
    // tree_leaf stays valid.
    tree->nodes[object->tree_leaf].box = aabb2d_fatten(bounds, kTreeLeafMargin);
    aabb2d_insert_leaf(tree, object->tree_leaf);
  }
  view_reach_add(&race_state.scene_batches.movable_reach, tree->nodes[object->tree_leaf].box,
                 object->bounds_min, object->bounds_max);
}

void activation_insert(ActivationMap& map, DynamicSceneryObject* object) {
  const std::pair<uint32_t, DynamicSceneryObject*> entry{object->body->serial, object};
  auto at = std::lower_bound(map.entries.begin(), map.entries.end(), entry,
                             [](const auto& a, const auto& b) { return a.first < b.first; });
  // A serial already present is left as it is, so repeated calls add one entry.
  if (at == map.entries.end() || at->first != entry.first) map.entries.insert(at, entry);
}

bool activation_contains(const ActivationMap& map, const RigidBody* body) {
  auto at = std::lower_bound(map.entries.begin(), map.entries.end(), body->serial,
                             [](const auto& a, uint32_t serial) { return a.first < serial; });
  return at != map.entries.end() && at->first == body->serial;
}

// The body's place in the world's body list (ascending serial), or -1.
int find_body(const RigidBody* body) {
  const AlignedArray<RigidBody*>& bodies = phys_world->bodies;
  int low = 0, high = bodies.size();
  while (low < high) {
    const int mid = (low + high) / 2;
    if (bodies[mid]->serial < body->serial) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // low is now the first body whose serial is not smaller, or the size when there is none, so the
  // pointer comparison decides.
  return low < bodies.size() && bodies[low] == body ? low : -1;
}

bool is_movable(const RigidBody* body) {
  // Bodies with no tag, or with a tag that has no owner, are left alone by the step and the reset.
  const auto* tag = static_cast<const ObjectTag*>(body->user_pointer);
  return tag && tag->owner;
}

}  // namespace

void race_movables_keep(DynamicSceneryObject* object) { activation_insert(race_state.activation, object); }

void race_movables_insert(DynamicSceneryObject* object) {
  const AxisBox bounds = model_update_dynamic_bounds(object).box;
  object->tree_leaf = aabb2d_insert(race_state.movable_tree, aabb2d_fatten(bounds, kTreeLeafMargin),
                                    static_cast<void*>(object));
}

void race_movables_step(const Vec2* cars, uint32_t car_count) {
  ActivationMap& map = race_state.activation;
  std::vector<DynamicSceneryObject*>& awake = map.awake;
  awake.clear();
  for (const auto& [serial, object] : map.entries) {
    model_sync_dynamic_object(object);
    // A body that has fallen asleep has had its last pose copied above and now drops out of the
    // map.
    if (object->body->activation_state == kActivationSleeping) continue;
    awake.push_back(object);
    refresh_leaf(object);
  }
  map.entries.clear();
  for (DynamicSceneryObject* object : awake) activation_insert(map, object);

  std::vector<RigidBody*>& removal = map.removal;
  removal.clear();
  for (RigidBody* body : phys_world->bodies) {
    if (is_movable(body) && !activation_contains(map, body)) removal.push_back(body);
  }

  MicroVector<void*>& near = map.near;
  near.clear();
  for (uint32_t i = 0; i < car_count; ++i)
    aabb2d_query_circle(race_state.movable_tree, cars[i].x, cars[i].y, kMovableNearDistance, &near);
  for (void* payload : near) {
    auto* object = static_cast<DynamicSceneryObject*>(payload);
    RigidBody* body = object->body;
    if (!body) continue;
    if (find_body(body) < 0) {
      phys_world->add_rigid_body(body, kRaceMovableGroup, kRaceMovableMask);
      // A sleeping body is added without an entry in the map, so if it still sleeps on the next
      // step it is a removal candidate, and being near a car is what keeps it in.
      if (body->activation_state != kActivationSleeping) activation_insert(map, object);
    } else {
      removal.erase(std::remove(removal.begin(), removal.end(), body), removal.end());
    }
  }
  // Removal waits until here because it changes the body list that the earlier loop walks and
  // find_body searches.
  for (RigidBody* body : removal) phys_world->remove_object(body);
}

void race_movables_reset() {
  race_state.activation.entries.clear();
  for (int i = phys_world->bodies.size() - 1; i >= 0; --i) {
    RigidBody* body = phys_world->bodies[i];
    if (is_movable(body)) phys_world->remove_object(body);
  }
  ObjectTree2D* tree = race_state.movable_tree;
  // The tree also holds objects whose bodies are not in the world, so scanning its nodes of height
  // 0 reaches bodies that the loop above did not.
  for (uint32_t node = 0; tree && node < tree->node_capacity; ++node) {
    if (tree->nodes[node].height != 0) continue;
    auto* object = static_cast<DynamicSceneryObject*>(tree->nodes[node].payload);
    if (!object || !object->body) continue;
    RigidBody* body = object->body;
    Transform pose;
    pose.basis = phys_quaternion_to_basis(
        Quaternion{object->rotation[0], object->rotation[1], object->rotation[2], object->rotation[3]});
    pose.origin = {object->position[0], object->position[1], object->position[2], 0.0f};
    body->set_world_transform(pose);
    // The interpolation transform is set too, so that it does not keep the pose from before the
    // reset.
    body->interpolation_world_transform = pose;
    body->linear_velocity = {};
    body->angular_velocity = {};
    body->total_force = {};
    body->deactivation_time = 0.0f;
    model_sync_dynamic_object(object);
    // Bodies are put to sleep to match the emptied map, except those marked always active.
    if (body->activation_state != kActivationSleeping && body->activation_state != kActivationAlwaysActive)
      body->activation_state = kActivationSleeping;
    refresh_leaf(object);
  }
}
