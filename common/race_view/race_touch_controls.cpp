/*
 * Turns the touches on the screen into the flags and wheel angle that drive a player's car, and
 * into pause and restart requests to the race screen. A layout pairs each control's sprites with a
 * touch circle; every touch event reads the tracked touches afresh and rebuilds the flags from
 * zero, so no flag outlives its finger. Creation comes first, then the HUD, then the layout, since
 * the layout is placed by the HUD's size. The restart button has two uses: a short press acts on
 * release, a long one is counted by the fixed-step hold update.
 */
#include "common/race_view/race_touch_controls.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/race/race_state.h"
#include "common/resources/game_resources.h"
#include "common/resources/sprite_atlas.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"

namespace {

constexpr const char* kControlsAtlasFile = "controls_tp.json";
// Calls of controls_update_restart_hold the restart button must stay held for the long press to
// count.
constexpr int32_t kHoldSteps = 45;
constexpr int32_t kRuleBackToCheckpoint = 2;
constexpr int32_t kRuleBackToStart = 1;
constexpr int32_t kRuleForbidden = 3;
// Degrees to either side of upright.
constexpr float kWheelLimit = 55.0f;
constexpr float kWheelBackgroundRise = 0.6f;

// The wheel has neither a pressed image nor a y key: it shows its state by turning, and its height
// comes from the HUD's bottom edge.
struct ButtonImages {
  const char* up;
  const char* pressed;
  const char* key_x;
  const char* key_y;
};

ButtonImages images_of(ControlButton button) {
  switch (button) {
    case BUTTON_RIGHT:
      return {"race_button_turn_right.png", "race_button_turn_right_down.png", "right_x", "right_y"};
    case BUTTON_LEFT:
      return {"race_button_turn_left_up.png", "race_button_turn_left_down.png", "left_x", "left_y"};
    case BUTTON_BRAKE:
      return {"race_button_brake_up.png", "race_button_brake_down.png", "brake_x", "brake_y"};
    case BUTTON_SECOND_BRAKE:
      return {"race_button_brake_up.png", "race_button_brake_down.png", "brake2_x", "brake2_y"};
    case BUTTON_ACCELERATOR:
      return {"race_button_accelerator_up.png", "race_button_accelerator_down.png", "accelerator_x",
              "accelerator_y"};
    case BUTTON_WHEEL:
      break;
  }
  return {"race_wheel_bg.png", nullptr, "wheel_x", nullptr};
}
constexpr const char* kWheelTurnPiece = "race_wheel_turnpiece.png";
constexpr const char* kWheelEmboss = "race_wheel_emboss.png";

// The order of the buttons is also the order of the layout's circles and sprites, which
// evaluate_touches finds by index.
struct Scheme {
  ControlLayoutKind kind;
  int32_t count;
  ControlButton buttons[4];
};

Scheme scheme_of(int32_t control_type) {
  switch (control_type) {
    case CONTROL_TILT:
      return {LAYOUT_TILT, 2, {BUTTON_BRAKE, BUTTON_ACCELERATOR}};
    case CONTROL_AUTOGAS:
      return {LAYOUT_AUTOGAS, 4, {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_BRAKE, BUTTON_SECOND_BRAKE}};
    case CONTROL_WHEEL:
      // The wheel has to stay last: it adds three sprites where the others add two. Brake takes
      // sprites 0 and 1, accelerator 2 and 3, the wheel 4 to 6, so index 2 * i holds for each
      // button before it.
      return {LAYOUT_WHEEL, 3, {BUTTON_BRAKE, BUTTON_ACCELERATOR, BUTTON_WHEEL}};
    default:
      return {LAYOUT_CLASSIC, 4, {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_BRAKE, BUTTON_ACCELERATOR}};
  }
}

// The device's pixels per point, the unit of phone layouts and button sizes; the race may draw at
// fewer when the window shows fewer.
float device_pixels_per_point() {
  // Callers divide by this, so a scale of zero or less becomes 1.
  const float scale = device_profile_current().scale;
  return scale > 0 ? scale : 1.0f;
}

// Returns only when the sprite exists; an atlas that is not loaded ends in the same fatal message
// as a missing name.
const Sprite& require_sprite(const char* name) {
  const Sprite* sprite = controls_atlas ? controls_atlas->sprites.find(name) : nullptr;
  if (!sprite) FATAL("controls atlas %s has no sprite %s", kControlsAtlasFile, name);
  return *sprite;
}

// Every image of the scheme, checked before any node is built.
void require_scheme_sprites(const Scheme& scheme) {
  for (int32_t i = 0; i < scheme.count; ++i) {
    const ButtonImages images = images_of(scheme.buttons[i]);
    require_sprite(images.up);
    if (images.pressed) require_sprite(images.pressed);
  }
  if (scheme.kind == LAYOUT_WHEEL) {
    require_sprite(kWheelTurnPiece);
    require_sprite(kWheelEmboss);
  }
}

// Settings that are no object, a missing key and a value that is no number all read as 0, which
// puts the button at the left or top edge instead of failing.
float layout_number(const Json& settings, const char* key) {
  if (!settings.is_object()) return 0;
  const auto it = settings.find(key);
  return it != settings.end() && it->is_number() ? it->get<float>() : 0.0f;
}

// Phones draw the buttons at the size the layout editor shows them: the phone's size factor (1.6
// on 3x screens and 1.25 on late phones, over the screen ratio the layout was made for) per point.
float button_scale(const Json& settings) {
  if (!is_phone()) return 1.0f;
  const float stored = layout_number(settings, "screen_ratio");
  const float ratio = stored > 0 ? stored : 1.0f;
  // A 3x phone at 3 pixels per point with a stored ratio of 1 draws at 1.6 / 3 = 0.53 of the
  // sprite's size.
  const float factor = screen3x ? 1.6f / ratio : isPhoneLate ? 1.25f / ratio : 1.0f;
  return factor / device_pixels_per_point();
}

// The node's place for a sprite drawn at `scale` around its centre with its top-left corner at x.
float scaled_corner(float x, float size, float scale) { return x - (1 - scale) * size * 0.5f; }

// Where a layout made for the whole screen puts a sprite of the given size with its top-left corner
// at `at`: as it is on the whole screen; in a two-player half (whose HUD is the screen's height wide
// and half its width high) at the same distance from the screen's nearer edge along the axis.
float placed(const RaceTouchControls* controls, float at, float size, bool vertical) {
  if (controls->split == 0) return at;
  const float hud = vertical ? controls->hud.height : controls->hud.width;
  // On a 1024 x 768 screen the half's HUD is 768 wide and 512 high. A 100 wide sprite at x 900 has
  // its centre at 950, beyond 512, so it moves to 900 + 768 - 1024 = 644 and keeps its 24 points
  // to the right edge.
  const float screen = vertical ? controls->hud.width : 2 * controls->hud.height;
  return at + size * 0.5f > screen * 0.5f ? at + hud - screen : at;
}

// A sprite of the layout, its node at (x, y) and drawn at `scale` around its centre.
HudRef add_sprite(RaceTouchControls* controls, ControlLayout* layout, const Sprite& sprite, float x, float y,
                  bool hidden, float scale) {
  // Nodes are appended in the order of the calls, and evaluate_touches relies on that order to
  // find a button's two images.
  HudRef node = hud_create_atlas_node(sprite, controls_atlas_texture, x, y);
  node->scale = scale;
  node->hidden = hidden ? 1 : 0;
  if (controls->hud.controls_group) hud_add_child(controls->hud.controls_group.get(), node.get());
  layout->sprites.push_back(node);
  return node;
}

// Scaling works around the centre, so the centre needs no correction. The radius is the whole
// drawn side, not half of it: a 100 point button is hit up to 100 points from its centre, and
// controls_hit_circle settles the overlaps between neighbours.
ControlCircle circle_on(const HudNode& node) {
  return {node.x + node.width * 0.5f, node.y + node.height * 0.5f,
          std::max(node.width, node.height) * node.scale};
}

void build_layout(RaceTouchControls* controls, const Scheme& scheme, const Json& settings, float divisor) {
  auto layout = std::make_unique<ControlLayout>();
  layout->circle_count = scheme.count;
  const float k = button_scale(settings);
  for (int32_t i = 0; i < scheme.count; ++i) {
    const ControlButton button = scheme.buttons[i];
    const ButtonImages images = images_of(button);
    layout->buttons[i] = button;
    if (button == BUTTON_WHEEL) {
      const Sprite& background = require_sprite(images.up);
      const float x =
          placed(controls, layout_number(settings, images.key_x) / divisor, background.rect[2], false);
      // Leaves 60 percent of the drawn wheel above the HUD's bottom edge: at scale 1 a background
      // 200 high starts 120 above it. Being measured from the HUD's own height, it needs no
      // placed() for a half.
      const float y = controls->hud.height - kWheelBackgroundRise * background.rect[3] * k;
      HudRef bg = add_sprite(controls, layout.get(), background, scaled_corner(x, background.rect[2], k),
                             scaled_corner(y, background.rect[3], k), false, k);
      // Both pieces are centred on the background by their unscaled sizes, which holds at any
      // scale because all three shrink around the same centre.
      for (const char* name : {kWheelTurnPiece, kWheelEmboss}) {
        const Sprite& piece = require_sprite(name);
        HudRef node =
            add_sprite(controls, layout.get(), piece, bg->x + bg->width * 0.5f - piece.rect[2] * 0.5f,
                       bg->y + bg->height * 0.5f - piece.rect[3] * 0.5f, false, k);
        // Comparing pointers is enough here, as the loop runs over these very constants.
        if (name == kWheelTurnPiece) layout->wheel_turning_piece = node;
      }
      layout->circles[i] = circle_on(*bg.get());
      continue;
    }
    const Sprite& upImage = require_sprite(images.up);
    const float x = placed(controls, layout_number(settings, images.key_x) / divisor, upImage.rect[2], false);
    const float y = placed(controls, layout_number(settings, images.key_y) / divisor, upImage.rect[3], true);
    const Sprite& pressedImage = require_sprite(images.pressed);
    // scaled_corner shifts the node so that the drawn corner lands on x: at scale 0.5 a sprite 100
    // wide meant for x 20 gets its node at -5, its centre at 45 and its drawn left edge at 20.
    HudRef up = add_sprite(controls, layout.get(), upImage, scaled_corner(x, upImage.rect[2], k),
                           scaled_corner(y, upImage.rect[3], k), false, k);
    // The pressed image is corrected by its own size, so both images share their drawn top-left
    // corner even when their sizes differ. It starts hidden and must directly follow its up image.
    add_sprite(controls, layout.get(), pressedImage, scaled_corner(x, pressedImage.rect[2], k),
               scaled_corner(y, pressedImage.rect[3], k), true, k);
    layout->circles[i] = circle_on(*up.get());
  }
  controls->layouts[scheme.kind] = std::move(layout);
}

// Takes the sprites out of their parent before the layout drops its references, so that no node of
// an old layout stays behind in the controls group.
void free_layouts(RaceTouchControls* controls) {
  for (std::unique_ptr<ControlLayout>& layout : controls->layouts) {
    if (!layout) continue;
    for (HudRef& sprite : layout->sprites) hud_remove_from_parent(sprite.get());
    layout.reset();
  }
}

// A control type outside this range switches touch handling off: no layout is built and the touch
// handlers return at once. The test needs the enum's values to run from CONTROL_CLASSIC to
// CONTROL_WHEEL.
bool scheme_active(const RaceTouchControls* controls) {
  return controls->control_type >= CONTROL_CLASSIC && controls->control_type <= CONTROL_WHEEL;
}

// Both brake buttons share one flag, so pressing either shows both as pressed.
uint8_t* flag_of(RaceTouchControls* controls, ControlButton button) {
  switch (button) {
    case BUTTON_RIGHT:
      return &controls->right;
    case BUTTON_LEFT:
      return &controls->left;
    case BUTTON_ACCELERATOR:
      return &controls->gas;
    case BUTTON_BRAKE:
    case BUTTON_SECOND_BRAKE:
      return &controls->brake;
    case BUTTON_WHEEL:
      break;
  }
  return &controls->wheel_held;
}

bool on_either(const HudRef pair[2], float x, float y) {
  return (pair[0] && hud_hit_test(pair[0].get(), x, y)) || (pair[1] && hud_hit_test(pair[1].get(), x, y));
}

// Rebuilds the flags from the tracked touches and then swaps the button images to match. The wheel
// angle is not cleared: once the wheel is let go it keeps its last value, and wheel_held tells
// that nobody holds it.
void evaluate_touches(RaceTouchControls* controls) {
  controls->right = controls->left = controls->gas = controls->brake = 0;
  controls->pause = controls->restart = controls->wheel_held = 0;
  ControlLayout* layout = controls->layouts[scheme_of(controls->control_type).kind].get();
  for (const RaceTouchRef& touch : controls->touches) {
    double tx = 0, ty = 0;
    touch->location(&tx, &ty);
    float x = 0, y = 0;
    // In a two-player race a touch on the other player's half is skipped here.
    if (!controls_map_touch(controls->split, controls->hud.width, controls->hud.height, tx, ty, &x, &y))
      continue;
    const int32_t hit = layout ? controls_hit_circle(layout->circles, layout->circle_count, x, y) : -1;
    if (hit >= 0) {
      const ControlButton button = layout->buttons[hit];
      *flag_of(controls, button) = 1;
      if (button == BUTTON_WHEEL) {
        const ControlCircle& wheel = layout->circles[hit];
        // With several touches on the wheel, the last one in the tracked list sets the angle.
        controls->wheel_angle = controls_wheel_angle(wheel.x, wheel.y, x, y);
      }
    }
    if (on_either(controls->hud.pause, x, y)) controls->pause = 1;
    // Outside the running race the button never raises its flag, so a finger resting on it during
    // the countdown starts no hold.
    if (race_state.state_code == RACE_RUNNING && on_either(controls->hud.restart, x, y))
      controls->restart = 1;
  }
  for (int32_t i = 0; layout && i < layout->circle_count; ++i) {
    if (layout->buttons[i] == BUTTON_WHEEL) continue;
    const bool pressed = *flag_of(controls, layout->buttons[i]) != 0;
    layout->sprites[2 * i]->hidden = pressed ? 1 : 0;
    layout->sprites[2 * i + 1]->hidden = pressed ? 0 : 1;
  }
}

uint32_t slot_of(const RaceTouchControls* controls) {
  // Split 1 is slot 0 and split 2 is slot 1; the unsplit screen is slot 0 as well.
  return controls->split > 0 ? static_cast<uint32_t>(controls->split - 1) : 0;
}

void restart_from_checkpoint(const RaceTouchControls* controls) {
  if (controls->restarts.from_checkpoint) controls->restarts.from_checkpoint(slot_of(controls));
}

}  // namespace

