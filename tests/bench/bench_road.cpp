/*
 * Times loading a road from its JSON dictionary, turning an arc length into a curve parameter, and
 * finding the parameter nearest to a point. The timed roads are generated, saved to a dictionary
 * and loaded back, and each road is released with road_destroy.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/road/road_json.h"
#include "common/road/road_queries.h"

namespace {

// A winding main road of `points` points, 30 units apart, as a version 9 dictionary.
Json winding_road_dictionary(int points) {
  Road road;
  for (int i = 0; i < points; ++i) {
    float a = float(i) * 0.35f;
    road_append_point(&road, {float(i) * 30.0f, 80.0f * std::sin(a)});
  }
  road.finish = float(points - 1);
  Json dictionary = road_save_json(&road);
  road_destroy(&road);
  return dictionary;
}

void BM_RoadLoadJson(benchmark::State& state) {
  Json dictionary = winding_road_dictionary(int(state.range(0)));
  for (auto _ : state) {
    Road road;
    benchmark::DoNotOptimize(road_load_json(dictionary, &road));
    road_destroy(&road);
  }
}
BENCHMARK(BM_RoadLoadJson)->Arg(100)->Arg(1000);

void BM_SplineArcLengthLookups(benchmark::State& state) {
  Road road;
  road_load_json(winding_road_dictionary(1000), &road);
  float step = road.total_length / 997.0f;
  float s = 0;
  for (auto _ : state) {
    // The step is 1/997 of the length, so the lookups sweep the whole road and then start again at
    // 0.
    s = s + step > road.total_length ? 0 : s + step;
    benchmark::DoNotOptimize(road.arcval2t(s));
  }
  road_destroy(&road);
}
BENCHMARK(BM_SplineArcLengthLookups);

void BM_RoadFindNearestParam(benchmark::State& state) {
  Road road;
  road_load_json(winding_road_dictionary(int(state.range(0))), &road);
  // Fills the segments' samples from the road's arc tables before the timed queries, so the
  // copying is not measured.
  for (uint32_t i = 0; i < road.segments.size; ++i) road.segments[i].arc_samples.assign(road.arctables[i]);
  float x = 0;
  for (auto _ : state) {
    x = x > float(road.points.size) * 30.0f ? 0 : x + 17.0f;
    benchmark::DoNotOptimize(road_find_nearest_param(road, {x, 20.0f}));
  }
  road_destroy(&road);
}
BENCHMARK(BM_RoadFindNearestParam)->Arg(100)->Arg(1000);

}  // namespace
