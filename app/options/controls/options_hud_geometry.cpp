/*
 * Turns stored control positions in layout units into boxes in screen points and back, and tests
 * those boxes against each other. hud_metrics works out the factors first; reading, dragging and
 * writing then take the same HudMetrics, and a layout survives the round trip only if both
 * conversions use the same unit. Overlap has two tests: a plain one on the boxes and a finer one
 * that cuts both sprite outlines into triangles and compares them pair by pair. No function here
 * keeps state between calls.
 */
#include "app/options/controls/options_hud_geometry.h"

#include <algorithm>
#include <vector>

#include "app/options/controls/control_settings.h"
#include "common/geometry/triangle.h"
#include "common/resources/sprite_atlas.h"
#include "platform/base/json.h"

namespace {

// Indexed by HudControl, so the rows must stay in the enum's order. The second brake shares the
// brake's pictures and atlas entry but has its own position keys, so both can be placed
// separately.
constexpr HudControlNames kNames[HUD_CONTROL_COUNT] = {
    {"left_x", "left_y", "race_button_turn_left_up", "race_button_turn_left_down",
     "race_button_turn_left_up.png"},
    {"right_x", "right_y", "race_button_turn_right", "race_button_turn_right_down",
     "race_button_turn_right.png"},
    {"accelerator_x", "accelerator_y", "race_button_accelerator_up", "race_button_accelerator_down",
     "race_button_accelerator_up.png"},
    {"brake_x", "brake_y", "race_button_brake_up", "race_button_brake_down", "race_button_brake_up.png"},
    {"wheel_x", nullptr, "options_wheel", "options_wheel_down", "race_wheel_turnpiece.png"},
    {"brake2_x", "brake2_y", "race_button_brake_up", "race_button_brake_down", "race_button_brake_up.png"},
};

// The wheel's box rises by this share of its height from the bottom edge.
constexpr float kWheelRise = 0.6f;
// The wheel's height in layout units on phones, before the size factor.
constexpr float kPhoneWheelUnits = 350.0f;
constexpr float kTabletMinY = 160.0f;
constexpr float kPhoneMinY = 110.0f;

using Triangle = std::array<Vec2, 3>;

// The outline around the box's centre as triangles: an eight-point outline as two quads' worth of
// fans around p0, any other outline as one fan.
std::vector<Triangle> outline_triangles(const HudBox& box, const Sprite& sprite, float f) {
  // Outline points are offsets from the box's midpoint, so the box's size does not scale them;
  // only `f` does.
  const Vec2 centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  std::vector<Vec2> p;
  for (const Vec2& point : sprite.poly) p.push_back(centre + point * f);
  // Here p1, p3, p5 and p7 each form a corner triangle with their two neighbours, and the last two
  // triangles fill the inner quad p0, p2, p4, p6.
  if (p.size() == 8) {
    return {{p[0], p[2], p[1]}, {p[2], p[4], p[3]}, {p[4], p[6], p[5]},
            {p[6], p[0], p[7]}, {p[0], p[6], p[4]}, {p[0], p[4], p[2]}};
  }
  std::vector<Triangle> fan;
  // n points give n - 2 triangles, so five points give three. Writing the bound as i + 1 < size
  // avoids unsigned wraparound on an empty outline; fewer than three points give no triangles and
  // so no overlap.
  for (size_t i = 1; i + 1 < p.size(); ++i) fan.push_back({p[0], p[i], p[i + 1]});
  return fan;
}

// The overlap test takes the first triangle wholly inside the second for apart: ask both ways.
bool triangles_overlap(const Triangle& a, const Triangle& b) {
  return geom_test_triangles_overlap(a.data(), b.data()) || geom_test_triangles_overlap(b.data(), a.data());
}

}  // namespace

// The index is not checked: `control` must be from 0 to HUD_CONTROL_COUNT - 1.
const HudControlNames& hud_control_names(int control) { return kNames[control]; }

std::array<bool, HUD_CONTROL_COUNT> hud_enabled_controls(int type) {
  std::array<bool, HUD_CONTROL_COUNT> on{};
  switch (type) {
    case 0:
    case 1:
      on[HUD_LEFT] = on[HUD_RIGHT] = on[HUD_ACCELERATOR] = on[HUD_BRAKE] = true;
      break;
    case 2:
      on[HUD_ACCELERATOR] = on[HUD_BRAKE] = true;
      break;
    case 3:
      on[HUD_LEFT] = on[HUD_RIGHT] = on[HUD_BRAKE] = on[HUD_BRAKE2] = true;
      break;
    case 4:
      on[HUD_ACCELERATOR] = on[HUD_BRAKE] = on[HUD_WHEEL] = true;
      break;
    default:
      break;
  }
  return on;
}

