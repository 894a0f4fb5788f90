#include "common/hud/hud_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct HudPoint {
  float x, y;
};

HudPoint apply(const HudNode* node, HudPoint p) {
  const float* t = node->transform;
  return {t[0] * p.x + t[2] * p.y + t[4], t[1] * p.x + t[3] * p.y + t[5]};
}

// Tears a tree down the way its owner must: every node taken out of its parent.
void detach_subtree(HudNode* node) {
  while (node->child_count) {
    HudNode* child = node->children[node->child_count - 1].get();
    detach_subtree(child);
    hud_remove_from_parent(child);
  }
}

std::vector<HudNode*> children_of(const HudNode* node) {
  std::vector<HudNode*> list;
  for (uint32_t i = 0; i < node->child_count; ++i) list.push_back(node->children[i].get());
  return list;
}

}  // namespace

TEST(HudNodeTree, WorldTransformsComposeScaleAndRotationAboutTheCentre) {
  const struct {
    const char* what;
    float x, y, rotation, scale;
    HudPoint node_point, screen_point;
  } rows[] = {
      {"plain offset", 10, 20, 0, 1, {0, 0}, {10, 20}},
      {"plain offset, far corner", 10, 20, 0, 1, {40, 20}, {50, 40}},
      // Scaling keeps the centre (20, 10) in place.
      {"scaled corner", 10, 20, 0, 2, {0, 0}, {-10, 10}},
      {"scaled centre", 10, 20, 0, 2, {20, 10}, {30, 30}},
      // A quarter turn about the centre: (q - C) -> (dy, -dx).
      {"quarter turn", 0, 0, kPi / 2, 1, {0, 0}, {10, 30}},
      {"quarter turn, x edge", 0, 0, kPi / 2, 1, {40, 0}, {10, -10}},
  };
  for (const auto& row : rows) {
    HudRef node = hud_create_group_node(row.x, row.y, 40, 20);
    node->rotation = row.rotation;
    node->scale = row.scale;
    hud_animate_node(node.get(), hud_identity_transform, 0);
    HudPoint p = apply(node.get(), row.node_point);
    EXPECT_NEAR(p.x, row.screen_point.x, 1e-4) << row.what;
    EXPECT_NEAR(p.y, row.screen_point.y, 1e-4) << row.what;
  }

  // A child lies in its parent's space: scaling the parent moves and scales the child.
  HudRef parent = hud_create_group_node(100, 50, 40, 20);
  HudRef child = hud_create_group_node(5, 5, 10, 10);
  hud_add_child(parent.get(), child.get());
  parent->scale = 2;
  parent->hidden = 1;  // hidden subtrees still animate
  hud_animate_node(parent.get(), hud_identity_transform, 0.5f);
  EXPECT_FLOAT_EQ(child->clock, 0.5f);
  HudPoint p = apply(child.get(), {0, 0});
  EXPECT_FLOAT_EQ(p.x, 100 - 20 + 2 * 5);
  EXPECT_FLOAT_EQ(p.y, 50 - 10 + 2 * 5);
  detach_subtree(parent.get());
}

TEST(HudNodeAnimation, KeyframesRunOnTheNodeClock) {
  HudRef node = hud_create_group_node(0, 0, 10, 10);
  hud_start_keyframe(node.get(), HUD_Y, -150, 0, 0.5f, 1.0f);
  hud_start_keyframe(node.get(), HUD_ALPHA, 1, 0, 0, 0.25f);
  const struct {
    float dt;
    float y, alpha;
    uint32_t active;
  } frames[] = {
      {0.1f, 0, 0.6f, 0b10010},  // y's start lies ahead: untouched
      {0.2f, 0, 0, 0b00010},     // alpha's end has passed: end value, bit cleared
      {0.45f, -75, 0, 0b00010},  // clock 0.75: half the slide
      {0.5f, 0, 0, 0},
  };
  for (const auto& frame : frames) {
    hud_animate_node(node.get(), hud_identity_transform, frame.dt);
    EXPECT_NEAR(node->y, frame.y, 1e-3) << node->clock;
    EXPECT_NEAR(node->alpha, frame.alpha, 1e-4) << node->clock;
    EXPECT_EQ(node->active, frame.active) << node->clock;
  }
}

