/*
 * Fills the ellipse that touches all four sides of the view's bounds, so it is a circle only when
 * the frame is square.
 */
#include "app/toolkit/colored_circle.h"

#include "ui/graphics_context.h"

ColoredCircle::ColoredCircle(const Rect& frame) : View(frame) { setBackgroundColor(Color::clear()); }

void ColoredCircle::setColor(const Color& color) {
  color_ = color;
  setNeedsDisplay();
}

void ColoredCircle::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  const Size size = bounds().size;
  context.setFillColor(color_);
  context.fillEllipseInRect(rect_make(0, 0, size.width, size.height));
}
