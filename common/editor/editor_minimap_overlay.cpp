/*
 * Draws the minimap in two coordinate systems, one after the other. The first camera works in view
 * points for the darkening and the minimap's panel; then the viewport shrinks to the minimap
 * rectangle and a second camera works in world units, so roads, gates, checkpoints and the visible
 * frame use their world positions unchanged. The full viewport is put back at the end for whatever
 * is drawn next.
 */
#include "common/editor/editor_camera.h"
#include "common/editor/editor_draw_steps.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_drawing.h"
#include "common/editor/segment_drawing.h"
#include "common/geometry/upright_turn.h"
#include "common/gfx/gfx_state.h"
#include "common/mesh/shape.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"

namespace {

constexpr float kDarkening[4] = {0, 0, 0, 0.5f};
constexpr float kBackground[4] = {0, 0, 0, 0.3f};
constexpr float kFrame[4] = {1, 1, 1, 0.7f};
constexpr float kVisibleFrame[4] = {1, 0.8f, 0.3f, 1};
constexpr float kLineWidth = 4;
constexpr float kDepthScale = -2.0f / 9.0f;
constexpr float kCheckpointDotScale = 0.085f;
constexpr int kCheckpointDotSegments = 32;
constexpr const char* kStartIcon = "track_preview_icon_start_white.png|FQ";
constexpr const char* kFinishIcon = "track_preview_icon_finish_white.png|FQ";

void fill(const float rect[4], const float colour[4]) {
  const Shape shape = mesh_make_rect(rect);
  gfx_draw_shape(&shape, 0, colour);
}

void outline(const float rect[4], const float colour[4]) {
  const Shape shape = mesh_make_rect_outline(rect);
  gfx_draw_shape(&shape, 0, colour);
}

// A rectangle of view points in pixels: truncated, then scaled by the content scale (the view's size
// in points is its pixels over that scale, a bound target's too).
void set_viewport(float x, float y, float w, float h) {
  int v[4] = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
  // Truncating first means x = 10.7 at scale 1.5 becomes 10 and then 15, not 16.
  for (int& value : v) value = static_cast<int>(static_cast<float>(value) * gfx_state.content_scale);
  gl.Viewport(v[0], v[1], v[2], v[3]);
}

// The icon on the gate, pointing along the heading and standing upright (a negative width mirrors).
void draw_icon(const char* desc, const EditorSceneryObject* gate, float heading) {
  if (!gate) return;
  const Vec2 size = editor_minimap_image_size(desc);
  const UprightTurn draw = geom_upright_turn(heading);
  const float at[2] = {gate->position[0], gate->position[1]};
  const float extent[2] = {draw.mirrored ? -size.x / 2 : size.x / 2, size.y / 2};
  gfx_draw_sprite(desc, at, extent, draw.turn);
}

void draw_checkpoint_dots() {
  // The radius follows the start icon's width, so dots and icons keep their proportion: an icon
  // 200 wide gives a radius of 17.
  const float radius = kCheckpointDotScale * editor_minimap_image_size(kStartIcon).x;
  const float* colour = res_require_current_theme("editor minimap").minimap_checkpoint_color;
  for (const EditorSceneryObject* checkpoint : editor_state.checkpoints) {
    const Shape dot = mesh_make_circle(checkpoint->position, kCheckpointDotSegments, radius);
    gfx_draw_shape(&dot, 0, colour);
  }
}

}  // namespace

void editor_draw_minimap_overlay() {
  const EditorCamera camera = editor_camera();
  const AxisBox visible = editor_visible_rect(camera);
  const Vec2 view = camera.view_size;
  // Point (0, 0) maps to (-1, 1), the top left, and (view.x, view.y) to (1, -1), so y runs
  // downwards here.
  editor_set_flat_camera(2 / view.x, -2 / view.y, -1, 1, kDepthScale);
  gfx_set_line_width(kLineWidth);
  const float whole[4] = {0, 0, view.x, view.y};
  fill(whole, kDarkening);
  const float* rect = editor_state.minimap_rect;
  fill(rect, kBackground);
  outline(rect, kFrame);

  // GL counts the viewport's y from the bottom, the rectangle from the top. The same numbers serve
  // both because editor_minimap_rect leaves equal space above and below.
  set_viewport(rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
  const float w = static_cast<float>(area_width) * kAreaCell;
  const float h = static_cast<float>(area_height) * kAreaCell;
  // World (0, 0) maps to the bottom left and (w, h) to the top right, so y now runs upwards.
  editor_set_flat_camera(2 / w, 2 / h, -1, -1, kDepthScale);
  for (const Road* road : editor_state.roads) {
    for (uint32_t i = 0; i + 1 < road->points.size; ++i) editor_draw_segment(*road, i, true);
  }
  // draw_icon skips a null gate, but the heading is read before the call and needs its own test.
  draw_icon(kStartIcon, editor_state.start_gate,
            editor_state.start_gate ? editor_state.start_gate->heading : 0);
  draw_icon(kFinishIcon, editor_state.finish_gate, 0);
  draw_checkpoint_dots();
  const float visible_rect[4] = {visible.min_x, visible.min_y, visible.max_x, visible.max_y};
  // Set again because the drawing since the first call may have left another width.
  gfx_set_line_width(kLineWidth);
  outline(visible_rect, kVisibleFrame);
  set_viewport(0, 0, view.x, view.y);
}
