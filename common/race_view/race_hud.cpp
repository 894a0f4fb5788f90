/*
 * Builds one player's race HUD out of nodes, runs its countdown and slides, and draws it.
 * hud_create must come first and leaves the root hidden; one of the two resets then shows it,
 * after which hud_countdown_tick, hud_update and hud_draw work on the same nodes. The corner
 * pictures, buttons and the time, damage and progress labels are children of the root and slide
 * with it. The gears, speed label, controls group and countdown digits have no parent, so they
 * stay in place, and each has to be animated, drawn and released by itself.
 */
#include "common/race_view/race_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/font/font.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/gfx/shader_programs.h"
#include "common/race/race_host.h"
#include "common/race/race_state.h"
#include "common/race_view/race_touch_controls.h"
#include "common/resources/game_resources.h"
#include "common/resources/sprite_atlas.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/base/log.h"

namespace {

constexpr const char* kHudAtlasFile = "hud_sprites_tp.json";
// One letter per gear sprite, in the order of gear_sprites; its 8 letters must match the 8 slots
// that HudSprite keeps after GEAR_FIRST.
constexpr const char* kGearNames = "RN123456";
constexpr float kSlideOffset = -150.0f;
constexpr float kSlideSeconds = 0.3f;
constexpr int32_t kStepsPerDigit = 60;
constexpr float kDigitShrinkPerStep = 0.016f;
constexpr float kDigitSize = 250.0f;
constexpr float kDigitShare = 0.7f;  // of the HUD's shorter side at most
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;

enum HudSprite : int {
  LEFT_CORNER,
  RIGHT_CORNER,
  DAMAGE_PLATE,
  RESTART_UP,
  RESTART_DOWN,
  PAUSE_UP,
  PAUSE_DOWN,
  GEAR_FIRST,
  HUD_SPRITE_COUNT = GEAR_FIRST + 8
};

// The HUD's sprites, looked up all at once so that a missing one stops before any node exists.
struct HudSprites {
  const Sprite* sprites[HUD_SPRITE_COUNT];
};

HudSprites find_sprites() {
  static const char* const kNames[GEAR_FIRST] = {
      "race_left_corner.png",       "race_right_corner.png",        "race_right_damage_bg.png",
      "race_button_restart_up.png", "race_button_restart_down.png", "race_pause.png",
      "race_pause_down.png",
  };
  HudSprites found{};
  char gear_name[32];
  for (int i = 0; i < HUD_SPRITE_COUNT; ++i) {
    // The index falls back to 0 for gears because kNames ends at GEAR_FIRST; the name is then
    // replaced. For i = 9 the letter is kGearNames[2], giving "race_gearbox_1.png".
    const char* name = kNames[i < GEAR_FIRST ? i : 0];
    if (i >= GEAR_FIRST) {
      std::snprintf(gear_name, sizeof gear_name, "race_gearbox_%c.png", kGearNames[i - GEAR_FIRST]);
      name = gear_name;
    }
    // A missing atlas gives null here too, so it ends in the same fatal message as a missing
    // sprite.
    found.sprites[i] = hud_atlas ? hud_atlas->sprites.find(name) : nullptr;
    if (!found.sprites[i]) FATAL("HUD atlas %s has no sprite %s", kHudAtlasFile, name);
  }
  return found;
}

// The renderer's present size: the bound target's, else the view's in points.
void present_size(float* width, float* height) {
  if (const RenderTarget* target = gfx_state.current_render_target) {
    *width = static_cast<float>(static_cast<uint32_t>(target->width));
    *height = static_cast<float>(static_cast<uint32_t>(target->height));
    return;
  }
  const float scale = gfx_content_scale();
  *width = static_cast<float>(gfx_state.view_width) / scale;
  *height = static_cast<float>(gfx_state.view_height) / scale;
}

// With a parent, the node is also held by the parent's child list, so a caller may drop the
// returned reference, as hud_create does for the right corner and the damage plate. Without a
// parent the caller holds the node.
HudRef atlas_node(const Sprite* sprite, float x, float y, HudNode* parent, bool hidden) {
  HudRef node = hud_create_atlas_node(*sprite, hud_atlas_texture, x, y);
  node->hidden = hidden ? 1 : 0;
  if (parent) hud_add_child(parent, node.get());
  return node;
}

void set_grey(HudNode* node, float level) {
  node->color[0] = node->color[1] = node->color[2] = level / 255.0f;
}

// The state both resets share: digit 3 showing at full size and no frames spent, so the next
// hud_countdown_tick starts the count with its tick sound. The time label stays empty until
// something writes to it.
void reset_labels_and_countdown(RaceHud* hud) {
  hud->countdown_step = 3;
  hud->countdown_frames = 0;
  hud->speed_label->hidden = 0;
  text_copy_cut(hud->speed_label->text, "0");
  hud->time_label->text[0] = '\0';
  text_copy_cut(hud->progress_label->text, "0%");
  for (HudRef& digit : hud->countdown_digits) {
    digit->scale = 1.0f;
    digit->hidden = 1;
  }
  hud->countdown_digits[2]->hidden = 0;
}

void animate_top_level(HudNode* node, float dt) { hud_animate_node(node, hud_identity_transform, dt); }

}  // namespace

