#pragma once

#include "platform/foundation/json_fwd.h"

// What the default layouts of the on-screen controls depend on: the landscape screen in points
// (w the larger side), its scale and native scale, and the device class.
struct ControlLayoutScreen {
  int w = 0;
  int h = 0;
  float scale = 1;
  float native_scale = 1;
  bool phone = false;       // any phone class: positions are in pixels
  bool phone_late = false;  // the larger buttons of late phones
  bool screen3x = false;    // larger still on 3x screens

  // The device profile and classes of this run, with the root controller's w and h.
  static ControlLayoutScreen current(int w, int h);
};

// The screen's native scale over its scale, divided in double precision and kept as a float: the
// layouts store it as "screen_ratio" and the launch compares it in the same form, so an unchanged
// display always compares equal.
float control_layout_screen_ratio(const ControlLayoutScreen& screen);

// Marks a layout with the screen it is laid out for: "screen_ratio", and "screen" with its "w", "h",
// "scale" and "phone".
void control_layout_mark_screen(Json& layout, const ControlLayoutScreen& screen);

// Whether the layout was made for this screen: the same ratio and the same marked screen. One
// without the mark (stored before it existed) was made for some other.
bool control_layout_made_for(const Json& layout, const ControlLayoutScreen& screen);

// The default layout dictionary of ControlType 0 (classic) to 4 (wheel): the top-left corners of
// its buttons ("left_x", "brake_y", ...; the wheel scheme's "wheel_x") as integers in layout units
// (pixels on a phone, points elsewhere), marked with the screen. Null for any other type.
Json default_control_layout(int type, const ControlLayoutScreen& screen);
