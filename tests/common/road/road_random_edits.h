#pragma once

#include <cmath>
#include <random>

#include "common/microstl/micro_hash_set.h"
#include "common/road/road.h"

// Random roads and the edits the editor makes on them, with the rows the editor passes to the
// builder after each edit. Everything comes from the generator, so a fixed seed repeats a run.
class RandomRoadEditor {
 public:
  explicit RandomRoadEditor(uint32_t seed) : rng_(seed) {}

  // A winding road of 6 to 30 points, 15 to 70 units apart, turning up to about 70 degrees at each
  // point (so that it crosses itself now and then), with random settings on every segment.
  void make_road(Road* road) {
    float heading = uniform(0, 6.2832f);
    Vec2 p{uniform(-200, 200), uniform(-200, 200)};
    int points = int(integer(6, 30));
    for (int i = 0; i < points; ++i) {
      road_append_point(road, p);
      heading += uniform(-1.2f, 1.2f);
      float step = uniform(15, 70);
      p = p + Vec2{std::cos(heading), std::sin(heading)} * step;
    }
    for (uint32_t i = 0; i + 1 < road->points.size; ++i) road->points[i].straight = chance(0.1f) ? 1 : 0;
    for (uint32_t k = 0; k < road->segments.size; ++k) randomise_segment(&road->segments[k]);
    road->calchandles();
    road_update_borders(road, 0, int32_t(road->segments.size));
  }

  // One edit as the editor makes it: a point dragged, inserted, removed or appended, or a segment's
  // setting changed. The rows the editor passes to the builder are added to keys.
  void edit(Road* road, MicroHashSet* keys) {
    int32_t n = int32_t(road->points.size);
    switch (integer(0, 5)) {
      case 0:
      case 1: {  // drag
        int32_t i = int32_t(integer(0, uint32_t(n - 1)));
        road->points[uint32_t(i)].position =
            road->points[uint32_t(i)].position + Vec2{uniform(-25, 25), uniform(-25, 25)};
        road->calchandles();
        road_update_borders(road, i - 2, i + 2);
        add_range(keys, i - 2, i + 1);
        break;
      }
      case 2: {  // insert inside a segment
        int32_t i = int32_t(integer(1, uint32_t(n - 1)));
        Vec2 at = road->eval(float(i - 1) + uniform(0.2f, 0.8f)) + Vec2{uniform(-8, 8), uniform(-8, 8)};
        road_insert_point(road, uint32_t(i), at);
        add_range(keys, i - 2, i + 2);
        break;
      }
      case 3: {  // remove, keeping a few points
        if (n <= 5) return edit(road, keys);
        int32_t i = int32_t(integer(0, uint32_t(n - 1)));
        road_remove_point(road, uint32_t(i));
        add_range(keys, i - 2, i + 1);
        break;
      }
      case 4: {  // a segment's setting
        int32_t k = int32_t(integer(0, road->segments.size - 1));
        randomise_segment(&road->segments[uint32_t(k)]);
        road_update_borders(road, k, k + 1);
        keys->insert(k);
        break;
      }
      default: {  // append
        Vec2 last = road->points[uint32_t(n - 1)].position;
        road_append_point(road, last + Vec2{uniform(-60, 60), uniform(-60, 60)});
        add_range(keys, n - 3, n - 1);
        break;
      }
    }
  }

  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  uint32_t integer(uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(rng_); }
  bool chance(float p) { return uniform(0, 1) < p; }

 private:
  static void add_range(MicroHashSet* keys, int32_t first, int32_t last) {
    for (int32_t k = first; k <= last; ++k) keys->insert(k);
  }

  void randomise_segment(RoadSegment* s) {
    static constexpr int32_t kWidths[] = {6, 8, 8, 9, 10, 12, 16};
    static constexpr const char* kTypes[] = {"asphalt", "gravel"};
    static constexpr const char* kBorders[] = {"kerb", ""};
    static constexpr const char* kSides[] = {"grass", "sand", ""};
    s->width = kWidths[integer(0, 6)];
    s->bridge = chance(0.12f) ? 1 : 0;
    s->level = chance(0.2f) ? int32_t(integer(1, 8)) : 0;
    s->minimap = chance(0.8f) ? 1 : 0;
    road_copy_name(s->road_type, kTypes[integer(0, 1)]);
    road_copy_name(s->left_border, kBorders[integer(0, 1)]);
    road_copy_name(s->right_border, kBorders[integer(0, 1)]);
    road_copy_name(s->left_side, kSides[integer(0, 2)]);
    road_copy_name(s->right_side, kSides[integer(0, 2)]);
  }

  std::mt19937 rng_;
};
