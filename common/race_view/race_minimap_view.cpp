/*
 * Draws one slot's minimap by narrowing the GL viewport to a box, drawing through the slot's
 * turned projection and putting the caller's viewport back. The box depends on the device class
 * and on whether one or two slots are raced.
 */
#include "common/race_view/race_minimap_view.h"

#include <cmath>

#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/race/race_state.h"
#include "common/race_car/race_car.h"
#include "common/race_view/minimap.h"
#include "common/race_view/race_render.h"
#include "common/utils/device.h"
#include "platform/device/device_profile.h"
#include "platform/gl/gl_context.h"

namespace {

constexpr float kPhoneSize = 140, kAppleTvSize = 200, kOtherSize = 170;
constexpr float kBottomMargin = 75, kSplitGap = 50;

}  // namespace

void race_draw_minimap(uint32_t slot) {
  if (!race_state.minimap) return;
  if (race_state.state_code != RACE_COUNTDOWN && race_state.state_code != RACE_RUNNING) return;
  const DeviceProfile& device = device_profile_current();
  const float scale = gfx_state.content_scale > 0 ? gfx_state.content_scale : 1.0f;
  // On the screen, to_pixels multiplies by scale again, so a phone's map keeps its pixel size at
  // any content scale: native 3 and content 2 give 140 * 1.5 = 210, then 420 pixels, which is 140
  // * 3.
  const float ratio = device.native_scale / scale;
  const bool phone = isPhoneEarly || isPhoneMid || isPhoneLate;
  const float size = phone ? kPhoneSize * ratio : isAppleTV ? kAppleTvSize : kOtherSize;
  const RenderTarget* target = gfx_state.current_render_target;
  // Points to pixels, except on a render target whose pixels are used directly.
  const float to_pixels = target ? 1.0f : scale;
  const float screen_width =
      target ? static_cast<float>(target->width) : static_cast<float>(gfx_state.view_width);
  const float screen_height =
      target ? static_cast<float>(target->height) : static_cast<float>(gfx_state.view_height);
  float x = 0, y = 0, w = size, h = size;
  if (race_slot_count() == 2) {
    w = 0.75f * size;
    h = 0.6666667f * size;
    const float half = screen_width * 0.5f;
    // GL counts y up from the bottom: slot 0's map lies left of the middle at the top edge, slot
    // 1's right of it at the bottom edge, mirrored like the two turned views.
    x = slot == 0 ? half - kSplitGap * ratio - w : half + kSplitGap * ratio;
    y = slot == 0 ? screen_height - h : 0;
  } else {
    y = (screen_height - kBottomMargin) * ratio - size;
  }
  // race_draw_overlays draws the HUD right after this in the same viewport, so it must be
  // restored.
  GLint saved[4] = {};
  gl.GetIntegerv(GL_VIEWPORT, saved);
  gl.Viewport(static_cast<GLint>(x * to_pixels), static_cast<GLint>(y * to_pixels),
              static_cast<GLsizei>(w * to_pixels), static_cast<GLsizei>(h * to_pixels));
  float projection[16];
  race_slot_projection(race_state.minimap_projection, slot, projection);
  const RaceCar* car = race_state.cars[slot];
  minimap_draw(race_state.minimap, projection, Vec2{car->pose_position.x, car->pose_position.y},
               car->camera.heading);
  gl.Viewport(saved[0], saved[1], saved[2], saved[3]);
}
