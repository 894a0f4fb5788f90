#pragma once

#include "common/model/mat4.h"
#include "ui/view.h"

// Where views land in the window: 4x4 matrices from a view's own points to window points, as the
// compositor draws them (turned in depth, the perspective flattened into w).

Mat4 mat4_from_affine(const AffineTransform& transform);
// The point through the matrix, after the perspective divide.
Point mat4_apply_point(const Mat4& matrix, float x, float y);
// The subview's placement, given its superview's: about its bounds' centre, turned (in depth too)
// and placed at its centre, with its presented values.
Mat4 subview_to_window(const View& subview, const Mat4& superview_to_window);
// The smallest upright rectangle holding `rect` through the matrix.
Rect window_box_of(const Mat4& to_window, const Rect& rect);