void hud_create(RaceHud* hud, uint32_t slot) {
  // Must precede find_sprites, which looks the names up in the loaded atlas, and the font
  // measurements further down.
  res_load_hud_resources();
  const HudSprites found = find_sprites();
  const Sprite* const* s = found.sprites;
  float real_width, real_height;
  present_size(&real_width, &real_height);
  // Two players each have a half of the screen, turned a quarter toward them: its height is their
  // width.
  const bool half = race_slot_count() == 2;
  // A 1024 x 768 screen shared by two players gives each HUD a width of 768 and a height of 512.
  const int32_t w = static_cast<int32_t>(half ? real_height : real_width);
  const int32_t h = static_cast<int32_t>(half ? std::floor(real_width / 2) : real_height);
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  hud->slot = slot;
  hud->width = w;
  hud->height = h;

  hud->root = hud_create_group_node(0, 0, W, H);
  hud->root->hidden = 1;
  HudNode* root = hud->root.get();
  HudRef left_corner = atlas_node(s[LEFT_CORNER], 0, 0, root, false);
  atlas_node(s[RIGHT_CORNER], W - 179, 0, root, false);
  atlas_node(s[DAMAGE_PLATE], W - 132, 69, root, false);
  hud->restart_button = atlas_node(s[RESTART_UP], W - 140, 0, root, false);
  hud->restart_button_pressed = atlas_node(s[RESTART_DOWN], W - 140, 0, root, true);
  hud->pause_button = atlas_node(s[PAUSE_UP], W - 70, 0, root, false);
  hud->pause_button_pressed = atlas_node(s[PAUSE_DOWN], W - 70, 0, root, true);
  // All gears share one spot and start hidden; hud_update only ever hides them, so showing the
  // engaged one is up to other code.
  for (int i = 0; i < 8; ++i) {
    hud->gear_sprites[i] =
        atlas_node(s[GEAR_FIRST + i], static_cast<float>(w / 2 - 16), H - 60, nullptr, true);
  }

  const float space = font_measure_text(font_40, " ");
  const float l40 = font_40->line_height;
  const float l100 = font_100_numbers->line_height;
  hud->time_label = hud_create_text_node(-1, font_60_numbers, 0, 0, left_corner->width, 68);
  hud_add_child(root, hud->time_label.get());
  hud->speed_label = hud_create_text_node(0, font_100_numbers, static_cast<float>(w / 2) - l100 / 2,
                                          H - 20 - 2 * l100, l100, l100);
  hud->damage_label = hud_create_text_node(1, font_40, W - 20 - 4 * space, 105 - l40, 4 * space, l40);
  set_grey(hud->damage_label.get(), 150);
  hud_add_child(root, hud->damage_label.get());
  hud->progress_label = hud_create_text_node(-1, font_40, 20, 105 - l40, 4 * space, l40);
  set_grey(hud->progress_label.get(), 200);
  hud_add_child(root, hud->progress_label.get());
  hud->controls_group = hud_create_group_node(0, 0, W, H);

  // On a HUD 320 high the digit is 0.7 x 320 = 224 wide; at 512 the share would be 358.4, so the
  // limit of 250 applies.
  const float digit = std::min(kDigitSize, kDigitShare * std::min(W, H));
  for (int i = 0; i < 3; ++i) {
    hud->countdown_digits[i] =
        hud_create_sprite_node(timer_textures[i], W / 2 - digit / 2, H / 2 - digit / 2, digit, digit);
    hud->countdown_digits[i]->hidden = 1;
  }
}