TEST(HudNodeAnimation, RotationTurnsTheShortWayAndHidingWaitsForTheLastKeyframe) {
  HudRef node = hud_create_group_node(0, 0, 10, 10);
  const float from = 350 * kPi / 180, to = 10 * kPi / 180;
  hud_start_keyframe(node.get(), HUD_ROTATION, from, to, 0, 1);
  hud_start_keyframe(node.get(), HUD_SCALE, 1, 2, 0, 2);
  node->hide_when_done = 1;
  const struct {
    float clock_degrees;  // expected angle at the clock
    bool hidden;
  } steps[] = {{355, false}, {0, false}, {5, false}};
  for (const auto& step : steps) {
    hud_animate_node(node.get(), hud_identity_transform, 0.25f);
    const float expected = step.clock_degrees * kPi / 180;
    EXPECT_NEAR(std::cos(node->rotation), std::cos(expected), 1e-4) << node->clock;
    EXPECT_NEAR(std::sin(node->rotation), std::sin(expected), 1e-4) << node->clock;
    EXPECT_EQ(node->hidden, step.hidden);
  }
  hud_animate_node(node.get(), hud_identity_transform, 0.25f);
  EXPECT_FLOAT_EQ(node->rotation, to);  // the end value as given
  EXPECT_FALSE(node->hidden);           // the scale still runs
  hud_animate_node(node.get(), hud_identity_transform, 1.0f);
  EXPECT_FLOAT_EQ(node->scale, 2);
  EXPECT_TRUE(node->hidden);
  EXPECT_FALSE(node->hide_when_done);
}

// Between steps the program changes some nodes' places, sizes and parents, a keyframe runs, and
// at times nothing changes: every transform kept from an earlier step must be the one a fresh tree
// of the same values composes, bit for bit.
TEST(HudNodeAnimation, AKeptTransformIsTheOneComposedAfresh) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-3, 3);
  HudRef nodes[4] = {hud_create_group_node(1, 2, 40, 20), hud_create_group_node(3, 4, 10, 10),
                     hud_create_group_node(5, 6, 8, 4), hud_create_group_node(0, 1, 6, 6)};
  hud_add_child(nodes[0].get(), nodes[1].get());
  hud_add_child(nodes[1].get(), nodes[2].get());
  hud_add_child(nodes[0].get(), nodes[3].get());
  hud_start_keyframe(nodes[1].get(), HUD_ROTATION, 0, 2, 0, 1);
  for (int step = 0; step < 200; ++step) {
    HudNode* changed = nodes[rng() % 4].get();
    switch (rng() % 6) {
      case 0:
        changed->x = value(rng);
        break;
      case 1:
        changed->rotation = value(rng);
        break;
      case 2:
        changed->scale = value(rng);
        break;
      case 3:
        changed->height = value(rng);
        break;
      case 4:
        hud_add_child(nodes[rng() % 2].get(), nodes[3].get());
        break;
      default:
        break;  // nothing changes
    }
    hud_animate_node(nodes[0].get(), hud_identity_transform, 0.01f);
    // The same values in new nodes, composed once, parent first.
    for (const HudRef& node : nodes) {
      HudRef fresh = hud_create_group_node(node->x, node->y, node->width, node->height);
      fresh->rotation = node->rotation;
      fresh->scale = node->scale;
      const HudNode* parent = node->parent.get();
      hud_animate_node(fresh.get(), parent ? parent->transform : hud_identity_transform, 0);
      ASSERT_EQ(std::memcmp(fresh->transform, node->transform, sizeof fresh->transform), 0)
          << "step " << step;
    }
  }
  detach_subtree(nodes[0].get());
}

TEST(HudNodeHitTest, CoversTheRectangleWithoutItsLowerEdge) {
  HudRef node = hud_create_group_node(10, 20, 40, 20);
  HudRef scaled = hud_create_group_node(0, 0, 40, 20);
  scaled->scale = 0.5f;
  for (HudNode* n : {node.get(), scaled.get()}) hud_animate_node(n, hud_identity_transform, 0);
  const struct {
    HudPoint node_point;
    bool hit;
  } rows[] = {
      // Corners: only the two of the edge y = 0 hit.
      {{0, 0}, true},
      {{40, 0}, true},
      {{0, 20}, false},
      {{40, 20}, false},
      // Edges: x = 0, x = w and y = 0 hit; y = h misses.
      {{0, 10}, true},
      {{40, 10}, true},
      {{20, 0}, true},
      {{20, 20}, false},
      // The diagonal from (w, 0) to (0, h) and the inside hit.
      {{20, 10}, true},
      {{10, 15}, true},
      {{39.9f, 19.9f}, true},
      // Outside.
      {{-0.1f, 10}, false},
      {{20, 20.1f}, false},
      {{40.1f, 0}, false},
  };
  for (HudNode* n : {node.get(), scaled.get()}) {
    for (const auto& row : rows) {
      HudPoint p = apply(n, row.node_point);
      EXPECT_EQ(hud_hit_test(n, p.x, p.y), row.hit) << row.node_point.x << ", " << row.node_point.y;
    }
  }

  // A turned node is hit inside its turned rectangle (its edges fall between float steps).
  HudRef turned = hud_create_group_node(0, 0, 40, 20);
  turned->rotation = kPi / 2;
  hud_animate_node(turned.get(), hud_identity_transform, 0);
  const struct {
    HudPoint screen_point;
    bool hit;
  } turned_rows[] = {
      {{20, 10}, true}, {{15, -9}, true}, {{25, 29}, true}, {{30, 10}, false}, {{20, 31}, false}};
  for (const auto& row : turned_rows) {
    EXPECT_EQ(hud_hit_test(turned.get(), row.screen_point.x, row.screen_point.y), row.hit)
        << row.screen_point.x << ", " << row.screen_point.y;
  }
}

