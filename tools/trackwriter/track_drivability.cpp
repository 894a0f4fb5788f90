/*
 * Measures how sharply the main road of a track document bends where a car at speed has little
 * room: before checkpoints and the finish, and before and along bridges. Each check turns a road
 * parameter into a distance along the road, widens it by a run-up against the race's direction and
 * asks one helper for the tightest bend in that stretch. The race may run against the order of the
 * segments, so a sign taken from start and finish decides which side counts as before. Findings
 * gather as text lines.
 */
#include "tools/trackwriter/track_drivability.h"

#include <algorithm>
#include <cmath>

#include "common/road/road.h"
#include "common/road/road_json.h"
#include "common/utils/text.h"
#include "platform/base/json.h"

namespace {

constexpr float kSpan = 3.0f;  // metres either side over which a bend is measured

// The tightest bend radius of the road between two distances along it (either order).
struct Tightest {
  // Stays at 1e9 where no sampled place turns measurably, so a straight stretch passes any limit.
  float radius;
  float at;  // distance along the road
};

Tightest tightest_between(const Road& road, float from, float to) {
  const float lo = std::clamp(std::min(from, to), 0.0f, road.total_length);
  const float hi = std::clamp(std::max(from, to), 0.0f, road.total_length);
  Tightest found{1e9f, lo};
  for (float s = lo; s <= hi; s += 1.0f) {
    // The radius is arc length over angle turned: directions 6 m apart that differ by 0.1 radian
    // give 60 m.
    const Vec2 a = road.tangent(road.arcval2t(std::max(s - kSpan, 0.0f)));
    const Vec2 b = road.tangent(road.arcval2t(std::min(s + kSpan, road.total_length)));
    const float turned = std::fabs(std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y));
    const float radius = turned > 1e-6f ? 2.0f * kSpan / turned : 1e9f;
    if (radius < found.radius) found = {radius, s};
  }
  return found;
}

}  // namespace

std::vector<std::string> track_drivability_faults(const Json& document) {
  std::vector<std::string> faults;
  Road road;
  if (!document.is_object() || !document.contains("road") || !document["road"].is_array() ||
      document["road"].empty() || !road_load_main_json(document["road"][0], &road)) {
    faults.push_back("the main road does not load");
    return faults;
  }
  const float ahead = road.finish >= road.start ? 1.0f : -1.0f;

  auto check_gate = [&](const char* name, float t) {
    const float at = road.t2arcval(t);
    // With ahead at -1 the run-up lies at greater distances than the gate, which the helper
    // accepts because it sorts and clamps its two ends.
    const Tightest bend = tightest_between(road, at - ahead * kGateRunUp, at);
    if (bend.radius < kGateBendRadius)
      faults.push_back(utils_format_string("%s at %.1f m: a bend of radius %.1f m %.1f m before it", name, at,
                                           bend.radius, std::fabs(at - bend.at)));
  };
  for (uint32_t i = 0; i < road.checkpoints.size; ++i)
    check_gate(utils_format_string("checkpoint %u", i + 1).c_str(), road.checkpoints[i]);
  check_gate("the finish", road.finish);

  const uint32_t segments = road.segments.size;
  for (uint32_t first = 0; first < segments; ++first) {
    if (!road.segments[first].bridge) continue;
    // Neighbouring bridge segments count as one bridge: with 3, 4 and 5 marked, first is 3 and
    // last becomes 5, and the outer loop then resumes after 5.
    uint32_t last = first;
    while (last + 1 < segments && road.segments[last + 1].bridge) ++last;
    // Segment i covers parameters i to i + 1, so a bridge on 3 to 5 is entered at 3, or at 6 when
    // raced backwards.
    const float start = road.t2arcval(ahead > 0 ? static_cast<float>(first) : static_cast<float>(last + 1));
    const float end = road.t2arcval(ahead > 0 ? static_cast<float>(last + 1) : static_cast<float>(first));
    const Tightest bend = tightest_between(road, start - ahead * kBridgeRunUp, end);
    if (bend.radius < kBridgeBendRadius)
      faults.push_back(utils_format_string("the bridge on segments %u to %u: a bend of radius %.1f m", first,
                                           last, bend.radius));
    // A bridge at the very end of the road that the race comes from has no segment leading onto
    // it, so there is no width to compare.
    const bool has_before = ahead > 0 ? first > 0 : last + 1 < segments;
    if (has_before) {
      const RoadSegment& before = road.segments[ahead > 0 ? first - 1 : last + 1];
      const RoadSegment& bridge = road.segments[ahead > 0 ? first : last];
      if (road_effective_width(bridge) - road_effective_width(before) < kBridgeWidening)
        faults.push_back(
            utils_format_string("the bridge on segments %u to %u is %d wide after a road %d wide", first,
                                last, road_effective_width(bridge), road_effective_width(before)));
    }
    first = last;
  }
  road_destroy(&road);
  return faults;
}