void controls_create(RaceTouchControls* controls, int32_t split, const RaceHostRef& race_screen) {
  *controls = RaceTouchControls{};
  // The assignment above wipes the whole struct, so the HUD, control type and restart callbacks
  // have to be set after this call.
  controls->split = split;
  controls->touches.reserve(16);
  controls->race_screen = race_screen;
}

// Has to come before controls_apply_layout, which reads the HUD's size and controls group; a
// layout already built is not moved.
void controls_attach_hud(RaceTouchControls* controls, const ControlsHud& hud) { controls->hud = hud; }

void controls_apply_layout(RaceTouchControls* controls) {
  const Json settings = controls->race_screen.call(&RaceHost::getControlSettings);
  // Runs before the check of the scheme, so changing to a type without touch controls also removes
  // the old buttons.
  free_layouts(controls);
  if (!scheme_active(controls)) return;
  // Every phone stores its layouts in pixels, as its default layouts and the layout editor write them.
  const float divisor = is_phone() ? device_pixels_per_point() : 1.0f;
  const Scheme scheme = scheme_of(controls->control_type);
  // Comes before the sprite check, which stops the program while controls_atlas is null.
  res_load_hud_resources();
  require_scheme_sprites(scheme);
  build_layout(controls, scheme, settings, divisor);
  // Fingers already down count on the new buttons at once, without waiting for the next touch
  // event.
  evaluate_touches(controls);
}

