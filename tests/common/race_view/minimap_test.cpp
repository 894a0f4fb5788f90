#include "common/race_view/minimap.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "common/gfx/gfx_state.h"
#include "common/race/race_state.h"
#include "common/road/road.h"
#include "common/utils/device.h"
#include "platform/device/device_profile.h"

namespace {

// A straight road along +x through the points, every segment 8 wide and unmarked.
struct StraightRoad {
  Road road;
  MicroVector<Road*> list;

  explicit StraightRoad(int points) {
    for (int i = 0; i < points; ++i) {
      const Vec2 p{static_cast<float>(20 * i), 0};
      road.points.append(SplinePoint{p, p, p, 1});
    }
    road_reserve_segments(&road, static_cast<uint32_t>(points - 1));
    list.append(&road);
  }
  void mark(uint32_t segment) { road.segments[segment].minimap = 1; }
};

float band_half_width(const MinimapBandEdges& band) {
  return std::fabs(band.second[band.second.size - 1].y - band.first[band.first.size - 1].y) * 0.5f;
}

MicroVector<Vec2> line(int points, float y) {
  MicroVector<Vec2> result;
  for (int i = 0; i < points; ++i) result.append(Vec2{static_cast<float>(i), y});
  return result;
}

TEST(MinimapBands, ConsecutiveSegmentsShareTheirJointAndAGapStartsANewBand) {
  StraightRoad road(5);
  road.mark(0);
  road.mark(1);
  road.mark(3);
  const MicroVector<MinimapBandEdges> bands = minimap_band_edges(road.list);
  ASSERT_EQ(bands.size, 3u);
  const MinimapBandEdges& a = bands[0];
  const MinimapBandEdges& b = bands[1];
  EXPECT_EQ(b.first[0].x, a.first[a.first.size - 1].x);
  EXPECT_EQ(b.first[0].y, a.first[a.first.size - 1].y);
  EXPECT_EQ(b.second[0].x, a.second[a.second.size - 1].x);
  EXPECT_FLOAT_EQ(bands[2].first[0].x, 60.0f);

  // The gap's band joins only through two repeated vertices.
  const MicroVector<Vec2> strip = minimap_strip(bands);
  const uint32_t join = 2 * a.first.size + 2 + 2 * b.first.size;
  EXPECT_EQ(strip[join].x, strip[join - 1].x);
  EXPECT_EQ(strip[join + 1].x, bands[2].second[0].x);
  EXPECT_EQ(strip[join + 2].x, bands[2].second[0].x);
}

TEST(MinimapBands, BridgesNarrowerThanNineAreDrawnNineWide) {
  struct Case {
    int32_t width;
    uint8_t bridge, auto_bridge;
    float half_width;
  };
  const Case cases[] = {
      {8, 1, 0, 4.5f},   // set bridge
      {8, 0, 1, 4.5f},   // automatic bridge
      {12, 1, 0, 6.0f},  // wide enough already
      {8, 0, 0, 4.0f},   // ordinary road
  };
  for (const Case& c : cases) {
    StraightRoad road(2);
    road.mark(0);
    road.road.segments[0].width = c.width;
    road.road.segments[0].bridge = c.bridge;
    road.road.segments[0].auto_bridge = c.auto_bridge;
    const MicroVector<MinimapBandEdges> bands = minimap_band_edges(road.list);
    ASSERT_EQ(bands.size, 1u);
    EXPECT_FLOAT_EQ(band_half_width(bands[0]), c.half_width) << "width " << c.width;
  }
}

TEST(MinimapBands, NothingMarkedOrTooFewPointsGivesNoBand) {
  StraightRoad unmarked(4);
  EXPECT_EQ(minimap_band_edges(unmarked.list).size, 0u);
  StraightRoad single(1);
  EXPECT_EQ(minimap_band_edges(single.list).size, 0u);
  EXPECT_EQ(minimap_strip(minimap_band_edges(single.list)).size, 0u);
}

TEST(MinimapStrip, ThreeSeparateBandsJoinByDegenerateTriangles) {
  MicroVector<MinimapBandEdges> bands;
  for (int points : {5, 7, 4}) {
    MinimapBandEdges band;
    band.first = line(points, -1);
    band.second = line(points, 1);
    bands.append(std::move(band));
  }
  const MicroVector<Vec2> strip = minimap_strip(bands);
  EXPECT_EQ(strip.size, 36u);  // 10 + (2 + 14) + (2 + 8)
  EXPECT_FLOAT_EQ(strip[0].y, 1.0f);
  EXPECT_FLOAT_EQ(strip[1].y, -1.0f);
}

TEST(MinimapMatrix, TheCarSitsAtTheCentreAndTheWorldTurnsAroundIt) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  struct Case {
    float angle;
    Vec2 point, expected;
  };
  const Case cases[] = {
      {0.0f, {110, 50}, {10, 0}},         // straight ahead along +x
      {0.0f, {100, 50}, {0, 0}},          // the car itself
      {1.5707964f, {110, 50}, {0, -10}},  // a quarter turn left brings +x down
      {3.1415927f, {100, 40}, {0, 10}},   // half turn
  };
  for (const Case& c : cases) {
    float m[16];
    minimap_matrix(identity, Vec2{100, 50}, c.angle, m);
    const float x = m[0] * c.point.x + m[4] * c.point.y + m[12];
    const float y = m[1] * c.point.x + m[5] * c.point.y + m[13];
    EXPECT_NEAR(x, c.expected.x, 1e-4f) << "angle " << c.angle;
    EXPECT_NEAR(y, c.expected.y, 1e-4f) << "angle " << c.angle;
  }
}

}  // namespace

