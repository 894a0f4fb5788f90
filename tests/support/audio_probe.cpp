/*
 * Each measure walks the buffer once, and an empty one gives 0.
 */
#include "tests/support/audio_probe.h"

#include <algorithm>
#include <cmath>

int audio_zero_crossings(const std::vector<float>& frames) {
  int count = 0;
  // Zero counts as non-negative: -1, 0, 1 has one crossing and 1, 0, 1 has none.
  for (size_t i = 1; i < frames.size(); ++i) count += (frames[i - 1] < 0) != (frames[i] < 0) ? 1 : 0;
  return count;
}

float audio_peak(const std::vector<float>& frames) {
  float peak = 0;
  for (float v : frames) peak = std::max(peak, std::fabs(v));
  return peak;
}

float audio_rms(const std::vector<float>& frames) {
  double sum = 0;
  for (float v : frames) sum += double(v) * v;
  return frames.empty() ? 0.0f : float(std::sqrt(sum / double(frames.size())));
}
