/*
 * Draws a label's text in a rectangle narrowed from both sides; the setters store a padding and
 * ask for a redraw.
 */
#include "app/toolkit/td_padded_label.h"

#include "app/shell/torvanda_controller.h"

TDPaddedLabel::TDPaddedLabel(const Rect& frame)
    : Label(frame),
      leftPadding_(static_cast<int>(5 * TorvandaController::iphone_scale())),
      rightPadding_(static_cast<int>(5 * TorvandaController::iphone_scale())) {}

void TDPaddedLabel::setLeftPadding(double padding) {
  // Keeps fractions, unlike the right side: 7.5 stays 7.5 here but becomes 7 there.
  leftPadding_ = padding;
  setNeedsDisplay();
}

void TDPaddedLabel::setRightPadding(double padding) {
  rightPadding_ = static_cast<int>(padding);
  setNeedsDisplay();
}

void TDPaddedLabel::drawRect(GraphicsContext& context, const Rect& rect) {
  // With paddings of 5 and 5, a 100-point-wide rect at x 0 becomes 90 wide at x 5.
  const float left = static_cast<float>(leftPadding_);
  Label::drawRect(context,
                  rect_make(rect.minX() + left, rect.minY(),
                            rect.size.width - left - static_cast<float>(rightPadding_), rect.size.height));
}
