// The race's collision world of a long track: a 600-segment road looping twice around an 8 x 8 area
// (hills on four segments in ten, bridge runs, automatic bridges where the loops cross), 1,600 placed
// scenery objects of the bundle's models off the road, 40 movable objects, and 2 test cars driving
// around the loop. Reports the build time (phys_init and every builder) and the median and worst step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "common/mesh/mesh.h"
#include "common/model/scenery_object.h"
#include "common/physics/concave_shapes.h"
#include "common/physics/dynamics_world.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/rigid_body.h"
#include "common/race_physics/collider_queue.h"
#include "common/race_physics/race_world.h"
#include "common/resources/collision_table.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road_build.h"
#include "tests/support/physics_scenario.h"

namespace {

constexpr float kCentre = 1600.0f;
// Mean radius. The sine in the constructor moves the road up to 150 units either way, so its
// points lie between 1,050 and 1,350, inside the ring from 900 to 1,500 that the scenery leaves
// free.
constexpr float kLoopRadius = 1200.0f;

// Holds the road and the placed objects the collision world is built from. The unique_ptr vectors
// own the objects; the two lists borrow them as raw pointers, the form the builders take.
// build_world and destroy_world come in pairs and may be repeated.
struct Track {
  Road road;
  std::vector<std::unique_ptr<SceneryObject>> scenery;
  std::vector<std::unique_ptr<DynamicSceneryObject>> movables;
  std::vector<SceneryObject*> scenery_list;
  std::vector<DynamicSceneryObject*> movable_list;

  Track() {
    static Theme empty_theme;
    current_theme = &empty_theme;
    hill_slope_rings = 11;
    area_width = area_height = 8;
    res_load_collision_table("collision_physics.json");
    // 300 points make one turn, so 601 points go round twice. The radius wave repeats after about
    // 126 points, which does not fit evenly into a turn, so the laps differ and cross: point 0
    // lies at radius 1,200, point 300 at the same angle at about 1,298.
    for (int i = 0; i <= 600; ++i) {
      const float a = static_cast<float>(i) * 6.2831853f / 300.0f;
      const float r = kLoopRadius + 150.0f * std::sin(static_cast<float>(i) * 0.05f);
      road_append_point(&road, {kCentre + r * std::cos(a), kCentre + r * std::sin(a)});
    }
    for (uint32_t i = 0; i < road.segments.size; ++i) {
      RoadSegment& s = road.segments[i];
      // Levels run from 2 to 4, never 0, which build_world takes as no hill: segment 0 gets 2,
      // segment 1 gets 3, segment 12 gets 2.
      if (i % 10 < 4) s.level = static_cast<int32_t>(2 + i % 3);
      if (i % 30 == 20 || i % 30 == 21) s.bridge = 1;
    }
    road_update_borders(&road, 0, static_cast<int32_t>(road.segments.size));
    MicroHashSet rows;
    for (uint32_t i = 0; i < road.segments.size; ++i) rows.insert(static_cast<int32_t>(i));
    road_build_geometry(&road, rows);

    // Scenery inside and outside the loop's band, on a jittered grid.
    const char* models[] = {"forest_tree1_trunk.mlz", "forest_tree2_trunk.mlz", "forest_fence.mlz",
                            "forest_rock.mlz",        "forest_shed.mlz",        "forest_log_pile.mlz"};
    uint32_t seed = 12345;
    // The fixed seed gives the same scenery in each run. The unsigned product wraps at 32 bits,
    // and its upper 24 bits over 2^24 give a value from 0 to just below 1, exact in a float. The
    // first call returns about 0.0204.
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int gx = 0; gx < 64 && scenery.size() < 1600; ++gx) {
      for (int gy = 0; gy < 64 && scenery.size() < 1600; ++gy) {
        const float x = 50.0f * static_cast<float>(gx) + 50.0f * next();
        const float y = 50.0f * static_cast<float>(gy) + 50.0f * next();
        const float d = std::hypot(x - kCentre, y - kCentre);
        if (d > 900.0f && d < 1500.0f) continue;
        auto object = std::make_unique<SceneryObject>();
        *object = SceneryObject{};
        object->mesh = res_get_mesh(models[scenery.size() % 6], false);
        object->position[0] = x;
        object->position[1] = y;
        object->heading = 6.2831853f * next();
        // The pointer is taken before the move, which leaves object null; the heap object keeps
        // its address while the vectors grow.
        scenery_list.push_back(object.get());
        scenery.push_back(std::move(object));
      }
    }
    for (int i = 0; i < 40; ++i) {
      auto object = std::make_unique<DynamicSceneryObject>();
      *object = DynamicSceneryObject{};
      object->mesh = res_get_mesh(i % 2 ? "forest_haybale.mlz" : "forest_sign_km.mlz", false);
      const float a = 0.05f + 0.15f * static_cast<float>(i);
      const float r = kLoopRadius + 30.0f;
      const float position[3] = {kCentre + r * std::cos(a), kCentre + r * std::sin(a), 1.0f};
      std::copy(position, position + 3, object->position);
      object->rotation[3] = 1.0f;
      movable_list.push_back(object.get());
      movables.push_back(std::move(object));
    }
  }

