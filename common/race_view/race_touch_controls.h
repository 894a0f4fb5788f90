#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/hud/hud_node.h"
#include "common/race/race_host.h"

// The on-screen controls of one player slot: the buttons of the chosen control scheme, laid out from
// the player's layout dictionary as sprites in the HUD's controls group, hit-tested against every
// finger. The result is the pressed state of the buttons and the steering wheel, which the driver
// input reads every fixed step, and the HUD's pause and restart buttons: pause acts on release,
// restart goes back to the last checkpoint on a tap and follows the restart rule when held.
// Coordinates are HUD units, origin top-left, y down. Main thread only.

enum ControlType : int32_t {
  CONTROL_CLASSIC = 0,
  CONTROL_OLDSCHOOL = 1,
  CONTROL_TILT = 2,
  CONTROL_AUTOGAS = 3,
  CONTROL_WHEEL = 4,
  CONTROL_UNSET = 5,  // from creation until the race sets the type
};

// One finger as the race screen tracks it; the controls keep it while it touches the screen and
// compare fingers by identity.
class RaceTouch {
 public:
  virtual ~RaceTouch() = default;
  // Where the finger is now in the race screen's view, in points.
  virtual void location(double* x, double* y) const = 0;
};
using RaceTouchRef = std::shared_ptr<RaceTouch>;

enum ControlButton : int32_t {
  BUTTON_RIGHT,
  BUTTON_LEFT,
  BUTTON_BRAKE,
  BUTTON_ACCELERATOR,
  BUTTON_SECOND_BRAKE,
  BUTTON_WHEEL,
};

struct ControlCircle {
  float x, y, radius;
};

// The hit circles of a scheme, in the order they are tried, and its sprites in the order they joined
// the controls group; each button's up sprite comes before its pressed sprite.
struct ControlLayout {
  ControlButton buttons[4] = {};
  ControlCircle circles[4] = {};
  int32_t circle_count = 0;
  std::vector<HudRef> sprites;
  HudRef wheel_turning_piece;  // the wheel scheme's sprite that turns with the eased wheel angle
};

// The HUD nodes the controls work with: the group their sprites join, the pause and restart buttons
// (up and pressed images) they hit-test, and the HUD's size in HUD units.
struct ControlsHud {
  HudRef controls_group;
  HudRef pause[2];
  HudRef restart[2];
  float width = 0, height = 0;
};

// What a restart does to the race; the race engine fills these in.
struct ControlsRestarts {
  void (*from_checkpoint)(uint32_t slot) = nullptr;  // the slot's car back at its last checkpoint
  void (*whole_race)() = nullptr;
};

enum ControlLayoutKind : int32_t {
  LAYOUT_CLASSIC,
  LAYOUT_AUTOGAS,
  LAYOUT_TILT,
  LAYOUT_WHEEL,
  LAYOUT_KIND_COUNT
};

struct RaceTouchControls {
  int32_t control_type = CONTROL_UNSET;
  ControlsHud hud;
  int32_t split = 0;  // 0 whole screen, 1 left half, 2 right half
  std::unique_ptr<ControlLayout> layouts[LAYOUT_KIND_COUNT];
  uint8_t right = 0, left = 0, gas = 0, brake = 0;
  uint8_t pause = 0, restart = 0;
  int32_t hold_counter = 0;  // fixed steps the restart button has been held
  uint8_t wheel_held = 0;
  float wheel_angle = 0.0f;        // degrees, -55..55, kept when the wheel is released
  float eased_wheel_angle = 0.0f;  // degrees, written by the driver input, drawn by the HUD
  std::vector<RaceTouchRef> touches;
  RaceHostRef race_screen;
  ControlsRestarts restarts;
};

// Control type unset, nothing pressed, no layouts, room for 16 fingers, a weak reference to the race
// screen. The HUD's nodes join with controls_attach_hud.
void controls_create(RaceTouchControls* controls, int32_t split, const RaceHostRef& race_screen);
void controls_attach_hud(RaceTouchControls* controls, const ControlsHud& hud);

// Rebuilds the sprites and hit circles of the current control type from the race screen's layout
// dictionary (pixels on phones, points elsewhere), then evaluates the fingers. Types above 4 build
// nothing. The layout is made for the whole screen: in a two-player half each button keeps its
// distance from the nearer edge along each axis. A sprite missing from the controls atlas stops the
// program naming atlas and sprite before any node is built.
void controls_apply_layout(RaceTouchControls* controls);

// Touch events of the race screen; each does nothing while the control type is above 4. Cancelled
// touches end like ended ones.
void controls_touches_began(RaceTouchControls* controls, const std::vector<RaceTouchRef>& touches);
void controls_touches_moved(RaceTouchControls* controls);
void controls_touches_ended(RaceTouchControls* controls, const std::vector<RaceTouchRef>& touches);

// Once per fixed step: the hold-to-restart progress, and the restart rule on the 45th held step.
void controls_update_restart_hold(RaceTouchControls* controls);

// Frees the layouts (their sprites leave the controls group), drops the race screen and the fingers.
void controls_destroy(RaceTouchControls* controls);

// The finger's point in the HUD of the split, whose size is given (false when the split ignores it):
// split 1 takes the left half of the screen (x up to the HUD's height) turned a quarter toward its
// player at the left edge, split 2 the right half turned toward the right edge; phones scale by
// their screen.
bool controls_map_touch(int32_t split, float hud_width, float hud_height, double x, double y, float* out_x,
                        float* out_y);

// The index of the circle nearest to the point among those it lies strictly inside; -1 for none.
// Equal distances keep the earlier circle.
int32_t controls_hit_circle(const ControlCircle* circles, int32_t count, float x, float y);

// The wheel's angle in degrees for a finger at (x, y): 0 straight above the centre, positive to the
// right, limited to -55..55.
float controls_wheel_angle(float centre_x, float centre_y, float x, float y);
