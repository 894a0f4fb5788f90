#pragma once

#include <cstdint>
#include <utility>

#include "common/font/text_layout.h"
#include "common/texture/texture_cache.h"
#include "platform/gl/gl_api.h"

struct Font;
struct Sprite;
struct TextLabel;

// The race's head-up display and on-screen controls are trees of HUD nodes: rectangles in screen
// points (y down) that are groups, solid rectangles, texts or sprites, each with a position, size,
// rotation, scale, colour and alpha that keyframes can animate. Nodes are shared by counted
// references; a tree is torn down by removing nodes from their parents. Main (GL) thread only.

enum HudKind : int32_t { HUD_GROUP = 0, HUD_SOLID = 1, HUD_TEXT = 3, HUD_SPRITE = 4 };

// The animatable properties, in the order the animation runs them.
enum HudProperty : int { HUD_X, HUD_Y, HUD_ROTATION, HUD_SCALE, HUD_ALPHA, HUD_PROPERTY_COUNT };

class HudNode;

// Adds and drops one counted reference; the node is destroyed when its count drops to 0.
void hud_retain(HudNode* node);
void hud_release(HudNode* node);

// A counted reference: copying retains, destruction and reassignment release.
class HudRef {
 public:
  HudRef() = default;
  HudRef(const HudRef& other) : node_(other.node_) { hud_retain(node_); }
  HudRef(HudRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  HudRef& operator=(HudRef other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~HudRef() { hud_release(node_); }

  // Takes over a reference the caller already holds (a creator's).
  static HudRef adopt(HudNode* node) {
    HudRef ref;
    ref.node_ = node;
    return ref;
  }
  HudNode* get() const { return node_; }
  HudNode* operator->() const { return node_; }
  explicit operator bool() const { return node_ != nullptr; }

 private:
  HudNode* node_ = nullptr;
};

struct HudKeyframe {
  float from, to;
  float start, end;  // on the node's clock
};

class HudNode {
 public:
  virtual ~HudNode();

  int32_t refcount = 1;  // the creator's reference
  int32_t kind = HUD_GROUP;
  float x = 0, y = 0;  // where the corner (0, 0) lies in the parent, unrotated and unscaled
  float rotation = 0;  // radians
  float scale = 1;
  float width = 0, height = 0;
  float alpha = 1;
  uint8_t hidden = 0;  // a hidden node draws nothing (nor do its children) and is never hit
  float color[3] = {1, 1, 1};
  float background_color[3] = {0, 0, 0};  // text nodes
  float background_alpha = 0;
  TextLabel* label = nullptr;        // text nodes; owned
  char text[TEXT_LABEL_BYTES] = {};  // text nodes; outside texts go in through text_copy_cut
  int8_t alignment = 0;              // text nodes: negative left, 0 centred, positive right
  TextureInfo texture{};             // sprite nodes
  uint32_t slot_of[HUD_PROPERTY_COUNT] = {0, 1, 2, 3, 4};  // the keyframe slot of each property
  HudRef parent;
  HudRef* children = nullptr;  // count live references, then stale ones up to capacity
  uint32_t child_count = 0;
  uint32_t child_capacity = 0;
  float clock = 0;      // seconds of this node's animation time
  uint32_t active = 0;  // bit s set while keyframe slot s runs
  HudKeyframe slots[HUD_PROPERTY_COUNT] = {};
  uint8_t hide_when_done = 0;  // hide once the running keyframes have all ended
  GLuint vertex_buffer = 0;
  GLuint vertex_array = 0;
  int32_t vertex_count = 0;
  float transform[6] = {1, 0, 0, 1, 0, 0};  // world: (a px + c py + tx, b px + d py + ty)
  // What the transform was last composed from (the parent's transform, then x, y, rotation, scale,
  // width and height): an animation step that finds the same values keeps it.
  float composed_from[12] = {};
  bool composed = false;
};

// Creators; each returns the creator's reference. All start with rotation 0, scale 1, alpha 1,
// colour white (a group: black), visible, identity transform.
HudRef hud_create_group_node(float x, float y, float width, float height);
// A text node with its label on the font, empty text and no background.
HudRef hud_create_text_node(int8_t alignment, const Font* font, float x, float y, float width, float height);
// A sprite of a whole texture.
HudRef hud_create_sprite_node(const TextureInfo& texture, float x, float y, float width, float height);
// A sprite cut from an atlas by its outline, as large as the sprite's rectangle. An outline of other
// than 4 or 8 points is broken bundle data and stops the program.
HudRef hud_create_atlas_node(const Sprite& sprite, const TextureInfo& texture, float x, float y);

// Appends child to parent's children. A child that has a parent is taken out of that parent's
// children first, so a node is never listed by two parents.
void hud_add_child(HudNode* parent, HudNode* child);

// Takes the node out of its parent's children and drops its parent reference; nothing for a root.
void hud_remove_from_parent(HudNode* node);

// The append when the children array is full: max(8, capacity x 3 / 2) slots.
void hud_grow_children(HudNode* parent, HudNode* child);

// Starts a keyframe of the property: from `from` to `to` between the clock times start and end.
void hud_start_keyframe(HudNode* node, HudProperty property, float from, float to, float start, float end);

// Advances the animation clock of the subtree by dt, runs its keyframes and computes its world
// transforms under the parent transform (hud_identity_transform for a root); a node whose transform's
// inputs are unchanged keeps the transform it has.
void hud_animate_node(HudNode* node, const float parent_transform[6], float dt);

// The identity transform of a root.
extern const float hud_identity_transform[6];

// Draws the subtree with the inherited alpha (ignored for a root). The caller has loaded the HUD
// projection into the font, sprite and solid programs.
void hud_draw_node(HudNode* node, float parent_alpha);

// Whether the screen point lies on the node (its transformed rectangle without the edge y = height);
// hidden nodes are never hit, and neither children nor parents are consulted.
bool hud_hit_test(const HudNode* node, float px, float py);
