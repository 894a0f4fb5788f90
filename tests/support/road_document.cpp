/*
 * Lays a temporary Road from the spec, saves it as JSON and destroys it, so that the caller owns
 * nothing but the dictionary.
 */
#include "tests/support/road_document.h"

#include <nlohmann/json.hpp>

#include "common/road/road.h"
#include "common/road/road_json.h"

nlohmann::json road_dictionary(const RoadSpec& spec) {
  Road road{};
  for (const Vec2& p : spec.points) road_append_point(&road, p);
  // The points must have made at least as many segments as the spec lists.
  for (size_t i = 0; i < spec.segments.size(); ++i) {
    road_copy_name(road.segments[i].road_type, spec.segments[i].type);
    road.segments[i].minimap = spec.segments[i].minimap ? 1 : 0;
  }
  road.start = spec.start;
  road.finish = spec.finish;
  for (float t : spec.checkpoints) road.checkpoints.append(t);
  nlohmann::json dictionary = road_save_json(&road);
  road_destroy(&road);
  return dictionary;
}
