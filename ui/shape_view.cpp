/*
 * Stores a path with its paint settings and asks for a redraw whenever one is set; drawRect fills
 * first, so the stroke lies over the fill.
 */
#include "ui/shape_view.h"

#include <algorithm>

void ShapeView::setPath(const BezierPath& path) {
  path_ = path;
  setNeedsDisplay();
}
void ShapeView::setFillColor(const Color& color) {
  fill_color_ = color;
  setNeedsDisplay();
}
void ShapeView::setStrokeColor(const Color& color) {
  stroke_color_ = color;
  setNeedsDisplay();
}
void ShapeView::setLineWidth(float width) {
  line_width_ = width;
  setNeedsDisplay();
}
void ShapeView::setLineCap(LineCap cap) {
  line_cap_ = cap;
  setNeedsDisplay();
}
void ShapeView::setLineDashPattern(const std::vector<float>& pattern) {
  dash_ = pattern;
  setNeedsDisplay();
}
void ShapeView::setStrokeEnd(float end) {
  stroke_end_ = std::clamp(end, 0.0f, 1.0f);
  setNeedsDisplay();
}

void ShapeView::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  if (fill_color_.a > 0) {
    context.beginPath();
    context.addPath(path_);
    context.setFillColor(fill_color_);
    context.fillPath();
  }
  // A running animation supplies its own value without passing through setStrokeEnd, so it is
  // clamped here again. At 0.25 the first quarter of the path's length is stroked; at 0 the stroke
  // is skipped.
  float end = std::clamp(presentationValue("strokeEnd", stroke_end_), 0.0f, 1.0f);
  if (stroke_color_.a > 0 && line_width_ > 0 && end > 0) {
    context.beginPath();
    context.addPath(path_);
    context.setStrokeColor(stroke_color_);
    context.setLineWidth(line_width_);
    context.setLineCap(line_cap_);
    context.setLineDash(dash_);
    context.strokePathToFraction(end);
  }
}
