// Wires between electric poles: which poles are wired, how poles turn, the second cross-arm, where
// the wires hang and how they sag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/power_lines.h"
#include "common/editor/track_load.h"
#include "common/mesh/mesh.h"
#include "tests/support/editor_edits.h"
#include "tests/support/editor_track_builder.h"

namespace {

constexpr int kPointsPerWire = 10;  // five pieces of two points

struct Wire {
  Point3 from;
  Point3 to;
  std::vector<Point3> points;
};

class EditorPowerLines : public testing::Test {
 protected:
  void SetUp() override {
    BuilderTrack track;
    track.roads.push_back(straight_race_road());
    ASSERT_TRUE(editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f));
  }

  static EditorSceneryObject* pole(float x, float y, float heading = 0) {
    return editor_test_place("electric_pole", x, y, heading);
  }

  static std::vector<Wire> wires() {
    const MicroVector<Point3>& points = editor_state.power_line_state;
    std::vector<Wire> list;
    for (uint32_t i = 0; i + kPointsPerWire <= points.size; i += kPointsPerWire) {
      Wire wire{points[i], points[i + kPointsPerWire - 1], {}};
      for (uint32_t k = 0; k < kPointsPerWire; ++k) wire.points.push_back(points[i + k]);
      list.push_back(wire);
    }
    return list;
  }

  static bool near(const Point3& p, float x, float y, float reach = 1.2f) {
    return std::hypot(p.x - x, p.y - y) < reach;
  }

  // Whether four wires run between the two poles.
  static bool wired(const EditorSceneryObject* a, const EditorSceneryObject* b) {
    int count = 0;
    for (const Wire& w : wires()) {
      const bool ab =
          near(w.from, a->position[0], a->position[1]) && near(w.to, b->position[0], b->position[1]);
      const bool ba =
          near(w.from, b->position[0], b->position[1]) && near(w.to, a->position[0], a->position[1]);
      if (ab || ba) ++count;
    }
    return count == 4;
  }

  // The attachment point of the pole turned by the angle.
  static Point3 attachment(const EditorSceneryObject* pole, float angle, int index) {
    const Point3& p = pole_wire_points[index];
    return {pole->position[0] + p.x * std::cos(angle) - p.y * std::sin(angle),
            pole->position[1] + p.x * std::sin(angle) + p.y * std::cos(angle), p.z};
  }

  static bool has_wire(const Point3& from, const Point3& to) {
    for (const Wire& w : wires()) {
      if (near(w.from, from.x, from.y, 1e-3f) && near(w.to, to.x, to.y, 1e-3f)) return true;
    }
    return false;
  }

  EditorTestScene scene_;
};

TEST_F(EditorPowerLines, PolesNearerThanAHundredAreWired) {
  const EditorSceneryObject* a = pole(100, 300);
  const EditorSceneryObject* b = pole(199, 300);
  const EditorSceneryObject* c = pole(299, 300);
  editor_update_power_lines();
  EXPECT_TRUE(wired(a, b));
  EXPECT_FALSE(wired(b, c));
  EXPECT_EQ(wires().size(), 4u);
}

TEST_F(EditorPowerLines, ATriangleIsWiredAlongItsTwoShortestSides) {
  // Sides a-b 50, b-c 60, a-c 90.
  const EditorSceneryObject* a = pole(100, 100);
  const EditorSceneryObject* b = pole(150, 100);
  const EditorSceneryObject* c = pole(170, 100 + std::sqrt(3200.0f));
  editor_update_power_lines();
  EXPECT_TRUE(wired(a, b));
  EXPECT_TRUE(wired(b, c));
  EXPECT_FALSE(wired(a, c));
  EXPECT_EQ(wires().size(), 8u);
}

TEST_F(EditorPowerLines, PolesTurnAcrossTheirWires) {
  // A line of three: the ends have one neighbour, the middle one two.
  const EditorSceneryObject* left = pole(100, 300, 1.0f);
  const EditorSceneryObject* middle = pole(160, 300, 1.0f);
  const EditorSceneryObject* up = pole(160, 370, 1.0f);
  const EditorSceneryObject* lone = pole(300, 100, 1.0f);
  editor_update_power_lines();
  EXPECT_FLOAT_EQ(left->heading, 1.5f * std::numbers::pi_v<float>);
  EXPECT_FLOAT_EQ(up->heading, 1.0f * std::numbers::pi_v<float>);
  // Neighbours at pi (left) and pi / 2 (up): their mean.
  EXPECT_FLOAT_EQ(middle->heading, 0.75f * std::numbers::pi_v<float>);
  EXPECT_EQ(lone->heading, 1.0f);
  EXPECT_EQ(lone->handle_mesh, nullptr);
  EXPECT_EQ(middle->handle_mesh, nullptr);
  EXPECT_FLOAT_EQ(left->model_matrix[0], std::cos(1.5f * std::numbers::pi_v<float>));
}