void controls_touches_began(RaceTouchControls* controls, const std::vector<RaceTouchRef>& touches) {
  if (!scheme_active(controls)) return;
  for (const RaceTouchRef& touch : touches) {
    // A touch reported twice is tracked once; otherwise lifting it would leave a copy behind that
    // keeps its button pressed.
    if (std::find(controls->touches.begin(), controls->touches.end(), touch) == controls->touches.end())
      controls->touches.push_back(touch);
  }
  evaluate_touches(controls);
}

// Needs no list of touches, since evaluate_touches asks each tracked touch for its present
// location.
void controls_touches_moved(RaceTouchControls* controls) {
  if (!scheme_active(controls)) return;
  const bool had_restart = controls->restart != 0;
  evaluate_touches(controls);
  // Sliding off the button cancels the hold without a restart, unlike lifting the finger from it.
  if (had_restart && !controls->restart) {
    controls->hold_counter = 0;
    controls->race_screen.call(&RaceHost::hideRestartProgressDelayed, false);
  }
}

void controls_touches_ended(RaceTouchControls* controls, const std::vector<RaceTouchRef>& touches) {
  if (!scheme_active(controls)) return;
  // Taken before the evaluation, because pause and the short restart act on the change from
  // pressed to released.
  const bool had_pause = controls->pause != 0, had_restart = controls->restart != 0;
  std::vector<RaceTouchRef>& tracked = controls->touches;
  for (const RaceTouchRef& touch : touches) {
    const auto it = std::find(tracked.begin(), tracked.end(), touch);
    if (it == tracked.end()) continue;
    *it = tracked.back();
    // The last touch fills the gap, so the order of the tracked touches may change.
    tracked.pop_back();
  }
  evaluate_touches(controls);
  const int32_t state = race_state.state_code;
  // Pause acts on release, and only when no other finger is still on the button. A finger that
  // slid off first has already cleared the flag in controls_touches_moved, so it does not pause.
  if (state <= RACE_RUNNING && had_pause && !controls->pause) controls->race_screen.call(&RaceHost::pause);
  if (state != RACE_RUNNING) return;
  if (had_restart && !controls->restart) {
    controls->hold_counter = 0;
    // A short press goes back to the checkpoint under every rule but the forbidden one; only the
    // full hold tells the rules apart.
    if (controls->race_screen.call(&RaceHost::getRestartRule) != kRuleForbidden) {
      controls->race_screen.call(&RaceHost::hideRestartProgressDelayed, true);
      restart_from_checkpoint(controls);
    }
  } else if (!had_restart && controls->restart) {
    // The evaluation reads fresh locations, so a finger still down can turn up on the button here;
    // its hold starts from zero.
    controls->hold_counter = 0;
    controls->race_screen.call(&RaceHost::hideRestartProgressDelayed, true);
  }
}

