#include "common/physics/max_dot.h"

#include <cmath>
#include <limits>

int phys_max_dot(const Vector3* points, const Vector3& direction, int count, float* best_dot) {
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  float best[4] = {kNone, kNone, kNone, kNone};
  int index[4] = {-1, -1, -1, -1};
  // Four independent lanes, so the loop body maps onto one vector register.
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      float d = phys_dot(points[i + lane], direction);
      if (d > best[lane]) {
        best[lane] = d;
        index[lane] = i + lane;
      }
    }
  }
  for (int lane = 0; i < count; ++i, ++lane) {
    float d = phys_dot(points[i], direction);
    if (d > best[lane]) {
      best[lane] = d;
      index[lane] = i;
    }
  }
  for (int low = 0; low < 2; ++low) {
    if (best[low + 2] > best[low]) {
      best[low] = best[low + 2];
      index[low] = index[low + 2];
    }
  }
  int winner = best[1] > best[0] ? 1 : 0;
  *best_dot = best[winner];
  return index[winner];
}

int phys_linear_support_scan(const Vector3* points, const Vector3& direction, int count, float* best_dot) {
  float best = -std::numeric_limits<float>::max();
  int index = -1;
  for (int i = 0; i < count; ++i) {
    float d = phys_dot(points[i], direction);
    if (best < d) index = i;
    best = std::fmax(d, best);
  }
  *best_dot = best;
  return index;
}
