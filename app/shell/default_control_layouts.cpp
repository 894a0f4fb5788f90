#include "app/shell/default_control_layouts.h"

#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/device/device_profile.h"

namespace {

// Sizes of the buttons in layout units: B the button edge, G the accelerator's height, K the
// wheel's width; and the screen in layout units.
struct LayoutUnits {
  int B, G, K, W, H;
};

LayoutUnits layout_units(const ControlLayoutScreen& screen) {
  if (!screen.phone) return {150, 220, 370, screen.w, screen.h};
  const float r = control_layout_screen_ratio(screen);
  float f = 1.0f;
  if (screen.screen3x) {
    f = static_cast<float>(1.6 / static_cast<double>(r));
  } else if (screen.phone_late) {
    f = 1.25f / r;
  }
  return {static_cast<int>(f * 150.0f), static_cast<int>(f * 210.0f), static_cast<int>(f * 350.0f),
          static_cast<int>(static_cast<double>(screen.w) * screen.scale),
          static_cast<int>(static_cast<double>(screen.h) * screen.scale)};
}

}  // namespace

ControlLayoutScreen ControlLayoutScreen::current(int w, int h) {
  const DeviceProfile& profile = device_profile_current();
  ControlLayoutScreen screen;
  screen.w = w;
  screen.h = h;
  screen.scale = profile.scale;
  screen.native_scale = profile.native_scale;
  screen.phone = isPhoneEarly || isPhoneMid || isPhoneLate;
  screen.phone_late = isPhoneLate;
  screen.screen3x = ::screen3x;
  return screen;
}

float control_layout_screen_ratio(const ControlLayoutScreen& screen) {
  return static_cast<float>(static_cast<double>(screen.native_scale) / static_cast<double>(screen.scale));
}

namespace {

Json screen_mark(const ControlLayoutScreen& screen) {
  return {{"w", screen.w}, {"h", screen.h}, {"scale", screen.scale}, {"phone", screen.phone}};
}

}  // namespace

void control_layout_mark_screen(Json& layout, const ControlLayoutScreen& screen) {
  layout["screen_ratio"] = control_layout_screen_ratio(screen);
  layout["screen"] = screen_mark(screen);
}

bool control_layout_made_for(const Json& layout, const ControlLayoutScreen& screen) {
  if (!layout.is_object()) return false;
  const auto ratio = layout.find("screen_ratio");
  const auto mark = layout.find("screen");
  // The ratio compares in the float it is stored as, so an unchanged display always compares equal.
  return ratio != layout.end() && ratio->is_number() &&
         ratio->get<float>() == control_layout_screen_ratio(screen) && mark != layout.end() &&
         *mark == screen_mark(screen);
}

Json default_control_layout(int type, const ControlLayoutScreen& screen) {
  const auto [B, G, K, W, H] = layout_units(screen);
  Json layout;
  switch (type) {
    case 0:  // classic: steering bottom left, brake bottom right with the accelerator above it
      layout = {{"left_x", 1},
                {"left_y", H - B - 1},
                {"right_x", B + 2},
                {"right_y", H - B - 1},
                {"brake_x", W - B - 1},
                {"brake_y", H - B - 1},
                {"accelerator_x", W - B - 1},
                {"accelerator_y", H - B - G - 2}};
      break;
    case 1:  // oldschool: the classic mirrored
      layout = {{"left_x", W - 2 * B - 2},
                {"left_y", H - B - 1},
                {"right_x", W - B - 1},
                {"right_y", H - B - 1},
                {"brake_x", 1},
                {"brake_y", H - B - 1},
                {"accelerator_x", 1},
                {"accelerator_y", H - B - G - 2}};
      break;
    case 2:  // tilt: brake and accelerator centred on the sides
      layout = {{"brake_x", 1},
                {"brake_y", H / 2 - B / 2},
                {"accelerator_x", W - B - 1},
                {"accelerator_y", H / 2 - G / 2}};
      break;
    case 3:  // autogas: on each side a steering button above the middle and a brake below it
      layout = {{"left_x", 1},           {"left_y", H / 2 - B / 2 - 2},
                {"right_x", W - B - 1},  {"right_y", H / 2 - B / 2 - 2},
                {"brake_x", 1},          {"brake_y", H / 2 + B / 2 + 2},
                {"brake2_x", W - B - 1}, {"brake2_y", H / 2 + B / 2 + 2}};
      break;
    case 4:  // wheel: pedals side by side bottom left, the wheel against the right edge
      layout = {{"brake_x", 1},
                {"brake_y", H - B - 1},
                {"accelerator_x", B + 2},
                {"accelerator_y", H - G - 1},
                {"wheel_x", W - K - 1}};
      break;
    default:
      return nullptr;
  }
  control_layout_mark_screen(layout, screen);
  return layout;
}