// Expects one call per fixed step. The counter holds the steps already done, 0 to 44, and drops to
// 0 as soon as the button is no longer held.
void controls_update_restart_hold(RaceTouchControls* controls) {
  const RaceHostRef& screen = controls->race_screen;
  if (race_state.state_code != RACE_RUNNING) {
    screen.call(&RaceHost::hideRestartProgressDelayed, false);
    return;
  }
  if (!controls->restart || controls->hold_counter > kHoldSteps - 1) {
    controls->hold_counter = 0;
    return;
  }
  const int32_t held = controls->hold_counter;
  if (held == 0) screen.call(&RaceHost::showRestartProgress);
  // The first step reports 1/45, the step with held at 22 reports 23/45 or about 0.51, and the one
  // with held at 44 reports 1 and goes on to the restart below.
  screen.call(&RaceHost::updateRestartProgress,
              static_cast<float>(held + 1) / static_cast<float>(kHoldSteps));
  controls->hold_counter = held + 1;
  if (held != kHoldSteps - 1) return;
  // controls_touches_ended looks for a set flag, so clearing it keeps a lift that follows directly
  // from restarting a second time.
  controls->restart = 0;
  controls->hold_counter = 0;
  screen.call(&RaceHost::updateRestartProgress, 1.0f);
  screen.call(&RaceHost::hideRestartProgressDelayed, false);
  switch (screen.call(&RaceHost::raceRestarted)) {
    case kRuleBackToCheckpoint:
      restart_from_checkpoint(controls);
      break;
    case kRuleBackToStart:
      // A true answer here turns the restart of the whole race into one from the checkpoint.
      if (screen.call(&RaceHost::controllerGetButtonX)) {
        restart_from_checkpoint(controls);
      } else if (controls->restarts.whole_race) {
        controls->restarts.whole_race();
      }
      break;
    default:
      screen.call(&RaceHost::confirmRestartForbidden);
      break;
  }
}

