/*
 * Builds shapes as lists of elements without drawing or flattening them. The static makers go
 * through the same appending methods that callers use, so each shape is just a sequence of moves,
 * lines, curves, arcs and closes. Outlines of rectangles, rounded rectangles and ovals run
 * clockwise on screen, where y grows downwards.
 */
#include "ui/bezier_path.h"

#include <algorithm>
#include <numbers>

#include "ui/view_layer.h"

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

}  // namespace

BezierPath BezierPath::withRect(const Rect& rect) {
  return withPolygon({{rect.minX(), rect.minY()},
                      {rect.maxX(), rect.minY()},
                      {rect.maxX(), rect.maxY()},
                      {rect.minX(), rect.maxY()}});
}

BezierPath BezierPath::withOvalInRect(const Rect& rect) {
  // Four quarter curves; k places the controls of a cubic that follows a quarter ellipse.
  constexpr float k = 0.5522847f;
  // For a rectangle at (0, 0) of 100 by 50 the radii are 50 and 25: the path starts at the right
  // end (100, 25), and its first curve ends at the bottom (50, 50) with controls near (100, 38.8)
  // and (77.6, 50).
  float rx = rect.size.width / 2, ry = rect.size.height / 2;
  float cx = rect.midX(), cy = rect.midY();
  BezierPath path;
  path.moveTo({cx + rx, cy});
  path.addCurveTo({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
  path.addCurveTo({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
  path.addCurveTo({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
  path.addCurveTo({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
  path.closePath();
  return path;
}

BezierPath BezierPath::withRoundedRect(const Rect& rect, float radius, unsigned corners) {
  // Half the shorter side is the limit, so that two arcs on one side cannot overlap: radius 30 in
  // a 100 by 40 rectangle becomes 20. A negative radius gives square corners.
  float r = std::clamp(radius, 0.0f, std::min(rect.size.width, rect.size.height) / 2);
  auto corner = [&](unsigned bit) { return (corners & bit) ? r : 0.0f; };
  float tl = corner(kLayerMinXMinYCorner), tr = corner(kLayerMaxXMinYCorner);
  float bl = corner(kLayerMinXMaxYCorner), br = corner(kLayerMaxXMaxYCorner);
  BezierPath path;
  path.moveTo({rect.minX() + tl, rect.minY()});
  path.addLineTo({rect.maxX() - tr, rect.minY()});
  // From the top of the corner's circle to its right end, where the next line starts. With a
  // square corner the lines meet in the corner itself and no arc is stored.
  if (tr > 0) path.addArc({rect.maxX() - tr, rect.minY() + tr}, tr, -kHalfPi, 0, true);
  path.addLineTo({rect.maxX(), rect.maxY() - br});
  if (br > 0) path.addArc({rect.maxX() - br, rect.maxY() - br}, br, 0, kHalfPi, true);
  path.addLineTo({rect.minX() + bl, rect.maxY()});
  if (bl > 0) path.addArc({rect.minX() + bl, rect.maxY() - bl}, bl, kHalfPi, 2 * kHalfPi, true);
  path.addLineTo({rect.minX(), rect.minY() + tl});
  // Ends at the point the path started from, so closing adds no visible edge.
  if (tl > 0) path.addArc({rect.minX() + tl, rect.minY() + tl}, tl, 2 * kHalfPi, 3 * kHalfPi, true);
  path.closePath();
  return path;
}

BezierPath BezierPath::withArc(Point center, float radius, float startAngle, float endAngle, bool clockwise) {
  BezierPath path;
  path.addArc(center, radius, startAngle, endAngle, clockwise);
  return path;
}

BezierPath BezierPath::withPolygon(const std::vector<Point>& points) {
  BezierPath path;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      path.moveTo(points[i]);
    } else {
      path.addLineTo(points[i]);
    }
  }
  // No points give an empty path rather than a lone Close, so isEmpty holds for it.
  if (!points.empty()) path.closePath();
  return path;
}

void BezierPath::moveTo(Point p) { elements_.push_back({Kind::Move, {p, {}, {}}}); }
void BezierPath::addLineTo(Point p) { elements_.push_back({Kind::Line, {p, {}, {}}}); }
void BezierPath::addCurveTo(Point end, Point control1, Point control2) {
  // The end comes first among the parameters but last in the element, after both controls.
  elements_.push_back({Kind::Curve, {control1, control2, end}});
}
void BezierPath::addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise) {
  // Only the centre goes into the points; the others stay zero, so that equal arcs compare equal.
  Element arc{Kind::Arc, {center, {}, {}}};
  arc.radius = radius;
  arc.startAngle = startAngle;
  arc.endAngle = endAngle;
  arc.clockwise = clockwise;
  elements_.push_back(arc);
}
void BezierPath::closePath() { elements_.push_back({Kind::Close, {}}); }
void BezierPath::append(const BezierPath& other) {
  // The other path's elements are copied as they stand, with no line added to join the two.
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}
