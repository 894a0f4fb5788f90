/*
 * Builds the matrix that carries a view's own points to the window, and maps points and rectangles
 * through it. subview_to_window adds one level of the view tree, so its result can serve as the
 * superview matrix for the next level down. Matrices are column-major, with the translation in
 * m[12] and m[13], and the right-hand factor of a product acts first.
 */
#include "ui/view_placement.h"

#include <algorithm>
#include <cmath>

Mat4 mat4_from_affine(const AffineTransform& t) {
  Mat4 m = mat4_identity();
  m.m[0] = t.a;
  m.m[1] = t.b;
  m.m[4] = t.c;
  m.m[5] = t.d;
  m.m[12] = t.tx;
  m.m[13] = t.ty;
  return m;
}

Point mat4_apply_point(const Mat4& mat, float x, float y) {
  const float* m = mat.m;
  float px = m[0] * x + m[4] * y + m[12];
  float py = m[1] * x + m[5] * y + m[13];
  float w = m[3] * x + m[7] * y + m[15];
  // Keeps the divide finite for a point whose w is almost zero.
  if (std::fabs(w) < 1e-6f) w = 1e-6f;
  return {px / w, py / w};
}

Mat4 subview_to_window(const View& subview, const Mat4& superview_to_window) {
  ViewPresentation sp = subview.presentation();
  // Into the superview: about the bounds' centre, turned, placed at the centre.
  Mat4 local =
      mat4_multiply(mat4_from_affine(sp.transform),
                    mat4_from_affine(AffineTransform::translation(-sp.bounds.midX(), -sp.bounds.midY())));
  if (sp.rotationX != 0 || sp.rotationY != 0 || sp.perspective != 0) {
    Mat4 depth = mat4_identity();
    depth.m[0] = std::cos(sp.rotationY);
    depth.m[2] = -std::sin(sp.rotationY);
    depth.m[8] = std::sin(sp.rotationY);
    depth.m[10] = std::cos(sp.rotationY);
    Mat4 pitch = mat4_identity();
    pitch.m[5] = std::cos(sp.rotationX);
    pitch.m[6] = std::sin(sp.rotationX);
    pitch.m[9] = -std::sin(sp.rotationX);
    pitch.m[10] = std::cos(sp.rotationX);
    depth = mat4_multiply(depth, pitch);
    Mat4 perspective = mat4_identity();
    perspective.m[11] = sp.perspective;
    // Makes w = 1 + perspective * z. Turned by 30 degrees about y with perspective 0.002, a point
    // 100 right of the centre has z = -50, w = 0.9 and x = 86.6 / 0.9 = 96.2.
    depth = mat4_multiply(perspective, depth);
    // Flatten: depth only changes w, so the picture never meets the near and far planes.
    depth.m[2] = depth.m[6] = depth.m[10] = depth.m[14] = 0;
    local = mat4_multiply(depth, local);
  }
  // Comes after the depth step, so the perspective converges on the view's own centre.
  local = mat4_multiply(mat4_from_affine(AffineTransform::translation(sp.center.x, sp.center.y)), local);
  return mat4_multiply(superview_to_window, local);
}

Rect window_box_of(const Mat4& to_window, const Rect& rect) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Point& corner : {Point{rect.minX(), rect.minY()}, Point{rect.maxX(), rect.minY()},
                              Point{rect.minX(), rect.maxY()}, Point{rect.maxX(), rect.maxY()}}) {
    const Point c = mat4_apply_point(to_window, corner.x, corner.y);
    x0 = std::min(x0, c.x);
    y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x);
    y1 = std::max(y1, c.y);
  }
  return rect_make(x0, y0, x1 - x0, y1 - y0);
}