HudMetrics hud_metrics(const ControlLayoutScreen& screen, bool ipad) {
  HudMetrics metrics;
  metrics.screen = screen;
  metrics.ipad = ipad;
  metrics.unit = control_layout_unit(screen);
  metrics.min_y = ipad ? kTabletMinY : kPhoneMinY;
  // Off phones m and k keep their default of 1, so a sprite's size is used as it is. On a phone
  // with neither flag set, m is also 1 and k is just 1 / scale.
  if (screen.phone) {
    const float r = control_layout_screen_ratio(screen);
    if (screen.screen3x) {
      metrics.m = 1.6f / r;
    } else if (screen.phone_late) {
      metrics.m = 1.25f / r;
    }
    metrics.k = metrics.m / screen.scale;
  }
  return metrics;
}

HudBox hud_box_from_layout(int control, const Json& layout, const Sprite& sprite, const HudMetrics& metrics) {
  const HudControlNames& names = kNames[control];
  const float s = 1.0f / metrics.unit;
  const float w = sprite.rect[2] * metrics.k, h = sprite.rect[3] * metrics.k;
  HudBox box;
  box.x0 = control_layout_number(layout, names.key_x) * s;
  if (names.key_y) {
    box.y0 = control_layout_number(layout, names.key_y) * s;
  } else {
    // The rise is in layout units, hence the trip through units and back. On a phone with m = 1
    // and unit = 2, 0.6 * 350 = 210 units puts the top edge 105 points above the bottom of the
    // screen.
    const float rise = metrics.screen.phone ? kPhoneWheelUnits * metrics.m : sprite.rect[3];
    box.y0 = (static_cast<float>(metrics.screen.h) / s - kWheelRise * rise) * s;
  }
  box.x1 = box.x0 + w;
  box.y1 = box.y0 + h;
  return box;
}

HudBox hud_dragged_box(int control, const HudBox& box, float x, float y, float grab_x, float grab_y,
                       const HudMetrics& metrics) {
  const float bw = box.width(), bh = box.height();
  const float w = static_cast<float>(metrics.screen.w), h = static_cast<float>(metrics.screen.h);
  const float nx = std::min(std::max(x - grab_x, 0.0f), w - bw);
  if (control == HUD_WHEEL) return {nx, box.y0, nx + bw, box.y1};
  float ny = y - grab_y;
  // Written as a negated comparison so that a NaN also ends up at min_y.
  if (!(ny > metrics.min_y)) ny = metrics.min_y;
  // The bottom limit comes last and so wins if the two conflict. With h = 400, bh = 100 and min_y
  // = 110, a top edge of 50 becomes 110 and one of 350 becomes 300.
  ny = std::min(ny, h - bh);
  return {nx, ny, nx + bw, ny + bh};
}

bool hud_boxes_touch(const HudBox& a, const HudBox& b) {
  return a.x1 >= b.x0 && a.x0 <= b.x1 && b.y0 <= a.y1 && a.y0 <= b.y1;
}

bool hud_outlines_overlap(const HudBox& a, const Sprite& a_sprite, const HudBox& b, const Sprite& b_sprite,
                          float f) {
  const std::vector<Triangle> first = outline_triangles(a, a_sprite, f);
  const std::vector<Triangle> second = outline_triangles(b, b_sprite, f);
  for (const Triangle& one : first) {
    for (const Triangle& other : second) {
      if (triangles_overlap(one, other)) return true;
    }
  }
  return false;
}

void hud_write_layout(Json& layout, int type, const std::array<HudBox, HUD_CONTROL_COUNT>& boxes,
                      const HudMetrics& metrics) {
  // Keys can only be set on an object, so any other value is dropped and replaced by an empty one.
  if (!layout.is_object()) layout = Json::object();
  const std::array<bool, HUD_CONTROL_COUNT> enabled = hud_enabled_controls(type);
  for (int c = 0; c < HUD_CONTROL_COUNT; ++c) {
    if (!enabled[c]) continue;
    // The reverse of hud_box_from_layout: with unit = 2, x0 = 50 is stored as 100 and read back as
    // 50. The wheel has no y key, so its height is worked out again on each read.
    layout[kNames[c].key_x] = boxes[c].x0 * metrics.unit;
    if (kNames[c].key_y) layout[kNames[c].key_y] = boxes[c].y0 * metrics.unit;
  }
  control_layout_mark_screen(layout, metrics.screen);
}