void controls_destroy(RaceTouchControls* controls) {
  // Goes first, while the HUD's controls group is still referenced, so the sprites leave a living
  // parent.
  free_layouts(controls);
  controls->race_screen.reset();
  controls->touches.clear();
  controls->touches.shrink_to_fit();
  controls->hud = ControlsHud{};
}

// Turns a screen location into HUD coordinates of the given split. On false, for a touch on the
// other half, the outputs are left untouched.
bool controls_map_touch(int32_t split, float hud_width, float hud_height, double x, double y, float* out_x,
                        float* out_y) {
  // A half is the HUD's height wide and the HUD's width high on the screen.
  const double half = hud_height;
  // With a HUD 768 wide and 512 high, a touch at (100, 200) becomes (200, 412) for split 1, and
  // one at (612, 200) becomes (568, 100) for split 2. The middle line itself belongs to split 1,
  // so no touch counts for both.
  if (split == 1) {
    if (x > half) return false;
    const double mx = y, my = half - x;
    x = mx;
    y = my;
  } else if (split == 2) {
    if (x <= half) return false;
    const double mx = hud_width - y, my = x - half;
    x = mx;
    y = my;
  }
  if (is_phone()) {
    // Applied after the turn, so the half test above compares unscaled coordinates. A 3x screen at
    // 3 pixels per point gives a factor of 1.
    const double factor = (screen3x ? 3.0 : 2.0) / device_pixels_per_point();
    x *= factor;
    y *= factor;
  }
  *out_x = static_cast<float>(x);
  *out_y = static_cast<float>(y);
  return true;
}

