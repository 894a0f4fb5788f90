#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Times one call per repetition in milliseconds and reports only the aggregates of the repetitions
// with their worst (what a player feels as a dropped frame).
inline void bench_time_each_call(benchmark::internal::Benchmark* bench) {
  bench->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->ComputeStatistics(
          "worst",
          [](const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); })
      ->ReportAggregatesOnly(true);
}
