/*
 * Turns a track's scenery records into placed objects, wires, gates and physics bodies, and later
 * frees what the merged batches replace. Loading splits the records into static and movable
 * objects, clears vegetation under them, sets them on the hills and sorts the static ones into
 * race_state.scenery_groups by texture. Static physics and the scene batches read those groups, so
 * both must be built before the batched objects are freed. A load that fails returns false at once
 * and leaves the objects made so far in race_state.
 */
#include "common/race_scenery/race_scenery_load.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <numbers>
#include <vector>

#include "common/mesh/mesh.h"
#include "common/microstl/micro_hash_set.h"
#include "common/model/scenery_object.h"
#include "common/model/wire_batch.h"
#include "common/race/race_state.h"
#include "common/race_physics/race_registries.h"
#include "common/race_physics/race_world.h"
#include "common/race_scenery/pole_wires.h"
#include "common/race_scenery/race_movables.h"
#include "common/race_scenery/race_vegetation.h"
#include "common/resources/collision_table.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"
#include "common/track_document/track_document.h"
#include "platform/base/log.h"

namespace {

constexpr float kHillRaiseLimit = 20.0f;
constexpr float kDeckHeight = 2.0f;
constexpr int kWireCell = 100;  // a gate higher than this on a raised segment stands on the deck

// The static list of one scenery load; the objects belong to race_state once made.
struct Placing {
  MicroVector<SceneryObject*> statics;  // scenery and area bounds
  MicroVector<uint32_t> poles;          // indices of the electric poles in statics
};

// Groups keep the order in which their textures first appear. They hold plain pointers; the
// objects are owned elsewhere.
void add_to_group(SceneryObject* object) {
  auto& groups = race_state.scenery_groups;
  auto it = std::find_if(groups.begin(), groups.end(),
                         [&](const SceneryGroup& g) { return g.texture == object->texture; });
  if (it == groups.end()) it = groups.insert(groups.end(), SceneryGroup{object->texture, {}});
  it->objects.append(object);
}

// On success the object is already in race_state.placed_objects, which owns it: a caller must not
// append it there again, or it would be deleted twice. On failure it is deleted here and null is
// returned.
SceneryObject* new_static(uint32_t index, float x, float y, float z, const char* mesh, float heading) {
  auto* object = new SceneryObject;
  const float position[3] = {x, y, z};
  if (!model_init_object(object, index, position, mesh, heading)) {
    delete object;
    return nullptr;
  }
  race_state.placed_objects.append(object);
  return object;
}

// su and sv are -1 or 1 and choose the corner. With centre (10, 5), half sizes 2 and 1 and
// unrotated axes, corner(r, 1, -1) gives (12, 4).
Vec2 corner(const OrientedRect& r, float su, float sv) {
  return {r.centre.x + su * r.hx * r.u.x + sv * r.hy * r.v.x,
          r.centre.y + su * r.hx * r.u.y + sv * r.hy * r.v.y};
}

// The hill segments of every road, road by road in order: a long road has thousands of segments
// and few hills, and every static object looks through them.
std::vector<const RoadSegment*> hill_segments() {
  std::vector<const RoadSegment*> hills;
  for (const Road* road : race_state.roads) {
    for (const RoadSegment& segment : road->segments) {
      if (segment.level != 0) hills.push_back(&segment);
    }
  }
  return hills;
}

// The lowest ground under the footprint's centre and corners, at most 20 above the object: the first
// hill segment under its box that changes its height settles it.
void settle_on_hills(SceneryObject* object, const std::vector<const RoadSegment*>& hills) {
  for (const RoadSegment* segment : hills) {
    if (!geom_test_aabb_obb_overlap(object->footprint.box, segment->hill_outline)) continue;
    const OrientedRect& f = object->footprint;
    // The cap is applied once, as the corners can only lower z further. For an object at 0, a
    // centre over ground at 35 gives 20, and corners at 12, 14, 15 and 18 bring it down to 12.
    // Taking the lowest point keeps the object from hanging over the low side of a slope.
    float z = std::min(object->z + kHillRaiseLimit, phys_query_ground_height(f.centre.x, f.centre.y));
    for (const auto& [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
      const Vec2 c = corner(f, su, sv);
      z = std::min(z, phys_query_ground_height(c.x, c.y));
    }
    // This hill leaves the height as it was, so the next one under the box is tried.
    if (z == object->z) continue;
    object->z = z;
    // The heading is unchanged; the call is made for the new z.
    model_set_object_angle(object, object->heading);
    return;
  }
}

// The area runs from 0 to its size in cells, with the margin allowed on each side and the limits
// included. A NaN coordinate fails the comparisons and is rejected too.
bool inside_area(const SceneryRecord& r) {
  const float width = kAreaCell * static_cast<float>(area_width);
  const float height = kAreaCell * static_cast<float>(area_height);
  return r.x >= -kTrackAreaMargin && r.x <= width + kTrackAreaMargin && r.y >= -kTrackAreaMargin &&
         r.y <= height + kTrackAreaMargin;
}

bool place_movable(uint32_t index, const ThemeObject& theme_object, const SceneryRecord& r) {
  const float position[2] = {r.x, r.y};
  // A pile of 0 or less still gives one object.
  for (int32_t k = 0; k < std::max(theme_object.pile, 1); ++k) {
    auto* object = new DynamicSceneryObject;
    if (!model_init_dynamic_object(object, index, position, r.angle)) {
      delete object;
      return false;
    }
    race_state.movables.append(object);
    if (k > 0) {
      // The new object is already appended, so counting k back from the last entry gives the
      // pile's first object.
      const Mesh* first = race_state.movables[race_state.movables.size - 1 - k]->mesh;
      // Puts the object's underside at k mesh heights. With a mesh from -0.5 to 0.5 and k = 2, z
      // becomes 2 * 1 + 0.5 = 2.5 and the underside lies at 2.
      object->position[2] = static_cast<float>(k) * (first->z_max - first->z_min) - first->z_min;
    }
  }
  return true;
}

// S1 and S2: the blob's objects, static ones into the list and movable ones into race_state.
bool read_blob_objects(const Json& document, Placing& placing) {
  std::optional<SceneryBlob> blob = track_document_scenery(document);
  if (!blob) return false;
  const Theme& theme = *current_theme;
  uint32_t poles = 0;
  for (size_t i = 0; i < blob->records.size(); ++i) {
    const SceneryRecord& r = blob->records[i];
    std::optional<uint32_t> index = res_find_theme_object(theme, r.name);
    if (!index) {
      LOG("scenery: object %zu: theme %s has no object \"%s\"", i, theme.name, r.name);
      return false;
    }
    if (!inside_area(r)) {
      LOG("scenery: object %zu (%s) at %.1f, %.1f lies outside the track area", i, r.name, double(r.x),
          double(r.y));
      return false;
    }
    const ThemeObject& theme_object = *theme.object_table[*index];
    // Objects with several meshes (the gates) are placed by the race itself, by road width.
    if (theme_object.mesh_count > 1) {
      LOG("scenery: object %zu: \"%s\" cannot be placed from a track", i, r.name);
      return false;
    }
    const CollisionPhysics* entry =
        theme_object.mesh_count > 0 ? res_get_collision_physics(theme_object.meshes[0]) : nullptr;
    // A mass on an entry without a body shape (none, or a trimesh) would give a movable object no
    // body: such an object stands as a static one.
    const bool movable =
        entry && entry->mass > 0 && entry->type != COLLISION_NONE && entry->type != COLLISION_TRIMESH;
    if (movable) {
      if (!place_movable(*index, theme_object, r)) return false;
      continue;
    }
    SceneryObject* object = new_static(*index, r.x, r.y, 0.0f, nullptr, r.angle);
    if (!object) return false;
    if (std::strcmp(r.name, "electric_pole") == 0) {
      if (++poles > kTrackMaxPoles) {
        LOG("scenery: more than %u electric poles", kTrackMaxPoles);
        return false;
      }
      // The size before the append is the index the pole is about to get, so this must come before
      // the append below.
      placing.poles.append(placing.statics.size);
    }
    placing.statics.append(object);
  }
  return true;
}

// S7 to S9: tree, trees cleared, hills, bodies.
void place_movables() {
  for (DynamicSceneryObject* object : race_state.movables) {
    // The bounds are updated here, before the insertion that makes the leaf from the footprint.
    // The returned rectangle also clears the vegetation under the object.
    race_clear_scenery_in_rect(model_update_dynamic_bounds(object));
    race_movables_insert(object);
  }
  MicroPtrSet<DynamicSceneryObject> raised;
  MicroVector<void*> found;
  for (const Road* road : race_state.roads) {
    for (const RoadSegment& segment : road->segments) {
      if (segment.level == 0) continue;
      found.clear();
      aabb2d_query_box(race_state.movable_tree, segment.hill_outline.box, &found);
      for (void* payload : found) {
        auto* object = static_cast<DynamicSceneryObject*>(payload);
        // An object can lie under several hill boxes. The height is added to its position, so a
        // second visit would raise it twice.
        if (!raised.insert(object)) continue;
        const OrientedRect f = model_update_dynamic_bounds(object);
        // The highest of the four corners is taken, unlike the lowest point for static objects, so
        // that no corner starts below the ground.
        float highest = phys_query_ground_height(corner(f, -1, -1).x, corner(f, -1, -1).y);
        for (const auto& [su, sv] : {std::pair{1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
          const Vec2 c = corner(f, su, sv);
          highest = std::max(highest, phys_query_ground_height(c.x, c.y));
        }
        // Added rather than assigned, to keep the height within a pile: an object at 2.5 over
        // ground at 7 ends at 9.5.
        object->position[2] += highest;
      }
    }
  }
  found.destroy();
  raised.destroy();
  // The bodies are added once the objects have their final height. An object left without a body
  // is skipped by the sync below.
  phys_add_movable_objects(race_state.movables.data, race_state.movables.size);
  for (DynamicSceneryObject* object : race_state.movables) {
    if (object->body) model_sync_dynamic_object(object);
  }
}

// S10: a gate of the theme's special model across road 0 at parameter t; null (logged) when the
// road's width there has no gate model.
SceneryObject* place_gate(ThemeSpecialObject model, float t) {
  const Road& road = *race_state.roads[0];
  const float h = road_get_height(road, t);
  // Segment i covers t from i to i + 1, and t is held to the road: 12.7 gives 12, -0.3 gives 0,
  // and 40 on a road of 40 segments gives 39. The road must have at least one segment, since size
  // - 1 is unsigned.
  const uint32_t i = std::min(static_cast<uint32_t>(std::floor(std::max(t, 0.0f))), road.segments.size - 1);
  const RoadSegment& segment = road.segments[i];
  const bool raised = segment.auto_bridge || segment.bridge;
  // Narrow roads share the smallest gate: a width of 6 asks for start8.mlz, or start9.mlz on a
  // raised segment. The cap at 99 keeps the number to two digits.
  const int32_t size = std::max(segment.width, raised ? 9 : 8);
  char name[48];
  race_format_name48(name, "start%d.mlz", std::min(size, 99));
  const ThemeObject& theme_object = current_theme->special_objects[model];
  bool has_model = false;
  for (int k = 0; k < theme_object.mesh_count; ++k)
    has_model |= std::strcmp(theme_object.meshes[k], name) == 0;
  if (!has_model) {
    LOG("scenery: no gate model %s for a road %d wide", name, segment.width);
    return nullptr;
  }
  const Vec2 position = road.eval(t);
  const Vec2 tangent = road.tangent(t);
  float heading = std::atan2(tangent.y, tangent.x);
  // A road driven towards lower t has its tangent pointing against the race, so the gate is turned
  // by half a turn.
  if (road.finish < road.start) heading -= std::numbers::pi_v<float>;
  // On a raised segment a height of 1.5 puts the gate at 0, while a height of 5 puts it on the
  // deck at 5 and adds the posts below. Elsewhere the gate takes the road's height.
  const float z = raised && h <= kDeckHeight ? 0.0f : h;
  SceneryObject* gate = new_static(static_cast<uint32_t>(model), position.x, position.y, z, name, heading);
  if (!gate) return nullptr;
  race_clear_scenery_in_rect(race_scale_rect(gate->footprint, gate->obb_scale));
  add_to_group(gate);
  if (raised && h > kDeckHeight) {
    const float at[2] = {position.x, position.y};
    float end_a[2], end_b[2];
    // The posts are extras: if the ends are not found or a post cannot be made, the gate still
    // counts as placed.
    if (res_get_start_gate_ends(name, at, heading, end_a, end_b)) {
      const float headings[2] = {heading, heading + std::numbers::pi_v<float>};
      const float* ends[2] = {end_a, end_b};
      for (int k = 0; k < 2; ++k) {
        SceneryObject* post =
            new_static(THEME_OBJECT_PODSLOUPEK, ends[k][0], ends[k][1], h, nullptr, headings[k]);
        if (post) add_to_group(post);
      }
    }
  }
  return gate;
}

// The start gate is placed but not handed back, as the triggers need only the checkpoints and the
// finish. Checkpoints keep the road's order, and one gate that cannot be placed fails the load.
bool place_gates(RaceGates* gates) {
  const Road& road = *race_state.roads[0];
  if (!place_gate(THEME_OBJECT_START, road.start)) return false;
  gates->finish = place_gate(THEME_OBJECT_CIL, road.finish);
  if (!gates->finish) return false;
  for (float t : road.checkpoints) {
    SceneryObject* gate = place_gate(THEME_OBJECT_CHECK, t);
    if (!gate) return false;
    gates->checkpoints.append(gate);
  }
  return true;
}

// S5: the poles turned across their wires, their second cross-arms placed, the wire batch built.
void string_wires(Placing* placing) {
  const uint32_t before = placing->statics.size;
  std::vector<MicroVector<Point4>> wires = scenery_build_batches(&placing->statics, placing->poles);
  // The cross-arms were appended to statics without going through new_static, so they are handed
  // to their owner here. Starting at the old size leaves out the objects that are owned already.
  for (uint32_t i = before; i < placing->statics.size; ++i)
    race_state.placed_objects.append(placing->statics[i]);
  race_state.scene_batches.wires =
      model_build_wire_batch(kWireCell, wires.data(), static_cast<uint32_t>(wires.size()));
}

// The trees that survived go with the static objects of their texture.
void group_vegetation() {
  ObjectTree2D* tree = race_state.vegetation_tree;
  for (uint32_t node = 0; node < tree->node_capacity; ++node) {
    // Leaves have height 0; other nodes carry no object to group.
    if (tree->nodes[node].height != 0) continue;
    auto* object = static_cast<SceneryObject*>(tree->nodes[node].payload);
    if (object->mesh) add_to_group(object);
  }
}

}  // namespace

bool race_load_scenery(const Json& document, RaceGates* gates) {
  Placing placing;
  if (!read_blob_objects(document, placing)) return false;
  MicroVector<SceneryObject*> bounds = res_build_area_bounds();
  for (SceneryObject* object : bounds) {
    // The bounds were not made by new_static, so they are registered with their owner here;
    // destroying the list below leaves the objects alone.
    race_state.placed_objects.append(object);
    placing.statics.append(object);
  }
  bounds.destroy();

  const std::vector<const RoadSegment*> hills = hill_segments();
  for (SceneryObject* object : placing.statics) {
    race_clear_scenery_in_rect(race_scale_rect(object->footprint, object->obb_scale));
    settle_on_hills(object, hills);
  }
  // Runs after the poles have their final height and before the grouping, so that the added
  // cross-arms are grouped with the rest.
  string_wires(&placing);
  for (SceneryObject* object : placing.statics) add_to_group(object);
  place_movables();
  if (!place_gates(gates)) return false;
  // Static objects, movable objects and gates have cleared their ground by now. Grouping the
  // vegetation any earlier could leave a removed tree in a group.
  race_settle_vegetation_on_hills();
  group_vegetation();
  return true;
}

// Joins the groups into one flat array for the physics. Only the array is released afterwards, not
// the objects. It needs the groups filled, so it must run before race_free_batched_objects, which
// also deletes objects the gates point to.
void race_build_static_physics(const RaceGates& gates) {
  MicroVector<SceneryObject*> combined;
  for (const SceneryGroup& group : race_state.scenery_groups) {
    for (SceneryObject* object : group.objects) combined.append(object);
  }
  phys_build_static_scenery(combined.data, combined.size);
  combined.destroy();
  phys_add_gate_triggers(gates.checkpoints.data, gates.checkpoints.size, gates.finish);
  phys_add_area_walls();
}

void (*race_placed_objects_observer)() = nullptr;

void race_free_batched_objects() {
  // Called before anything is freed, so the observer can still read the objects.
  if (race_placed_objects_observer) race_placed_objects_observer();
  for (SceneryGroup& group : race_state.scenery_groups) group.objects.destroy();
  race_state.scenery_groups.clear();
  MicroVector<SceneryObject*>& placed = race_state.placed_objects;
  uint32_t kept = 0;
  for (SceneryObject* object : placed) {
    if (object->foliage_mesh) {
      // Compacts in place: kept never passes the entry being read, so no unread pointer is
      // overwritten. If A and C of A, B, C have a foliage mesh, B is deleted and the list becomes
      // A, C with size 2.
      placed[kept++] = object;
    } else {
      delete object;
    }
  }
  placed.size = kept;
}
