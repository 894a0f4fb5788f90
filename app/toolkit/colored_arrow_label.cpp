/*
 * Wraps a label in a view 22 points taller and fills a seven-point polygon around it as the
 * bubble. The outline is computed once, in the constructor, from the label's size and the arrow
 * position, so setText changes the words but not the shape. A colour change asks for a redraw, and
 * the fades work on the whole view's alpha.
 */
#include "app/toolkit/colored_arrow_label.h"

#include "app/shell/td_gui_helper.h"
#include "ui/graphics_context.h"
#include "ui/label.h"

namespace {

constexpr float kTailHalfWidth = 25;
// The tail near the left end: its tip 60 points in, its base from 35 to 85.
constexpr float kLeftTailTip = 60;
constexpr float kShadowRadius = 6;
constexpr float kShadowAlpha = 0.5f;
constexpr double kFadeSeconds = 0.3;

// Goes round from the top left corner, through the tail from right to left. A 200 by 40 label in
// position 1 gets the tail (125, 40), (100, 62), (75, 40).
std::vector<Point> bubble_outline(int position, float width, float height) {
  const float tail = height + ColoredArrowLabel::kTailHeight;
  switch (position) {
    case 1:
      return {{0, 0},
              {width, 0},
              {width, height},
              {width / 2 + kTailHalfWidth, height},
              {width / 2, tail},
              {width / 2 - kTailHalfWidth, height},
              {0, height}};
    case 2:
      return {{0, 0},
              {width, 0},
              {width, height},
              {kLeftTailTip + kTailHalfWidth, height},
              {kLeftTailTip, tail},
              {kLeftTailTip - kTailHalfWidth, height},
              {0, height}};
    default:
      return {};
  }
}

}  // namespace

// The View base is initialised first, so it still reads `label` before label_ takes the pointer
// over; `label` must not be null.
ColoredArrowLabel::ColoredArrowLabel(std::shared_ptr<Label> label, int arrowPosition)
    : View(rect_make(0, 0, label->bounds().size.width, label->bounds().size.height + kTailHeight)),
      label_(std::move(label)),
      arrow_position_(arrowPosition) {
  setBackgroundColor(Color::clear());
  addSubview(label_);
  // Takes the label's height, not the view's, because bubble_outline adds the tail itself.
  points_ = bubble_outline(arrowPosition, bounds().size.width, label_->bounds().size.height);
  TDGUIHelper::sharedInstance().addDropShadowToView(*this, kShadowRadius, kShadowAlpha);
  setNeedsDisplay();
}

void ColoredArrowLabel::setText(const std::string& text) { label_->setText(text); }

void ColoredArrowLabel::setColor(const Color& color) {
  color_ = color;
  setNeedsDisplay();
}

void ColoredArrowLabel::show() {
  animateWithDuration(kFadeSeconds, [this] { setAlpha(1); });
}

void ColoredArrowLabel::hide() {
  animateWithDuration(kFadeSeconds, [this] { setAlpha(0); });
}

void ColoredArrowLabel::drawRect(GraphicsContext& context, const Rect& /*rect*/) {
  context.beginPath();
  context.addPolygon(points_);
  context.setFillColor(color_);
  context.fillPath();
}