TEST(HudNodeHitTest, HiddenNodesMissButTheirVisibleChildrenHit) {
  HudRef parent = hud_create_group_node(0, 0, 100, 100);
  HudRef child = hud_create_group_node(10, 10, 20, 20);
  hud_add_child(parent.get(), child.get());
  parent->hidden = 1;
  hud_animate_node(parent.get(), hud_identity_transform, 0);
  EXPECT_FALSE(hud_hit_test(parent.get(), 15, 15));
  EXPECT_TRUE(hud_hit_test(child.get(), 15, 15));
  child->hidden = 1;
  EXPECT_FALSE(hud_hit_test(child.get(), 15, 15));
  detach_subtree(parent.get());
}

TEST(HudNodeTree, ChildrenKeepOrderGrowAndHoldReferences) {
  HudRef root = hud_create_group_node(0, 0, 100, 100);
  std::vector<HudRef> nodes;
  const uint32_t capacities[] = {8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 18};
  for (uint32_t capacity : capacities) {
    nodes.push_back(hud_create_group_node(0, 0, 1, 1));
    hud_add_child(root.get(), nodes.back().get());
    EXPECT_EQ(root->child_capacity, capacity);
    EXPECT_EQ(nodes.back()->refcount, 2);
  }
  EXPECT_EQ(root->refcount, 1 + 13);  // each child holds its parent

  // Removal keeps the order of the others and drops the parent reference.
  hud_remove_from_parent(nodes[3].get());
  EXPECT_EQ(root->child_count, 12u);
  EXPECT_EQ(children_of(root.get())[3], nodes[4].get());
  EXPECT_FALSE(nodes[3]->parent);
  EXPECT_EQ(nodes[3]->refcount, 1);
  EXPECT_EQ(root->refcount, 1 + 12);
  // A node that is not a child leaves the array alone.
  hud_remove_from_parent(nodes[3].get());
  EXPECT_EQ(root->child_count, 12u);

  detach_subtree(root.get());
  for (const HudRef& node : nodes) EXPECT_FALSE(node->parent);
  EXPECT_EQ(root->refcount, 1);
}

TEST(HudNodeTree, AddingANodeWithAParentMovesIt) {
  HudRef first = hud_create_group_node(0, 0, 10, 10);
  HudRef second = hud_create_group_node(0, 0, 10, 10);
  HudRef sibling = hud_create_group_node(0, 0, 1, 1);
  hud_add_child(first.get(), sibling.get());
  {
    // The old parent holds the only reference to the moving node.
    HudRef moving = hud_create_group_node(0, 0, 1, 1);
    hud_add_child(first.get(), moving.get());
  }
  HudNode* moving = first->children[1].get();
  hud_add_child(second.get(), moving);
  EXPECT_EQ(children_of(first.get()), std::vector<HudNode*>{sibling.get()});
  EXPECT_EQ(children_of(second.get()), std::vector<HudNode*>{moving});
  EXPECT_EQ(moving->parent.get(), second.get());
  EXPECT_EQ(first->refcount, 2);  // the creator's and the sibling's
  EXPECT_EQ(second->refcount, 2);

  // Adding to the same parent again moves it to the end, still listed once.
  HudRef other = hud_create_group_node(0, 0, 1, 1);
  hud_add_child(second.get(), other.get());
  hud_add_child(second.get(), moving);
  EXPECT_EQ(children_of(second.get()), (std::vector<HudNode*>{other.get(), moving}));
  detach_subtree(first.get());
  detach_subtree(second.get());
}