// Puts the root above its place at once and then slides it down to 0. The keyframe's times are on
// the root's own clock, not the race's.
void hud_reset_for_start(RaceHud* hud) {
  reset_labels_and_countdown(hud);
  hud->root->hidden = 0;
  hud->root->y = kSlideOffset;
  hud_start_keyframe(hud->root.get(), HUD_Y, kSlideOffset, 0, hud->root->clock,
                     hud->root->clock + kSlideSeconds);
}

// Shows the HUD at its final place straight away, with no slide.
void hud_reset_in_place(RaceHud* hud) {
  reset_labels_and_countdown(hud);
  hud->root->hidden = 0;
  hud->root->active = 0;
  hud->root->y = 0;
}

// Starts from the present y rather than 0, so a call during the slide in does not make the HUD
// jump. The root is not hidden when the slide ends.
void hud_slide_out(RaceHud* hud) {
  HudNode* root = hud->root.get();
  hud_start_keyframe(root, HUD_Y, root->y, kSlideOffset, root->clock, root->clock + kSlideSeconds);
}

// Must be called once per step. Each digit lasts 60 calls, so the tick sounds on calls 1, 61 and
// 121, and call 180 plays the start sound and returns 0. That is the only 0: later calls find
// countdown_step below 1 and return 1 again, so the caller must act on it when it comes.
int hud_countdown_tick(RaceHud* hud) {
  if (hud->countdown_step < 1) return 1;
  if (hud->countdown_frames == 0) sound_start_effect(SOUND_TIMER_TICK);
  const int32_t spent = hud->countdown_frames;
  ++hud->countdown_frames;
  HudNode* digit = hud->countdown_digits[hud->countdown_step - 1].get();
  // Shrinks from 0.984 on a digit's first call to 0.04 on its 60th, so the scale stays above zero.
  digit->scale = 1.0f - kDigitShrinkPerStep * static_cast<float>(hud->countdown_frames);
  if (spent >= kStepsPerDigit - 1) {
    digit->hidden = 1;
    --hud->countdown_step;
    hud->countdown_frames = 0;
    if (hud->countdown_step == 0) {
      sound_start_effect(SOUND_START);
      hud->countdown_digits[0]->hidden = 1;
      return 0;
    }
    HudNode* next = hud->countdown_digits[hud->countdown_step - 1].get();
    next->hidden = 0;
    next->scale = 1.0f;
  }
  return 1;
}

void hud_update(RaceHud* hud, int32_t race_state_code, const RaceTouchControls* controls, float dt) {
  hud->pause_button_pressed->hidden = controls->pause ? 0 : 1;
  hud->pause_button->hidden = controls->pause ? 1 : 0;
  hud->restart_button_pressed->hidden = controls->restart ? 0 : 1;
  hud->restart_button->hidden = controls->restart ? 1 : 0;
  const bool racing = race_state_code == RACE_COUNTDOWN || race_state_code == RACE_RUNNING;
  // Leaving the race hides these nodes, but coming back does not show them again here; the speed
  // label reappears through a reset.
  if (!racing) {
    hud->speed_label->hidden = 1;
    for (HudRef& gear : hud->gear_sprites) gear->hidden = 1;
  }
  if (!isAppleTV) {
    const bool controller = controls->race_screen.call(&RaceHost::isGameControllerConnected);
    hud->controls_group->hidden = controller || !racing ? 1 : 0;
  }
  // Other control types, or a layout without a turning piece, have nothing to rotate. The sign is
  // flipped and degrees become radians: an eased angle of 90 gives about -1.57.
  const ControlLayout* wheel = controls->layouts[LAYOUT_WHEEL].get();
  if (controls->control_type == CONTROL_WHEEL && wheel && wheel->wheel_turning_piece)
    wheel->wheel_turning_piece->rotation = -controls->eased_wheel_angle * kRadiansPerDegree;
  for (HudRef& gear : hud->gear_sprites) animate_top_level(gear.get(), dt);
  animate_top_level(hud->speed_label.get(), dt);
  animate_top_level(hud->root.get(), dt);
  animate_top_level(hud->controls_group.get(), dt);
  for (HudRef& digit : hud->countdown_digits) animate_top_level(digit.get(), dt);
}