  // Also empties the mesh cache and collision table, which are global, so two Tracks must not
  // overlap. destroy_world has to run first, as it needs movable_list.
  ~Track() {
    road_destroy(&road);
    res_release_all_meshes();
    collision_table.destroy();
  }

  // What the track load does, in its order.
  void build_world() {
    phys_init();
    phys_add_ground_plane();
    ColliderQueue* queue = phys_collider_queue_create();
    VertexWeldMap* map = phys_weld_map_create();
    const uint32_t n = road.segments.size;
    // Joins neighbouring hill segments into one range, both ends included: segments 0 to 3 make
    // the first range, 10 to 13 the next. Setting s to end lets the loop go on behind the range.
    for (uint32_t s = 0; s < n; ++s) {
      if (road.segments[s].level == 0) continue;
      uint32_t end = s;
      while (end + 1 < n && road.segments[end + 1].level != 0) ++end;
      phys_build_road_range(queue, map, s, end, &road);
      s = end;
    }
    phys_weld_map_destroy(map);
    // Read before the next builder queues more, so it marks where the hill colliders end. The
    // movable objects are added between those and the rest, and the later call passes the full
    // queue size, not the remainder.
    const uint32_t hills = phys_collider_queue_size(queue);
    Road* roads[] = {&road};
    phys_build_road_colliders(queue, roads, 1);
    phys_collider_queue_start(queue);
    phys_collider_queue_add_to_world(queue, hills);
    phys_add_movable_objects(movable_list.data(), static_cast<uint32_t>(movable_list.size()));
    phys_collider_queue_add_to_world(queue, phys_collider_queue_size(queue));
    phys_collider_queue_destroy(queue);
    phys_build_static_scenery(scenery_list.data(), static_cast<uint32_t>(scenery_list.size()));
    phys_add_area_walls();
  }

  void destroy_world() {
    for (DynamicSceneryObject* object : movable_list) {
      phys_destroy_movable_body(object->body);
      object->body = nullptr;
    }
    phys_shutdown();
  }
};

// Triangles of the hill and bridge colliders: the mesh colliders placed at the identity.
double road_collider_triangles() {
  double triangles = 0;
  for (const CollisionObject* object : phys_world->objects) {
    const auto* mesh = dynamic_cast<const BvhTriangleMeshShape*>(object->collision_shape);
    if (mesh && phys_length2(object->world_transform.origin) == 0.0f)
      triangles += mesh->mesh_interface->indices.size() / 3;
  }
  return triangles;
}

