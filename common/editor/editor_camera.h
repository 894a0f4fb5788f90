#pragma once

#include <span>

#include "common/geometry/rect.h"
#include "common/geometry/vec2.h"
#include "common/model/mat4.h"

// The editor's top-down camera: it looks straight down from camera_distance above camera_target,
// with a vertical field of view of 45 degrees. It is never stored; every use builds it afresh from
// the target, the distance and the view size.

inline constexpr float kEditorCameraMinDistance = 40.0f;
inline constexpr float kEditorCameraMaxDistance = 400.0f;

struct EditorCamera {
  Vec2 view_size;  // points
  Mat4 projection;
  Mat4 view;
  Mat4 inverse_projection;
  Mat4 inverse_view;
};

// The view size in points: the bound render target's pixels (the GL view's own target while it draws),
// else the view's pixels, over the content scale. Touches and drawing both use it.
Vec2 editor_view_size();

// The perspective of the editor camera for a view of the given size (points).
Mat4 editor_camera_projection(Vec2 view_size);
// The translation that puts the eye distance above the target.
Mat4 editor_camera_view(Vec2 target, float distance);

// The camera of the editor state's target and distance, for the current view size.
EditorCamera editor_camera();

// The ground point (z = 0) under the view point (x, y), origin top left, for the camera of the
// projection P and view V in a view of vw x vh points.
Vec2 editor_screen_to_ground(float x, float y, float vw, float vh, const Mat4& P, const Mat4& V);
// The same with the camera's own matrices.
Vec2 editor_camera_ground_point(const EditorCamera& camera, Vec2 view_point);

// The ground rectangle in view: spanned by the points under the view's top-left and bottom-right corners.
AxisBox editor_visible_rect(const EditorCamera& camera);

// The ground length of a row of view points.
float editor_camera_ground_length(const EditorCamera& camera, float points);

// The ground point shown at (a, b) view points from the minimap rectangle's top-left corner: the
// minimap shows the whole area, its top edge at the area's far (largest y) edge.
Vec2 editor_minimap_to_ground(float a, float b);

// The two-finger gesture: with exactly two current points, pans and zooms the camera so the ground
// under the fingers stays under them (on the shown minimap, moves and zooms by the minimap's scale
// instead), keeping the distance within 40..400. Tells the delegate when the view stops showing
// any of the area grown by 40 on every side (didMoveFromVisibleArea) or shows it again
// (didReturnToVisibleArea).
void editor_touches_moved(std::span<const Vec2> previous, std::span<const Vec2> current);
