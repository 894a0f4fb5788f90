#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "common/microstl/micro_hash_set.h"
#include "common/resources/theme.h"
#include "common/road/road_build.h"
#include "common/texture/texture_cache.h"

namespace {

// A theme whose textures are entered in the cache beforehand, so the builder needs no GL context.
template <typename Entry>
void add_entry(MicroVector<Entry>& entries, const char* name) {
  Entry entry;
  std::snprintf(entry.name, sizeof entry.name, "%s", name);
  std::snprintf(entry.texture, sizeof entry.texture, "bench-%s.jpg", name);
  texture_cache.insert_or_assign(entry.texture, TextureInfo{GLuint(entries.size + 1), 4, 4, 0});
  entries.append(entry);
}

Theme* bench_theme() {
  static Theme* theme = [] {
    Theme* t = new Theme();
    add_entry(t->road_surfaces, "asphalt");
    add_entry(t->road_surfaces, "gravel");
    add_entry(t->road_borders, "kerb");
    add_entry(t->surfaces, "grass");
    add_entry(t->surfaces, "sand");
    return t;
  }();
  return theme;
}

void name_segment(RoadSegment* s, const char* type, const char* side) {
  road_copy_name(s->road_type, type);
  road_copy_name(s->left_border, "kerb");
  road_copy_name(s->right_border, "kerb");
  road_copy_name(s->left_side, side);
  road_copy_name(s->right_side, side);
}

// A 200-segment road winding east in loops that cross the road's own earlier stretches (automatic
// bridges), with a user bridge run and hills every 40 segments and changing surfaces.
void make_bench_road(Road* road) {
  for (int i = 0; i <= 200; ++i) {
    float a = float(i) * 0.45f;
    road_append_point(road, {float(i) * 14.0f + 90.0f * std::cos(a), 90.0f * std::sin(a)});
  }
  for (uint32_t i = 0; i < road->segments.size; ++i) {
    RoadSegment& s = road->segments[i];
    name_segment(&s, i % 25 < 12 ? "asphalt" : "gravel", i % 17 < 9 ? "grass" : "sand");
    if (i % 40 == 10 || i % 40 == 11) s.bridge = 1;
    if (i % 40 >= 25 && i % 40 <= 28) s.level = int32_t(2 + i % 3);
  }
  road_update_borders(road, 0, int32_t(road->segments.size));
}

void build_everything(Road* road) {
  MicroHashSet rows;
  for (uint32_t i = 0; i < road->segments.size; ++i) rows.insert(int32_t(i));
  road_build_geometry(road, rows);
}

// The long road: 8,192 points (the most a road may have) in four rows of loops 14 units apart that
// cross their own earlier stretches (automatic bridges), joined by 400-unit straights, with changing
// surfaces and no user bridges or hills.
void make_long_road(Road* road) {
  constexpr int kPoints = 8192, kPerRow = 2048;
  for (int i = 0; i < kPoints; ++i) {
    int row = i / kPerRow, along = i % kPerRow;
    int column = row % 2 == 0 ? along : kPerRow - 1 - along;
    float a = float(i) * 0.45f;
    road_append_point(
        road, {float(column) * 14.0f + 90.0f * std::cos(a), float(row) * 400.0f + 90.0f * std::sin(a)});
  }
  for (uint32_t i = 0; i < road->segments.size; ++i) {
    name_segment(&road->segments[i], i % 25 < 12 ? "asphalt" : "gravel", i % 17 < 9 ? "grass" : "sand");
  }
  road_update_borders(road, 0, int32_t(road->segments.size));
}

// Builds every row of the road over and over.
void build_full(benchmark::State& state, void (*make)(Road*), int32_t rings) {
  current_theme = bench_theme();
  hill_slope_rings = rings;
  Road road;
  make(&road);
  for (auto _ : state) build_everything(&road);
  uint32_t bridges = 0;
  for (const RoadSegment& s : road.segments) bridges += s.auto_bridge;
  state.counters["auto_bridges"] = bridges;
  road_destroy(&road);
}

// What the editor does on every drag step: move a point, recompute the handles and outlines, and
// rebuild the four segments whose curve the point's handles change.
void drag_point(benchmark::State& state, void (*make)(Road*), int32_t moved) {
  current_theme = bench_theme();
  hill_slope_rings = 2;
  Road road;
  make(&road);
  build_everything(&road);
  float dy = 0.5f;
  MicroVector<int32_t> rebuilt;
  for (auto _ : state) {
    road.points[moved].position.y += dy;
    dy = -dy;
    road.calchandles(uint32_t(moved) - 1, uint32_t(moved) + 1);
    road_update_borders(&road, moved - 2, moved + 2);
    MicroHashSet rows;
    for (int32_t i = moved - 2; i <= moved + 1; ++i) rows.insert(i);
    road_build_geometry(&road, rows, &rebuilt);
  }
  state.counters["rows"] = rebuilt.size;
  road_destroy(&road);
}

void BM_RoadBuildFull(benchmark::State& state) { build_full(state, make_bench_road, 11); }
BENCHMARK(BM_RoadBuildFull)->Unit(benchmark::kMillisecond);

void BM_RoadRebuildAfterMovingOnePoint(benchmark::State& state) { drag_point(state, make_bench_road, 100); }
BENCHMARK(BM_RoadRebuildAfterMovingOnePoint)->Unit(benchmark::kMicrosecond);

void BM_LongRoadBuildFull(benchmark::State& state) { build_full(state, make_long_road, 11); }
BENCHMARK(BM_LongRoadBuildFull)->Unit(benchmark::kMillisecond);

void BM_LongRoadDragRebuild(benchmark::State& state) { drag_point(state, make_long_road, 4100); }
BENCHMARK(BM_LongRoadDragRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
