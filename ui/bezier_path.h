#pragma once

#include <vector>

#include "ui/geometry.h"

// A path of lines, cubic Bézier curves and circular arcs in view coordinates, kept as values so
// that a shape can be compared with the one drawn last.
class BezierPath {
 public:
  enum class Kind { Move, Line, Curve, Arc, Close };
  struct Element {
    Kind kind;
    // Move and Line: p[0]; Curve: controls p[0], p[1] and end p[2]; Arc: centre p[0].
    Point p[3];
    float radius = 0;
    float startAngle = 0;
    float endAngle = 0;
    bool clockwise = true;  // on screen (y down): angles growing

    bool operator==(const Element&) const = default;
  };

  static BezierPath withRect(const Rect& rect);
  static BezierPath withOvalInRect(const Rect& rect);
  // A rectangle whose corners named by `corners` (LayerCorner bits) are rounded by `radius`.
  static BezierPath withRoundedRect(const Rect& rect, float radius, unsigned corners);
  static BezierPath withArc(Point center, float radius, float startAngle, float endAngle, bool clockwise);
  // A closed polygon through the points.
  static BezierPath withPolygon(const std::vector<Point>& points);

  void moveTo(Point p);
  void addLineTo(Point p);
  void addCurveTo(Point end, Point control1, Point control2);
  void addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise);
  void closePath();
  void append(const BezierPath& other);

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  bool operator==(const BezierPath&) const = default;

 private:
  std::vector<Element> elements_;
};
