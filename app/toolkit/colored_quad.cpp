/*
 * Keeps a polygon and a colour, and asks for a redraw when either is set.
 */
#include "app/toolkit/colored_quad.h"

#include "ui/graphics_context.h"

ColoredQuad::ColoredQuad(const Rect& frame) : View(frame) { setBackgroundColor(Color::clear()); }

void ColoredQuad::setColor(const Color& color) {
  color_ = color;
  setNeedsDisplay();
}

void ColoredQuad::setPoints(const std::vector<Point>& points) {
  points_ = points;
  setNeedsDisplay();
}

void ColoredQuad::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  // Returning here leaves an unset colour unset: only a drawing with points stores the white
  // default.
  if (points_.empty()) return;
  if (!color_) color_ = Color::white(1, 1);
  context.beginPath();
  context.addPolygon(points_);
  context.setFillColor(*color_);
  context.fillPath();
}