// Answers the index of the nearest centre among the circles that contain the point, or -1. A point
// exactly on the rim is outside, and of two equally near circles the earlier wins.
int32_t controls_hit_circle(const ControlCircle* circles, int32_t count, float x, float y) {
  int32_t winner = -1;
  float best = FLT_MAX;
  for (int32_t i = 0; i < count; ++i) {
    const float dx = x - circles[i].x, dy = y - circles[i].y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d < circles[i].radius && d < best) {
      best = d;
      winner = i;
    }
  }
  return winner;
}

float controls_wheel_angle(float centre_x, float centre_y, float x, float y) {
  constexpr float kPi = 3.14159265f;
  // Upright is 0 and right is positive: a touch straight above the centre gives 90 - 90 = 0
  // degrees, one straight to the right 180 - 90 = 90, which is clamped to 55.
  float a = std::atan2(centre_y - y, centre_x - x) - kPi * 0.5f;
  // Below right, atan2 gives -135 degrees and the subtraction -225; adding a full turn makes it
  // 135, clamped to 55. Without this the wheel would jump to the left limit.
  if (a <= -kPi) a += 2 * kPi;
  if (a > kPi) a -= 2 * kPi;
  return std::clamp(a * 57.29578f, -kWheelLimit, kWheelLimit);
}
