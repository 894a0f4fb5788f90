/*
 * Turns a fraction into an arc and shows it in one of two ways. The setters that change the look
 * call redraw, which rebuilds the stored path from the current bounds and asks for a new drawing.
 * Without animation drawRect paints that path over the ring; with it the path is a whole circle,
 * and the shape layer's stroke end reveals the fraction.
 */
#include "app/toolkit/td_circle_progress_view.h"

#include <algorithm>
#include <numbers>

#include "ui/graphics_context.h"
#include "ui/shape_view.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTop = -kPi / 2;

}  // namespace

TDCircleProgressView::TDCircleProgressView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::clear());
}

void TDCircleProgressView::setProgress(float progress) {
  // Saved before redraw overwrites endAngle_, so an animated change starts where the last one
  // ended.
  beginAngle_ = endAngle_;
  progress_ = std::clamp(progress, 0.0f, 1.0f);
  redraw();
}

void TDCircleProgressView::setColor(const Color& color) {
  color_ = color;
  redraw();
}

void TDCircleProgressView::setBgColor(const Color& color) {
  bgColor_ = color;
  redraw();
}

void TDCircleProgressView::setLineWidth(float width) {
  lineWidth_ = width;
  redraw();
}

void TDCircleProgressView::setRenderBackground(bool render) {
  renderBackground_ = render;
  redraw();
}

void TDCircleProgressView::setRenderFullInversed(bool inversed) {
  fullInversed_ = inversed;
  redraw();
}

void TDCircleProgressView::setAnimationDuration(float seconds) {
  animationDuration_ = seconds;
  animated_ = true;
}

void TDCircleProgressView::redraw() {
  setNeedsDisplay();
  endAngle_ = 0;
  if (progress_ < 0) return;
  const Size size = bounds().size;
  const Point centre{size.width / 2, size.height / 2};
  const float radius = (size.width - lineWidth_) / 2;
  float arcEnd;
  if (animated_) {
    // The arc is the whole circle; the layer's stroke end shows the fraction.
    arcEnd = 3 * kPi / 2;
    // Counted from the top, while the other branch counts from the x axis: a quarter gives pi/2
    // here and 0 there.
    endAngle_ = progress_ * 2 * kPi;
  } else {
    arcEnd = progress_ * 2 * kPi + kTop;
    endAngle_ = arcEnd;
  }
  processPath_ = BezierPath();
  processPath_.addArc(centre, radius, kTop, arcEnd, true);

  if (!timerLayer_) {
    timerLayer_ = std::make_shared<ShapeView>(rect_make(0, 0, size.width, size.height));
    timerLayer_->setUserInteractionEnabled(false);
  }
  addSubview(timerLayer_);
  timerLayer_->setPath(processPath_);
  timerLayer_->setStrokeColor(color_);
  timerLayer_->setFillColor(Color::clear());
  timerLayer_->setLineWidth(lineWidth_);
  timerLayer_->setStrokeEnd(beginAngle_);
  if (animated_ && endAngle_ <= 2 * kPi) animationForPieShape();
}

void TDCircleProgressView::animationForPieShape() {
  LayerAnimation animation;
  animation.keyPath = "strokeEnd";
  // Angles become fractions of the circle: a change from 0.25 to 0.75 has the angles pi/2 and
  // 3pi/2, which divide back to 0.25 and 0.75.
  animation.fromValue = beginAngle_ / (2 * kPi);
  animation.toValue = endAngle_ / (2 * kPi);
  animation.duration = animationDuration_;
  timerLayer_->setStrokeEnd(endAngle_ / (2 * kPi));
  timerLayer_->addAnimation(animation, "strokeEnd");
}

void TDCircleProgressView::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  const Size size = bounds().size;
  if (renderBackground_) {
    context.setStrokeColor(bgColor_);
    context.setLineWidth(lineWidth_);
    context.strokeEllipseInRect(
        rect_make(lineWidth_ / 2, lineWidth_ / 2, size.width - lineWidth_, size.height - lineWidth_));
  }
  if (progress_ < 0 || animated_) return;
  context.beginPath();
  context.addPath(processPath_);
  // At 1 the path runs from -pi/2 to 3pi/2, a whole circle, so filling it gives a disc.
  if (progress_ >= 1 && fullInversed_) {
    context.setFillColor(color_);
    context.fillPath();
  } else {
    context.setLineCap(LineCap::Square);
    context.setLineWidth(lineWidth_);
    context.setStrokeColor(color_);
    context.strokePath();
  }
}
