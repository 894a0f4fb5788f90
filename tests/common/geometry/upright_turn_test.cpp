#include "common/geometry/upright_turn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "common/geometry/vec2.h"

namespace {

// Where the icon's own axis goes once drawn: mirrored left to right if asked, then turned.
Vec2 drawn(const UprightTurn& draw, Vec2 axis) {
  if (draw.mirrored) axis.x = -axis.x;
  const float c = std::cos(draw.turn), s = std::sin(draw.turn);
  return {c * axis.x - s * axis.y, s * axis.x + c * axis.y};
}

// Every heading round the circle: the icon points along it and its top never points down.
TEST(GeomUprightTurn, TheIconPointsAlongTheHeadingWithItsTopUp) {
  constexpr float kPi = std::numbers::pi_v<float>;
  for (const float heading : {0.0f, 0.3f, kPi / 2, 2.0f, kPi, -2.5f, -kPi / 2, -0.4f, 5 * kPi / 4, 7.0f}) {
    SCOPED_TRACE("heading " + std::to_string(heading));
    const UprightTurn draw = geom_upright_turn(heading);
    const Vec2 ahead = drawn(draw, {1, 0});
    EXPECT_NEAR(ahead.x, std::cos(heading), 1e-5f);
    EXPECT_NEAR(ahead.y, std::sin(heading), 1e-5f);
    EXPECT_GE(drawn(draw, {0, 1}).y, -1e-5f);
  }
}

}  // namespace
