#include "common/editor/editor_camera.h"

#include <algorithm>
#include <cmath>

#include "common/editor/editor_state.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/render_target.h"
#include "common/resources/track_area.h"

namespace {

constexpr float kFocal = 2.4142134f;  // cot 22.5 degrees
constexpr float kNear = 0.1f;
constexpr float kFar = 440.0f;
constexpr float kAreaMargin = 40.0f;

// The ray through the normalised device point, its ends (depth -1 and +1) taken back through the
// projection into eye space and only then through the view: inverse(P x V) applied as inverse(V) x
// inverse(P). Dividing by w before the eye's translation comes in keeps a rounded w (the far end's
// w is a difference of two nearly equal depth terms) moving the end along the ray instead of off it,
// where inverting the product in floats would shift the ground point by a ten-thousandth of its
// distance from the origin.
Vec2 unproject(const Mat4& inverse_projection, const Mat4& inverse_view, float nx, float ny) {
  float ends[2][3];
  for (int e = 0; e < 2; ++e) {
    const float nz = e == 0 ? -1.0f : 1.0f;
    const float* m = inverse_projection.m;
    const float w = m[3] * nx + m[7] * ny + m[11] * nz + m[15];
    float eye[3];
    for (int r = 0; r < 3; ++r) eye[r] = (m[r] * nx + m[4 + r] * ny + m[8 + r] * nz + m[12 + r]) / w;
    const float* v = inverse_view.m;
    for (int r = 0; r < 3; ++r)
      ends[e][r] = v[r] * eye[0] + v[4 + r] * eye[1] + v[8 + r] * eye[2] + v[12 + r];
  }
  const float* near = ends[0];
  const float* far = ends[1];
  const float s = near[2] / (far[2] - near[2]);
  return {near[0] + (near[0] - far[0]) * s, near[1] + (near[1] - far[1]) * s};
}

Vec2 unproject_view_point(const EditorCamera& camera, Vec2 point) {
  const Vec2 size = camera.view_size;
  return unproject(camera.inverse_projection, camera.inverse_view, 2 * point.x / size.x - 1,
                   2 * (size.y - point.y) / size.y - 1);
}

float length(Vec2 v) { return std::sqrt(vec2_dot(v, v)); }

// Whether the view shows any of the track area grown by the margin.
bool sees_area(const EditorCamera& camera) {
  const AxisBox v = editor_visible_rect(camera);
  const float w = static_cast<float>(area_width) * kAreaCell;
  const float h = static_cast<float>(area_height) * kAreaCell;
  return v.max_x >= std::min(w, 0.0f) - kAreaMargin && v.min_x <= w + kAreaMargin &&
         v.max_y >= std::min(h, 0.0f) - kAreaMargin && v.min_y <= h + kAreaMargin;
}

}  // namespace

Vec2 editor_view_size() {
  // The GL view draws into a target of its own at its content scale: its points are its pixels
  // over that scale, as the screen's are, so drawing and touches share one size.
  const float scale = gfx_content_scale();
  if (const RenderTarget* target = gfx_state.current_render_target) {
    return {static_cast<float>(target->width) / scale, static_cast<float>(target->height) / scale};
  }
  return {static_cast<float>(gfx_state.view_width) / scale,
          static_cast<float>(gfx_state.view_height) / scale};
}

Mat4 editor_camera_projection(Vec2 view_size) {
  Mat4 p{};
  p.m[0] = kFocal * view_size.y / view_size.x;
  p.m[5] = kFocal;
  p.m[10] = (kFar + kNear) / (kNear - kFar);
  p.m[11] = -1;
  p.m[14] = 2 * kFar * kNear / (kNear - kFar);
  return p;
}

Mat4 editor_camera_view(Vec2 target, float distance) {
  Mat4 v = mat4_identity();
  v.m[12] = -target.x;
  v.m[13] = -target.y;
  v.m[14] = -distance;
  return v;
}

EditorCamera editor_camera() {
  EditorCamera camera;
  camera.view_size = editor_view_size();
  camera.projection = editor_camera_projection(camera.view_size);
  camera.view = editor_camera_view(editor_state.camera_target, editor_state.camera_distance);
  camera.inverse_projection = mat4_invert(camera.projection);
  camera.inverse_view = mat4_invert(camera.view);
  return camera;
}

Vec2 editor_screen_to_ground(float x, float y, float vw, float vh, const Mat4& P, const Mat4& V) {
  return unproject_view_point({{vw, vh}, P, V, mat4_invert(P), mat4_invert(V)}, {x, y});
}

Vec2 editor_camera_ground_point(const EditorCamera& camera, Vec2 view_point) {
  return unproject_view_point(camera, view_point);
}

AxisBox editor_visible_rect(const EditorCamera& camera) {
  const Vec2 a = editor_camera_ground_point(camera, {0, 0});
  const Vec2 b = editor_camera_ground_point(camera, camera.view_size);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

float editor_camera_ground_length(const EditorCamera& camera, float points) {
  return length(editor_camera_ground_point(camera, {points, 0}) - editor_camera_ground_point(camera, {0, 0}));
}

Vec2 editor_minimap_to_ground(float a, float b) {
  const float* rect = editor_state.minimap_rect;
  const float w = static_cast<float>(area_width) * kAreaCell;
  const float h = static_cast<float>(area_height) * kAreaCell;
  return {a / (rect[2] - rect[0]) * w, (1 - b / (rect[3] - rect[1])) * h};
}

void editor_touches_moved(std::span<const Vec2> previous, std::span<const Vec2> current) {
  if (current.size() != 2 || previous.size() < 2) return;
  const EditorCamera before = editor_camera();
  const bool visible_before = sees_area(before);
  Vec2& target = editor_state.camera_target;
  float& distance = editor_state.camera_distance;
  if (editor_state.minimap_shown) {
    auto m = [](Vec2 p) { return editor_minimap_to_ground(p.x, p.y); };
    const Vec2 p0 = m(previous[0]), p1 = m(previous[1]), c0 = m(current[0]), c1 = m(current[1]);
    target = target + ((c0 + c1) - (p0 + p1)) * 0.5f;
    distance += length(c0 - c1) - length(p0 - p1);
  } else {
    auto g = [&before](Vec2 p) { return editor_camera_ground_point(before, p); };
    const Vec2 p0 = g(previous[0]), p1 = g(previous[1]), c0 = g(current[0]), c1 = g(current[1]);
    target = target + ((p0 + p1) - (c0 + c1)) * 0.5f;
    distance += length(p0 - p1) - length(c0 - c1);
  }
  distance = std::min(distance, kEditorCameraMaxDistance);
  if (distance <= kEditorCameraMinDistance) distance = kEditorCameraMinDistance;
  const bool visible_after = sees_area(editor_camera());
  if (visible_before && !visible_after) editor_notify(&EditorDelegate::didMoveFromVisibleArea);
  if (visible_after && !visible_before) editor_notify(&EditorDelegate::didReturnToVisibleArea);
}
