// The quantized BVH over a road-sized mesh: building it over 100,000 triangles (goal: under 100 ms,
// since road trees are built while a track loads) and the box and ray queries the race runs on it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/physics/collision_shape.h"
#include "common/physics/indexed_triangle_mesh.h"
#include "common/physics/quantized_bvh.h"

namespace {

constexpr int kGridSide = 224;  // 224² squares of two triangles: 100,352 triangles
constexpr float kCellSize = 2.0f;

// Rolling terrain: a regular grid whose heights vary smoothly, like a long stretch of hill road.
struct Terrain {
  IndexedTriangleMesh mesh;
  Vector3 aabb_min;
  Vector3 aabb_max;

  Terrain() {
    for (int y = 0; y <= kGridSide; ++y) {
      for (int x = 0; x <= kGridSide; ++x) {
        float height = 3.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f);
        mesh.add_vertex({x * kCellSize, y * kCellSize, height});
      }
    }
    for (int y = 0; y < kGridSide; ++y) {
      for (int x = 0; x < kGridSide; ++x) {
        int a = y * (kGridSide + 1) + x, b = a + 1, c = a + kGridSide + 2, d = a + kGridSide + 1;
        for (int i : {a, b, c, a, c, d}) mesh.add_index(static_cast<uint16_t>(i));
      }
    }
    aabb_min = {0.0f, 0.0f, -3.0f};
    aabb_max = {kGridSide * kCellSize, kGridSide * kCellSize, 3.0f};
  }
};

const Terrain& terrain() {
  static const Terrain* shared = new Terrain;
  return *shared;
}

const QuantizedBvh& terrain_tree() {
  static QuantizedBvh* shared = [] {
    auto* bvh = new QuantizedBvh;
    phys_optimized_bvh_build(bvh, &terrain().mesh, terrain().aabb_min, terrain().aabb_max);
    return bvh;
  }();
  return *shared;
}

class CountingCallback : public TriangleCallback {
 public:
  void process_triangle(const Vector3*, int, int) override { ++count; }
  long count = 0;
};

void BM_BvhBuild(benchmark::State& state) {
  const Terrain& t = terrain();
  for (auto _ : state) {
    QuantizedBvh bvh;
    phys_optimized_bvh_build(&bvh, &t.mesh, t.aabb_min, t.aabb_max);
    benchmark::DoNotOptimize(bvh.current_node_index);
  }
  state.counters["triangles"] = static_cast<double>(t.mesh.parts[0].triangle_count);
}
BENCHMARK(BM_BvhBuild)->Unit(benchmark::kMillisecond);

// A car-sized box (4 × 4 × 3 m) at random places on the terrain.
void BM_BvhBoxQuery(benchmark::State& state) {
  const QuantizedBvh& bvh = terrain_tree();
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> position(0.0f, kGridSide * kCellSize - 4.0f);
  std::vector<Vector3> corners(1024);
  for (Vector3& c : corners) c = {position(rng), position(rng), -1.5f};
  CountingCallback callback;
  size_t i = 0;
  for (auto _ : state) {
    const Vector3& low = corners[i++ % corners.size()];
    phys_bvh_report_aabb_overlap(&bvh, {&terrain().mesh, &callback}, low, low + Vector3{4.0f, 4.0f, 3.0f});
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["triangles per query"] = static_cast<double>(callback.count) / state.iterations();
}
BENCHMARK(BM_BvhBoxQuery);

// Wheel-style rays: straight down through the terrain from 5 m above to 5 m below.
void BM_BvhRayQuery(benchmark::State& state) {
  const QuantizedBvh& bvh = terrain_tree();
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> position(0.0f, kGridSide * kCellSize);
  std::vector<Vector3> starts(1024);
  for (Vector3& s : starts) s = {position(rng), position(rng), 5.0f};
  CountingCallback callback;
  size_t i = 0;
  for (auto _ : state) {
    const Vector3& start = starts[i++ % starts.size()];
    phys_bvh_report_ray_overlap(&bvh, {&terrain().mesh, &callback}, start, start - Vector3{0.0f, 0.0f, 10.0f},
                                0, bvh.current_node_index);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["triangles per query"] = static_cast<double>(callback.count) / state.iterations();
}
BENCHMARK(BM_BvhRayQuery);

}  // namespace
