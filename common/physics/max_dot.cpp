/*
 * Finds the point farthest along a direction, either in four interleaved lanes or by a plain scan.
 * The lane version takes whole groups of four, with SSE2 where available, then the leftover
 * points, and finally reduces the four lane winners to one. Both build variants must keep the same
 * comparisons, or ties would pick different points.
 */
#include "common/physics/max_dot.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

int phys_max_dot(const Vector3* points, const Vector3& direction, int count, float* best_dot) {
  constexpr float kNone = -std::numeric_limits<float>::infinity();
  float best[4] = {kNone, kNone, kNone, kNone};
  int index[4] = {-1, -1, -1, -1};
  int i = 0;
#if defined(__SSE2__)
  // Four independent lanes in one vector register: the products are summed x, y, z in that order and
  // compared strictly, as the scalar lanes below do, so the winner is the same bit for bit.
  const __m128 dx = _mm_set1_ps(direction.x), dy = _mm_set1_ps(direction.y), dz = _mm_set1_ps(direction.z);
  __m128 lane_best = _mm_set1_ps(kNone);
  __m128i lane_index = _mm_set1_epi32(-1);
  __m128i indices = _mm_setr_epi32(0, 1, 2, 3);
  const __m128i four = _mm_set1_epi32(4);
  for (; i + 4 <= count; i += 4) {
    // Aligned loads rely on the 16-byte alignment of Vector3. The transpose turns four points into
    // one register per component; ws then holds the unused w values.
    __m128 xs = _mm_load_ps(&points[i].x), ys = _mm_load_ps(&points[i + 1].x);
    __m128 zs = _mm_load_ps(&points[i + 2].x), ws = _mm_load_ps(&points[i + 3].x);
    _MM_TRANSPOSE4_PS(xs, ys, zs, ws);
    const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(xs, dx), _mm_mul_ps(ys, dy)), _mm_mul_ps(zs, dz));
    const __m128 better = _mm_cmpgt_ps(d, lane_best);
    // The comparison mask selects the new value where it is greater and keeps the old one
    // elsewhere; a NaN compares false and keeps the old.
    lane_best = _mm_or_ps(_mm_and_ps(better, d), _mm_andnot_ps(better, lane_best));
    const __m128i take = _mm_castps_si128(better);
    lane_index = _mm_or_si128(_mm_and_si128(take, indices), _mm_andnot_si128(take, lane_index));
    indices = _mm_add_epi32(indices, four);
  }
  _mm_storeu_ps(best, lane_best);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(index), lane_index);
#else
  for (; i + 4 <= count; i += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      float d = phys_dot(points[i + lane], direction);
      if (d > best[lane]) {
        best[lane] = d;
        index[lane] = i + lane;
      }
    }
  }
#endif
  // Here i is a multiple of 4 and at most three points remain, so lane is again the index modulo
  // 4.
  for (int lane = 0; i < count; ++i, ++lane) {
    float d = phys_dot(points[i], direction);
    if (d > best[lane]) {
      best[lane] = d;
      index[lane] = i;
    }
  }
  // Products 5, 7, 7, 5 give index 2: lane 2 replaces lane 0, and lane 1 then only ties with it.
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
    // The comparison must come before best is updated, since afterwards best could not be less
    // than d.
    if (best < d) index = i;
    best = std::fmax(d, best);
  }
  *best_dot = best;
  return index;
}
