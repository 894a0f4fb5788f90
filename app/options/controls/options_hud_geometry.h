#pragma once

#include <array>

#include "app/shell/default_control_layouts.h"
#include "platform/foundation/json_fwd.h"

struct Sprite;

// The arithmetic of the on-screen layout editor: which controls a scheme has, their boxes in screen
// points from a stored layout and the controls atlas, where a drag may take them, when two of them
// overlap, and the layout they are saved as. Free of views, so it is checked on its own.

// The controls a layout can place, in the order the editor tries and tests them.
enum HudControl { HUD_LEFT, HUD_RIGHT, HUD_ACCELERATOR, HUD_BRAKE, HUD_WHEEL, HUD_BRAKE2, HUD_CONTROL_COUNT };

struct HudControlNames {
  const char* key_x;
  const char* key_y;  // null for the wheel, whose height is fixed
  const char* image_up;
  const char* image_down;
  const char* sprite;  // its entry in the controls atlas
};
const HudControlNames& hud_control_names(int control);

// Which controls a ControlType has; none for a value outside 0 to 4.
std::array<bool, HUD_CONTROL_COUNT> hud_enabled_controls(int type);

// The screen as the editor lays it out.
struct HudMetrics {
  ControlLayoutScreen screen;
  bool ipad = false;
  float m = 1;      // the phone size factor
  float k = 1;      // the sprite factor: a sprite's size in points times k is its box
  float unit = 1;   // stored layout units per point
  float min_y = 0;  // the highest a dragged control's top edge may go
};
HudMetrics hud_metrics(const ControlLayoutScreen& screen, bool ipad);

// {x0, y0, x1, y1} in screen points.
struct HudBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// A control's box from the stored layout (absent keys read 0) and its sprite's size; the wheel
// stands at its fixed height near the bottom edge.
HudBox hud_box_from_layout(int control, const Json& layout, const Sprite& sprite, const HudMetrics& metrics);

// The box a drag gives: its top-left corner at the touch less `grab` (the touch's offset in the box
// when the drag began), kept on the screen and below min_y; the wheel moves only sideways.
HudBox hud_dragged_box(int control, const HudBox& box, float x, float y, float grab_x, float grab_y,
                       const HudMetrics& metrics);

// Whether two boxes overlap or touch.
bool hud_boxes_touch(const HudBox& a, const HudBox& b);
// Whether the outlines of two controls, their sprites' outlines scaled by `f` around their boxes'
// centres, cross or one holds a part of the other.
bool hud_outlines_overlap(const HudBox& a, const Sprite& a_sprite, const HudBox& b, const Sprite& b_sprite,
                          float f);

// Writes the scheme's controls' top-left corners in layout units and the screen's mark into
// `layout`; keys the scheme does not write stay as they are.
void hud_write_layout(Json& layout, int type, const std::array<HudBox, HUD_CONTROL_COUNT>& boxes,
                      const HudMetrics& metrics);
