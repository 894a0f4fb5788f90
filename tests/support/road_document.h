#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "common/geometry/vec2.h"

// A road laid through `points`, its segments' surfaces and minimap marks, start, finish and
// checkpoints, as the saved road dictionary a track document holds.
struct RoadSpec {
  struct Segment {
    const char* type;
    bool minimap = true;
  };
  std::vector<Vec2> points;
  std::vector<Segment> segments;
  float start = 0;
  float finish = 0;
  std::vector<float> checkpoints;
};

nlohmann::json road_dictionary(const RoadSpec& spec);
