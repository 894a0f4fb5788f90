// The career stages' track layout: the same seed gives the same track, and every layout fits an
// offered area, has about the asked length, gates in race order, keeps the drivability rules, and has
// its scenery clear of the road.
#include "tools/stagegen/stage_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "common/road/road.h"
#include "common/road/road_json.h"
#include "tools/trackwriter/track_drivability.h"
#include "tools/trackwriter/track_source.h"

namespace {

// The main road of the source as the race builds it, sampled every few metres.
std::vector<Vec2> road_samples(const Json& source) {
  const Json document = track_source_to_document(source);
  Road road;
  EXPECT_TRUE(road_load_main_json(document["road"][0], &road));
  std::vector<Vec2> samples;
  for (float s = 0; s <= road.total_length; s += 2.0f) samples.push_back(road.eval(road.arcval2t(s)));
  road_destroy(&road);
  return samples;
}

float distance_to(const std::vector<Vec2>& samples, float x, float y) {
  float nearest = 1e30f;
  for (const Vec2& p : samples) nearest = std::min(nearest, std::hypot(p.x - x, p.y - y));
  return nearest;
}

float polyline_length(const Json& points) {
  float total = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    total += std::hypot(points[i][0].get<float>() - points[i - 1][0].get<float>(),
                        points[i][1].get<float>() - points[i - 1][1].get<float>());
  }
  return total;
}

struct LayoutCase {
  const char* theme;
  double length_m;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.theme << " " << c.length_m << " m"; }

class StageLayout : public testing::TestWithParam<LayoutCase> {};

}  // namespace

TEST(StageLayoutSeed, TheSameSeedGivesTheSameTrackAndAnotherSeedAnother) {
  EXPECT_EQ(stage_track_source(7, "theme1", 1500), stage_track_source(7, "theme1", 1500));
  EXPECT_NE(stage_track_source(7, "theme1", 1500)["roads"], stage_track_source(8, "theme1", 1500)["roads"]);
}

TEST(StageLayoutSeed, AnUnknownThemeStopsTheProgram) {
  EXPECT_DEATH(stage_track_source(1, "theme9", 1500), "no palette for theme");
}

TEST_P(StageLayout, FitsAnOfferedAreaWithItsLengthGatesAndClearScenery) {
  const LayoutCase& c = GetParam();
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const Json source = stage_track_source(seed, c.theme, c.length_m);
    EXPECT_EQ(source["theme"], c.theme);
    const Json& area = source["area"];
    const std::vector<std::vector<int>> offered{{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}};
    EXPECT_NE(std::find(offered.begin(), offered.end(), std::vector<int>{area[0], area[1]}), offered.end());
    const float width = area[0].get<float>() * 400, height = area[1].get<float>() * 400;

    ASSERT_EQ(source["roads"].size(), 1u);
    const Json& road = source["roads"][0];
    const Json& points = road["points"];
    for (const Json& p : points) {
      EXPECT_GE(p[0].get<float>(), 20.0f);
      EXPECT_LE(p[0].get<float>(), width - 20);
      EXPECT_GE(p[1].get<float>(), 20.0f);
      EXPECT_LE(p[1].get<float>(), height - 20);
    }
    // No two points on top of each other: a segment of no length kinks the road into a bridge over
    // itself.
    for (size_t i = 1; i < points.size(); ++i) {
      EXPECT_GE(std::hypot(points[i][0].get<float>() - points[i - 1][0].get<float>(),
                           points[i][1].get<float>() - points[i - 1][1].get<float>()),
                5.0f)
          << "point " << i;
    }
    // About the asked length.
    const float length = polyline_length(points);
    EXPECT_GE(length, c.length_m * 0.85);
    EXPECT_LE(length, c.length_m * 1.15);

    // Start, checkpoints ascending, finish, all on the road.
    float previous = road["start"];
    EXPECT_GE(previous, 0.0f);
    ASSERT_FALSE(road["checkpoints"].empty());
    for (const Json& t : road["checkpoints"]) {
      EXPECT_GT(t.get<float>(), previous);
      previous = t;
    }
    EXPECT_GT(road["finish"].get<float>(), previous);
    EXPECT_LT(road["finish"].get<float>(), static_cast<float>(points.size() - 1));

    // Gates after straight run-ups, the bridge on a straight and wider than its road.
    const std::vector<std::string> faults = track_drivability_faults(track_source_to_document(source));
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults[0]);

    // Nothing stands on the road or its verges; everything stands in the area.
    const std::vector<Vec2> samples = road_samples(source);
    ASSERT_FALSE(source["scenery"].empty());
    for (const Json& object : source["scenery"]) {
      SCOPED_TRACE(object.dump());
      const float x = object[1], y = object[2];
      EXPECT_GE(distance_to(samples, x, y), 12.0f);
      EXPECT_TRUE(x >= 0 && x <= width && y >= 0 && y <= height);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ThemesAndLengths, StageLayout,
                         testing::Values(LayoutCase{"theme1", 1200}, LayoutCase{"theme2", 2000},
                                         LayoutCase{"theme3", 2700}, LayoutCase{"theme1", 3300},
                                         LayoutCase{"theme2", 500}));