void hud_draw(RaceHud* hud, const float projection[16]) {
  // Uniforms belong to a program, so each of the three that draw the HUD needs its own copy of the
  // projection. The last one, SHADER_SOLID, is left in use when the nodes start to draw.
  for (ShaderProgramId program : {SHADER_FONT, SHADER_SPRITE, SHADER_SOLID}) {
    gfx_use_program(program);
    gl.UniformMatrix4fv(shader_programs[program].uniform_locations[UNIFORM_PROJECTION_VIEW], 1, GL_FALSE,
                        projection);
  }
  auto draw = [](const HudRef& node) {
    if (!node->hidden) hud_draw_node(node.get(), 1);
  };
  draw(hud->root);
  for (const HudRef& gear : hud->gear_sprites) draw(gear);
  draw(hud->speed_label);
  draw(hud->controls_group);
  for (const HudRef& digit : hud->countdown_digits) draw(digit);
}

// Unhides the whole tree under each top-level node, draws once and puts the old flags back. A node
// must be reached only once: a second visit would record the flag already cleared to 0, and the
// restore would leave the node showing.
void hud_draw_every_node(RaceHud* hud, const float projection[16]) {
  std::vector<std::pair<HudNode*, uint8_t>> hidden;
  auto show = [&hidden](auto& self, HudNode* node) -> void {
    hidden.emplace_back(node, node->hidden);
    node->hidden = 0;
    for (uint32_t i = 0; i < node->child_count; ++i) self(self, node->children[i].get());
  };
  show(show, hud->root.get());
  for (const HudRef& gear : hud->gear_sprites) show(show, gear.get());
  show(show, hud->speed_label.get());
  show(show, hud->controls_group.get());
  for (const HudRef& digit : hud->countdown_digits) show(show, digit.get());
  hud_draw(hud, projection);
  for (const auto& [node, was_hidden] : hidden) node->hidden = was_hidden;
}

// The text buffer must hold TEXT_LABEL_BYTES, as vsnprintf may fill that many, closing zero
// included. It returns the length the full text would have had, which is the count the fatal
// message prints.
char* hud_format_label(char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int needed = std::vsnprintf(text, TEXT_LABEL_BYTES, format, args);
  va_end(args);
  if (needed > TEXT_LABEL_BYTES) FATAL("HUD label too long (%d characters): %s", needed, format);
  return text;
}

void hud_destroy(RaceHud* hud) {
  hud->controls_group = {};
  for (int i = 2; i >= 0; --i) hud->countdown_digits[i] = {};
  hud->progress_label = {};
  hud->damage_label = {};
  hud->time_label = {};
  hud->pause_button_pressed = {};
  hud->pause_button = {};
  hud->restart_button_pressed = {};
  hud->restart_button = {};
  // The check lets an already emptied HUD pass. Each round takes the last child, and the loop ends
  // because removal lowers child_count; nodes held by the root alone, such as the corners, go
  // here.
  if (hud->root) {
    while (hud->root->child_count > 0)
      hud_remove_from_parent(hud->root->children[hud->root->child_count - 1].get());
  }
  hud->root = {};
  hud->speed_label = {};
  for (int i = 7; i >= 0; --i) hud->gear_sprites[i] = {};
}