namespace {

// The device classes, profile and drawable of one case; restored afterwards.
class MinimapViewport : public testing::Test {
 protected:
  void TearDown() override {
    device_profile_set_current(saved_profile_);
    for (size_t i = 0; i < kFlags.size(); ++i) *kFlags[i] = saved_flags_[i];
    gfx_state = saved_gfx_;
    race_state.race_type = 0;
  }
  static void use_device(const char* model, int pixel_width, int pixel_height) {
    const DeviceProfile profile = device_profile_for_model(model);
    device_profile_set_current(profile);
    utils_detect_device();
    gfx_state.current_render_target = nullptr;
    gfx_state.view_width = pixel_width;
    gfx_state.view_height = pixel_height;
    gfx_state.content_scale = profile.scale;
  }

  // The device classes a profile sets.
  static constexpr std::array<uint8_t*, 12> kFlags = {&isAppleTV,    &isIPadMini,  &isIPadLate,  &isIPad4,
                                                      &isIPad3,      &isIPadEarly, &isPhoneLate, &isPhoneMid,
                                                      &isPhoneEarly, &hasNotch,    &highQuality, &screen3x};
  DeviceProfile saved_profile_ = device_profile_current();
  std::array<uint8_t, 12> saved_flags_ = [] {
    std::array<uint8_t, 12> flags{};
    for (size_t i = 0; i < kFlags.size(); ++i) flags[i] = *kFlags[i];
    return flags;
  }();
  GfxState saved_gfx_ = gfx_state;
};

TEST_F(MinimapViewport, LiesInItsCornerInPointsConvertedToPixels) {
  const struct {
    const char* model;
    int width, height;  // drawable pixels
    int32_t race_type;
    uint32_t slot;
    float expected[4];      // x, y from the bottom left, width, height in pixels
    float drawn_scale = 0;  // the race's pixels per point, when fewer than the device's
  } cases[] = {
      // Phones: 140 points, 75 points of the height above it kept free.
      {"iPhone8,1", 1334, 750, 1, 0, {0, 320, 280, 280}},
      // A phone drawn at scale 3 on a panel of 2.608: the map shrinks by their ratio.
      {"iPhone8,2", 2208, 1242, 1, 0, {0, 519.0f, 365.1f, 365.1f}},
      // Tablets: 170 points.
      {"iPad4,1", 2048, 1536, 1, 0, {0, 1046, 340, 340}},
      // The same tablet drawn at 1 pixel per point for a window that shows no more.
      {"iPad4,1", 1024, 768, 1, 0, {0, 523, 170, 170}, 1},
      // Two players: a smaller map each side of the split, one at the top, one at the bottom.
      {"iPhone8,1", 1334, 750, 11, 0, {357, 563.3f, 210, 186.7f}},
      {"iPhone8,1", 1334, 750, 11, 1, {767, 0, 210, 186.7f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " type " + std::to_string(c.race_type) + " slot " +
                 std::to_string(c.slot));
    use_device(c.model, c.width, c.height);
    if (c.drawn_scale > 0) gfx_state.content_scale = c.drawn_scale;
    race_state.race_type = c.race_type;
    int32_t viewport[4];
    race_minimap_viewport(c.slot, viewport);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(viewport[k], c.expected[k], 1.0f) << k;
    EXPECT_LE(viewport[0] + viewport[2], c.width);
    EXPECT_LE(viewport[1] + viewport[3], c.height);
  }
}

}  // namespace
