#include "common/hud/hud_node.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "common/font/text_label.h"
#include "common/mesh/gl_objects.h"

const float hud_identity_transform[6] = {1, 0, 0, 1, 0, 0};

void hud_retain(HudNode* node) {
  if (node) ++node->refcount;
}

void hud_release(HudNode* node) {
  if (node && --node->refcount == 0) delete node;
}

HudNode::~HudNode() {
  gfx_delete_vertex_array(&vertex_array);
  gfx_delete_buffer(&vertex_buffer);
  if (label) {
    text_free(label);
    delete label;
  }
  delete[] children;  // every slot, stale ones included, drops its reference
}

namespace {

// A new counted reference to the node.
HudRef hud_ref(HudNode* node) {
  hud_retain(node);
  return HudRef::adopt(node);
}

}  // namespace

void hud_grow_children(HudNode* parent, HudNode* child) {
  const uint32_t capacity = parent->child_capacity * 3 <= 15 ? 8 : parent->child_capacity * 3 / 2;
  auto* grown = new HudRef[capacity];
  for (uint32_t i = 0; i < parent->child_count; ++i) grown[i] = parent->children[i];
  grown[parent->child_count] = hud_ref(child);
  delete[] parent->children;
  parent->children = grown;
  parent->child_capacity = capacity;
  ++parent->child_count;
}

void hud_add_child(HudNode* parent, HudNode* child) {
  const HudRef keep = hud_ref(child);  // the old parent may hold the only reference
  if (child->parent) hud_remove_from_parent(child);
  child->parent = hud_ref(parent);
  if (parent->child_count < parent->child_capacity) {
    parent->children[parent->child_count++] = keep;  // drops a stale reference left in that slot
  } else {
    hud_grow_children(parent, child);
  }
}

void hud_remove_from_parent(HudNode* node) {
  HudNode* parent = node->parent.get();
  if (!parent) return;
  const HudRef keep = hud_ref(node);  // moving the later children up may drop the parent's reference
  for (uint32_t i = 0; i < parent->child_count; ++i) {
    if (parent->children[i].get() != node) continue;
    // Later children move up; the slot past the new end keeps its reference until reused.
    for (uint32_t j = i; j + 1 < parent->child_count; ++j) parent->children[j] = parent->children[j + 1];
    --parent->child_count;
    break;
  }
  node->parent = HudRef();
}

void hud_start_keyframe(HudNode* node, HudProperty property, float from, float to, float start, float end) {
  const uint32_t slot = node->slot_of[property];
  node->slots[slot] = {from, to, start, end};
  node->active |= 1u << slot;
}

namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;

// Whole turns taken off, keeping the sign: [0, 2pi) for a non-negative angle, (-2pi, 0] for a
// negative one.
float reduce_angle(float angle) { return std::fmod(angle, kTurn); }

// The angle between from and to along the shorter way round.
float interpolate_angle(float from, float to, float fraction) {
  from = reduce_angle(from);
  to = reduce_angle(to);
  if (std::fabs(from - to) > std::numbers::pi_v<float>) (from < to ? from : to) += kTurn;
  return reduce_angle(from + (to - from) * fraction);
}

void run_keyframes(HudNode* node) {
  float* properties[HUD_PROPERTY_COUNT] = {&node->x, &node->y, &node->rotation, &node->scale, &node->alpha};
  for (int p = 0; p < HUD_PROPERTY_COUNT; ++p) {
    const uint32_t slot = node->slot_of[p];
    if (slot >= HUD_PROPERTY_COUNT || !(node->active & (1u << slot))) continue;
    const HudKeyframe& key = node->slots[slot];
    if (node->clock < key.start) continue;
    if (node->clock >= key.end) {
      *properties[p] = key.to;
      node->active &= ~(1u << slot);
      continue;
    }
    const float fraction = (node->clock - key.start) / (key.end - key.start);
    *properties[p] = p == HUD_ROTATION ? interpolate_angle(key.from, key.to, fraction)
                                       : key.from + (key.to - key.from) * fraction;
  }
}

// transform = parent after q -> M (q - C) + C + (x, y), M = s [[cos, sin], [-sin, cos]].
void compose_transform(HudNode* node, const float p[6]) {
  const float s = node->scale, cos_r = std::cos(node->rotation), sin_r = std::sin(node->rotation);
  const float a = s * cos_r, b = -s * sin_r, c = s * sin_r, d = s * cos_r;
  const float cx = node->width / 2, cy = node->height / 2;
  const float tx = cx + node->x - (a * cx + c * cy), ty = cy + node->y - (b * cx + d * cy);
  float* t = node->transform;
  t[0] = p[0] * a + p[2] * b;
  t[1] = p[1] * a + p[3] * b;
  t[2] = p[0] * c + p[2] * d;
  t[3] = p[1] * c + p[3] * d;
  t[4] = p[0] * tx + p[2] * ty + p[4];
  t[5] = p[1] * tx + p[3] * ty + p[5];
}

// The transform is composed again only when what it is made of changed since the last time.
void compose_changed_transform(HudNode* node, const float p[6]) {
  float inputs[12];
  std::memcpy(inputs, p, 6 * sizeof(float));
  const float own[6] = {node->x, node->y, node->rotation, node->scale, node->width, node->height};
  std::memcpy(inputs + 6, own, sizeof own);
  if (node->composed && std::memcmp(inputs, node->composed_from, sizeof inputs) == 0) return;
  std::memcpy(node->composed_from, inputs, sizeof inputs);
  node->composed = true;
  compose_transform(node, p);
}

// Whether p = s e1 + t e2 with s, t >= 0 and s + t < 1 (from the 2 x 2 system of dot products).
bool in_triangle(float px, float py, float e1x, float e1y, float e2x, float e2y) {
  const float d11 = e1x * e1x + e1y * e1y, d12 = e1x * e2x + e1y * e2y, d22 = e2x * e2x + e2y * e2y;
  const float dp1 = px * e1x + py * e1y, dp2 = px * e2x + py * e2y;
  const float denominator = d11 * d22 - d12 * d12;
  const float s = (d22 * dp1 - d12 * dp2) / denominator;
  const float t = (d11 * dp2 - d12 * dp1) / denominator;
  return s >= 0 && t >= 0 && s + t < 1;
}

}  // namespace

void hud_animate_node(HudNode* node, const float parent_transform[6], float dt) {
  node->clock += dt;
  if (node->active) {
    run_keyframes(node);
    if (!node->active && node->hide_when_done) {
      node->hidden = 1;
      node->hide_when_done = 0;
    }
  }
  compose_changed_transform(node, parent_transform);
  for (uint32_t i = 0; i < node->child_count; ++i)
    hud_animate_node(node->children[i].get(), node->transform, dt);
}

bool hud_hit_test(const HudNode* node, float px, float py) {
  if (node->hidden) return false;
  const float* t = node->transform;
  const float ux = node->width * t[0], uy = node->width * t[1];
  const float vx = node->height * t[2], vy = node->height * t[3];
  const float dx = px - t[4], dy = py - t[5];
  // The triangles O, O + U, O + V and O + U, O + U + V, O + V.
  return in_triangle(dx, dy, ux, uy, vx, vy) || in_triangle(dx - ux, dy - uy, vx, vy, vx - ux, vy - uy);
}