// Times build_world alone. The counters are read while timing is paused and before destroy_world,
// because they need the live phys_world.
void BM_RaceWorldBuild(benchmark::State& state) {
  Track track;
  for (auto _ : state) {
    track.build_world();
    state.PauseTiming();
    state.counters["colliders"] = static_cast<double>(phys_world->objects.size());
    state.counters["road_triangles"] = road_collider_triangles();
    track.destroy_world();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RaceWorldBuild)->Unit(benchmark::kMillisecond);

void BM_RaceWorldStep(benchmark::State& state) {
  Track track;
  track.build_world();
  for (DynamicSceneryObject* object : track.movable_list) {
    if (object->body) phys_world->add_rigid_body(object->body, kRaceMovableGroup, kRaceMovableMask);
  }
  std::vector<double> micros;
  {
    // The enclosing braces end the scenario and its cars before destroy_world takes down the world
    // they use.
    PhysicsScenario scenario(phys_world);
    TestCarDesc desc;
    // The hull reaches below the wheel mounts, so that a car landing on its belly after a jump still
    // finds the ground with its wheels.
    desc.hull_bottom = -0.2f;
    const float start_x = kCentre + kLoopRadius;
    const float lift = desc.wheel_radius + desc.rest_length + 0.3f;
    TestCar* cars[] = {
        scenario.add_test_car(
            desc, {start_x - 2.0f, kCentre, phys_query_ground_height(start_x - 2.0f, kCentre) + lift}, 0.0f),
        scenario.add_test_car(
            desc, {start_x + 2.0f, kCentre, phys_query_ground_height(start_x + 2.0f, kCentre) + lift}, 0.0f)};
    CarStepInput input{.gas = true, .race_state = 2, .surface = "asphalt", .condition = 1.0f};
    scenario.step(30);
    float travelled = 0.0f;
    for (auto _ : state) {
      // The measured span covers steering and driving both cars as well as the world step.
      auto start = std::chrono::steady_clock::now();
      for (TestCar* car : cars) {
        // Steer towards the loop's tangent, pulled back onto its mean radius: the cars circle along the
        // road over its hills and bridges.
        const Vector3& p = car->chassis->world_transform.origin;
        const float dx = p.x - kCentre, dy = p.y - kCentre;
        const float r = std::hypot(dx, dy);
        const float pull = std::clamp((r - kLoopRadius) / 50.0f, -1.0f, 1.0f);
        // The tangent (-dy, dx) / r minus pull times the outward direction (dx, dy) / r. On the
        // mean radius pull is 0 and the car follows the tangent. At 50 units outside, on the +x
        // side, pull is 1 and the wanted direction is (-1, 1), 45 degrees inwards.
        const float want_x = -dy / r - pull * dx / r, want_y = dx / r - pull * dy / r;
        const Vector3 forward = car->chassis->world_transform.basis * Vector3{0.0f, 1.0f, 0.0f, 0.0f};
        // The z part of forward × want, positive when the wanted direction lies to the left:
        // forward (0, 1) and want (-1, 1) give 1. Within ±0.05 neither button is pressed.
        const float turn = forward.x * want_y - forward.y * want_x;
        input.left = turn > 0.05f;
        input.right = turn < -0.05f;
        scenario.drive(car, input);
      }
      scenario.step();
      auto end = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      travelled += phys_length(cars[0]->chassis->linear_velocity) * kPhysStep;
    }
    const Vector3 last = cars[0]->chassis->world_transform.origin;
    state.counters["car_travel_m"] = travelled;
    state.counters["car_end_radius"] = std::hypot(last.x - kCentre, last.y - kCentre);
    state.counters["car_end_z"] = last.z;
  }
  track.destroy_world();
  // Sorting puts the median in the middle and the worst step last; the fixed iteration count keeps
  // the vector from being empty.
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["worst_us"] = micros.back();
}
// A minute of race.
BENCHMARK(BM_RaceWorldStep)->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace
