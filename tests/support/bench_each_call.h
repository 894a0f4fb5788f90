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

// One run per repetition; reports the least, the median and the most of the repetitions for the time
// and every counter (on a shared machine the spread tells how far to trust the median).
inline void bench_min_median_max(benchmark::internal::Benchmark* bench) {
  bench->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->ComputeStatistics("min",
                          [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max",
                          [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
      ->ReportAggregatesOnly(true);
}
