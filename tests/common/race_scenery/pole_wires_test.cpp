#include "common/race_scenery/pole_wires.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/track_document/track_document.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Network {
  PoleNetwork net;
  explicit Network(const std::vector<PolePlace>& poles) : net(pole_network_build(poles)) {}
};

float angle_gap(float a, float b) { return std::fabs(std::atan2(std::sin(a - b), std::cos(a - b))); }

// The wire's first vertex is the top left corner of its first tube piece at the first pole.
Point3 wire_start(const MicroVector<Point4>& wire) {
  const Point4& a = wire[0];
  const Point4& b = wire[1];
  return Point3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, a.z};
}

float distance(Point3 a, Point3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

TEST(PoleNetwork, TooFewOrTooFarPolesGiveNoWires) {
  struct Case {
    const char* name;
    std::vector<PolePlace> poles;
  };
  const Case cases[] = {
      {"none", {}},
      {"one", {{5, 5, 0, 1.0f}}},
      {"exactly 100 apart", {{0, 0, 0, 0.3f}, {100, 0, 0, 0.7f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Network n(c.poles);
    EXPECT_TRUE(n.net.links.empty());
    EXPECT_TRUE(n.net.wires.empty());
    for (size_t i = 0; i < c.poles.size(); ++i) {
      EXPECT_FLOAT_EQ(n.net.headings[i], c.poles[i].heading);
      EXPECT_FALSE(n.net.handles[i]);
    }
  }
}

TEST(PoleNetwork, PolesJustUnder100ApartAreLinkedWithFourWires) {
  Network n({{0, 0, 0, 0}, {99.9f, 0, 0, 0}});
  ASSERT_EQ(n.net.links.size(), 1u);
  EXPECT_NEAR(n.net.links[0].length, 99.9f, 1e-3f);
  EXPECT_EQ(n.net.wires.size(), 4u);
  for (const MicroVector<Point4>& wire : n.net.wires) {
    ASSERT_GT(wire.size, 0u);
    EXPECT_EQ(wire.size % 24, 0u);
  }
}

TEST(PoleNetwork, StraightLineStandsAcrossTheLine) {
  Network n({{0, 0, 0, 0}, {30, 0, 0, 0}, {60, 0, 0, 0}});
  ASSERT_EQ(n.net.links.size(), 2u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::fabs(std::cos(n.net.headings[i])), 0.0f, 1e-5f);  // across the x axis
    EXPECT_GE(n.net.headings[i], 0.0f);
    EXPECT_LT(n.net.headings[i], 2 * kPi);
  }
  // An end pole turns by -90 degrees from its only link.
  EXPECT_NEAR(n.net.headings[0], 1.5f * kPi, 1e-5f);
  EXPECT_NEAR(n.net.headings[2], 0.5f * kPi, 1e-5f);
}

TEST(PoleNetwork, FourNeighboursGiveOneHandleThatCarriesTheirWires) {
  // The hub's first two links are the shortest (east and north), then west and south.
  Network n({{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 11, 0, 0}, {-12, 0, 0, 0}, {0, -13, 0, 0}});
  ASSERT_EQ(n.net.neighbours[0].size(), 4u);
  int handles = 0;
  for (const auto& h : n.net.handles) handles += h ? 1 : 0;
  ASSERT_EQ(handles, 1);
  ASSERT_TRUE(n.net.handles[0]);
  const float west = kPi, south = -0.5f * kPi;
  EXPECT_NEAR(angle_gap(*n.net.handles[0], (west + south) * 0.5f), 0.0f, 1e-5f);
  EXPECT_NEAR(angle_gap(n.net.headings[0], kPi * 0.25f), 0.0f, 1e-5f);
  for (size_t l = 0; l < n.net.links.size(); ++l) {
    const PoleLink& link = n.net.links[l];
    ASSERT_EQ(link.first, 0u);
    const bool late = link.second == 3 || link.second == 4;
    const float heading = late ? *n.net.handles[0] : n.net.headings[0];
    SCOPED_TRACE(link.second);
    for (int i = 0; i < 4; ++i) {
      const Point3 expected = pole_attachment({0, 0, 0, 0}, heading, i);
      EXPECT_LT(distance(wire_start(n.net.wires[4 * l + i]), expected), 1e-4f);
    }
  }
}

// The centre of the last tube piece's far end (R+ and R- of its top face).
Point3 wire_end(const MicroVector<Point4>& wire) {
  const Point4& rp = wire[wire.size - 24 + 2];
  const Point4& rm = wire[wire.size - 24 + 5];
  return Point3{(rp.x + rm.x) * 0.5f, (rp.y + rm.y) * 0.5f, rp.z};
}

TEST(PoleNetwork, HeadingsFarApartCrossTheirWires) {
  struct Case {
    const char* name;
    std::vector<PolePlace> poles;  // the checked link joins poles 0 and 1
    bool crossed;
  };
  const Case cases[] = {
      // Two end poles face opposite ways.
      {"opposite", {{0, 0, 0, 0}, {40, 0, 0, 0}}, true},
      // Pole 1 turns between its links to pole 2 (first, shorter) and pole 0: 45 degrees off pole 0.
      {"45 degrees", {{40, 0, 0, 0}, {0, 0, 0, 0}, {0, 30, 0, 0}}, false},
      // Pole 1's average of straight down and towards pole 0 lies 135 degrees off pole 0.
      {"135 degrees", {{40, 0, 0, 0}, {0, 0, 0, 0}, {0, -30, 0, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Network n(c.poles);
    size_t l = 0;
    while (l < n.net.links.size() && !(n.net.links[l].first == 0 && n.net.links[l].second == 1)) ++l;
    ASSERT_LT(l, n.net.links.size());
    for (int i = 0; i < 4; ++i) {
      const MicroVector<Point4>& wire = n.net.wires[4 * l + i];
      EXPECT_LT(distance(wire_start(wire), pole_attachment(c.poles[0], n.net.headings[0], i)), 1e-4f);
      const Point3 end = pole_attachment(c.poles[1], n.net.headings[1], c.crossed ? 3 - i : i);
      EXPECT_LT(distance(wire_end(wire), end), 1e-3f);
    }
  }
}

TEST(WireProfile, SamplesAndSagFollowTheSpan) {
  struct Case {
    float length;
    size_t samples;
    float sag;
  };
  for (const Case& c : {Case{10, 11, 0.4f}, Case{80, 81, 2.0f}, Case{0.5f, 2, 0.02f}}) {
    SCOPED_TRACE(c.length);
    const std::vector<Point3> p = wire_profile(3.0f, 5.0f, c.length);
    ASSERT_EQ(p.size(), c.samples);
    EXPECT_FLOAT_EQ(p.front().x, 0.0f);
    EXPECT_FLOAT_EQ(p.front().y, 3.0f);
    EXPECT_NEAR(p.back().x, c.length, 1e-5f);
    EXPECT_NEAR(p.back().y, 5.0f, 1e-4f);
    if (c.samples % 2 == 1) {
      EXPECT_NEAR(p[c.samples / 2].y, 4.0f - c.sag, 1e-4f);
    }
  }
}

TEST(PoleNetwork, ShortSpanStillMakesOneTubeSegment) {
  Network n({{0, 0, 0, 0}, {0.3f, 0, 0, 0}});
  ASSERT_EQ(n.net.wires.size(), 4u);
  // Wires 1 and 2 meet across a 0.3 span shortened by the crossed arms' offsets: all under 1 m long.
  for (const MicroVector<Point4>& wire : n.net.wires) EXPECT_EQ(wire.size, 24u);
}

TEST(PoleNetwork, PoleCapBoundsTheLinkSearch) {
  auto row = [](uint32_t count) {
    std::vector<PolePlace> poles;
    for (uint32_t i = 0; i < count; ++i)
      poles.push_back({static_cast<float>(i % 100) * 50, (i / 100) * 50.0f, 0, 0});
    return poles;
  };
  Network at_cap(row(kTrackMaxPoles));
  EXPECT_EQ(at_cap.net.links.size(), kTrackMaxPoles - 1);
  Network over(row(kTrackMaxPoles + 1));
  EXPECT_TRUE(over.net.links.empty());
  EXPECT_TRUE(over.net.wires.empty());
}

}  // namespace
