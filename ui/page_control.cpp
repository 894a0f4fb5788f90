/*
 * Draws a centred row of dots and turns a tap beside the current dot into a step of one page. Page
 * changes go through setCurrentPage, whose clamp keeps current_ inside the pages, or at 0 when
 * there are none. Drawing and tapping both use rectForDotAtIndex, so a tap is judged against the
 * dot as drawn.
 */
#include "ui/page_control.h"

#include <algorithm>

#include "ui/graphics_context.h"
#include "ui/touch.h"

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(pages, 0);
  // Clamps again for the new count: index 4 of five pages becomes 2 when three remain.
  setCurrentPage(current_);
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(pages_ - 1, 0));
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
  hides_for_single_page_ = hides;
  setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& color) {
  dot_color_ = color;
  setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& color) {
  current_color_ = color;
  setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
  if (pages <= 0) return {};
  return {static_cast<float>(pages) * kDotDiameter + static_cast<float>(pages - 1) * kDotSpacing,
          kDotDiameter};
}

Rect PageControl::rectForDotAtIndex(int page) const {
  Size row = sizeForNumberOfPages(pages_);
  // Three pages make a row of 3 * 7 + 2 * 9 = 39 points; dots start 16 apart.
  float x = bounds().midX() - row.width / 2 + static_cast<float>(page) * (kDotDiameter + kDotSpacing);
  return rect_make(x, bounds().midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter);
}

void PageControl::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  for (int page = 0; page < pages_; ++page) {
    context.setFillColor(page == current_ ? current_color_ : dot_color_);
    context.fillEllipseInRect(rectForDotAtIndex(page));
  }
}

void PageControl::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  // Read before the base call, which may end tracking; a tap needs tracking true before it and
  // false after.
  bool tracking = isTracking();
  Point location = touches.front()->locationInView(this);
  bool inside = pointInside(location);
  // Keeps the control alive should a handler release it.
  auto keep = shared_from_this();
  Control::touchesEnded(touches, event);
  if (!tracking || isTracking() || !inside || pages_ == 0) return;  // not a tap of this control
  int page = current_ + (location.x > rectForDotAtIndex(current_).midX() ? 1 : -1);
  if (page < 0 || page >= pages_) return;
  setCurrentPage(page);
  sendActionsForControlEvents(kControlEventValueChanged);
}