TEST_F(EditorPowerLines, AThirdWireHangsOnTheSecondCrossArm) {
  const EditorSceneryObject* centre = pole(200, 200);
  const EditorSceneryObject* east = pole(250, 200);   // 50: the first wire
  const EditorSceneryObject* north = pole(200, 260);  // 60: the second
  const EditorSceneryObject* west = pole(130, 200);   // 70: the third
  editor_update_power_lines();
  EXPECT_FLOAT_EQ(centre->heading, 0.25f * std::numbers::pi_v<float>);
  ASSERT_NE(centre->handle_mesh, nullptr);
  EXPECT_STREQ(centre->handle_mesh->name, "electric_pole_handle.mlz");
  EXPECT_FLOAT_EQ(centre->handle_heading, 0.5f * std::numbers::pi_v<float>);
  EXPECT_EQ(east->handle_mesh, nullptr);
  // The west wire leaves the centre pole at the handle's points, the others at the pole's own.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Point3 on_handle = attachment(centre, centre->handle_heading, i);
    const Point3 at_west = attachment(west, west->heading, 3 - i);
    EXPECT_TRUE(has_wire(on_handle, at_west) || has_wire(at_west, on_handle));
  }
  EXPECT_TRUE(wired(centre, north));
}

TEST_F(EditorPowerLines, PolesFacingOppositeWaysJoinMirroredPoints) {
  // Left and middle face opposite ways (headings 3/2 pi and 1/2 pi); middle and right the same way.
  const EditorSceneryObject* left = pole(100, 300);
  const EditorSceneryObject* middle = pole(160, 300);
  const EditorSceneryObject* right = pole(225, 300);
  editor_update_power_lines();
  ASSERT_FLOAT_EQ(middle->heading, 0.5f * std::numbers::pi_v<float>);
  ASSERT_FLOAT_EQ(right->heading, 0.5f * std::numbers::pi_v<float>);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(has_wire(attachment(left, left->heading, i), attachment(middle, middle->heading, 3 - i)));
    EXPECT_TRUE(has_wire(attachment(middle, middle->heading, i), attachment(right, right->heading, i)));
  }
}

TEST_F(EditorPowerLines, WiresSagWithTheirSpan) {
  struct Case {
    float span;  // of the wires
    float sag;   // at the middle
  };
  const Case cases[] = {{10, 0.4f}, {60, 2}, {90, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    editor_destroy();
    SetUp();
    // Two poles facing opposite ways: each wire reaches 2 x 0.2281 beyond the poles' distance.
    pole(100, 300);
    pole(100 + c.span - 2 * 0.2281f, 300);
    editor_update_power_lines();
    for (const Wire& w : wires()) {
      ASSERT_NEAR(std::hypot(w.to.x - w.from.x, w.to.y - w.from.y), c.span, 1e-3f);
      EXPECT_FLOAT_EQ(w.from.z, 8.0869f);
      EXPECT_FLOAT_EQ(w.to.z, 8.0869f);
      // Pieces end at 0.2, 0.4, ... of the span: the parabola drops 4 x sag x s x (1 - s) there.
      for (int k = 1; k <= 4; ++k) {
        const float s = 0.2f * static_cast<float>(k);
        const Point3& p = w.points[2 * k - 1];
        EXPECT_NEAR(p.z, 8.0869f - 4 * c.sag * s * (1 - s), 1e-4f);
        EXPECT_NEAR(p.x, w.from.x + (w.to.x - w.from.x) * s, 1e-3f);
        EXPECT_EQ(p.x, w.points[2 * k].x);
      }
    }
  }
}

// Four poles on a square have four equally long candidate wires of which three are taken: which
// three follows the order the poles were placed in, not where they lie in memory.
TEST_F(EditorPowerLines, EqualWiresAreChosenTheSameWayAfterAReload) {
  BuilderTrack track;
  track.roads.push_back(straight_race_road());
  track.objects = {{"electric_pole", 100, 300, 0},
                   {"electric_pole", 160, 300, 0},
                   {"electric_pole", 160, 360, 0},
                   {"electric_pole", 100, 360, 0}};
  const Json document = build_track_document(track);
  ASSERT_TRUE(editor_load_track(document));
  std::vector<Point3> first(editor_state.power_line_state.begin(), editor_state.power_line_state.end());
  ASSERT_EQ(first.size(), 3u * 4 * kPointsPerWire);
  // Objects held meanwhile push the reloaded poles to other addresses.
  std::vector<std::unique_ptr<EditorSceneryObject>> held;
  for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<EditorSceneryObject>());
  ASSERT_TRUE(editor_load_track(document));
  ASSERT_EQ(editor_state.power_line_state.size, first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(editor_state.power_line_state[i].x, first[i].x) << i;
    EXPECT_EQ(editor_state.power_line_state[i].y, first[i].y) << i;
  }
}

}  // namespace
