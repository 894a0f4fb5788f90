/*
 * Strokes a ring as separate arcs, one per dash, around the centre of the rectangle it is given to
 * draw; the setters just store a value and ask for a redraw.
 */
#include "app/toolkit/dashed_circle.h"

#include <numbers>

#include "ui/graphics_context.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace

DashedCircle::DashedCircle(const Rect& frame) : View(frame) { setBackgroundColor(Color::clear()); }

void DashedCircle::setLineColor(const Color& color) {
  lineColor_ = color;
  setNeedsDisplay();
}

void DashedCircle::setLineWidth(float width) {
  lineWidth_ = width;
  setNeedsDisplay();
}

void DashedCircle::setDashCount(int32_t count) {
  dashCount_ = count;
  setNeedsDisplay();
}

void DashedCircle::drawRect(GraphicsContext& context, const Rect& rect) {
  if (dashCount_ < 0) return;
  const Point centre{rect.minX() + rect.size.width / 2, rect.minY() + rect.size.height / 2};
  // Half the line lies outside the radius, so its width is taken off first: 100 wide with a line
  // of 2 gives radius 49.
  const float radius = (rect.size.width - lineWidth_) / 2;
  context.setLineCap(LineCap::Butt);
  context.setLineWidth(lineWidth_);
  context.setStrokeColor(lineColor_);
  const auto stroke_arc = [&](float from, float to) {
    context.beginPath();
    context.addArc(centre, radius, from, to, true);
    context.strokePath();
  };
  if (dashCount_ == 0) {
    stroke_arc(0, 2 * kPi);
    return;
  }
  const float period = 2 * kPi / static_cast<float>(dashCount_);
  for (int32_t i = 0; i < dashCount_; ++i) {
    // With 4 dashes the period is 90 degrees: period 0 starts at -90 and its dash runs from -45 to
    // 0.
    const float start = -kPi / 2 + static_cast<float>(i) * period;
    stroke_arc(start + period / 2, start + period);
  }
}
