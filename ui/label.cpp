/*
 * Keeps a text with its style and draws it, with a shadow beneath when the shadow colour is not
 * clear. Setters store their value and go through changed() to ask for a redraw. The shrunken font
 * size is not stored: displayedFontSize() measures again at each draw, so it follows the bounds,
 * while style_ keeps the size that was asked for.
 */
#include "ui/label.h"

#include <algorithm>

#include "ui/graphics_context.h"

namespace {

// Shrinking stops here even without a minimum scale: smaller text is not text any more.
constexpr float kSmallestFontSize = 4;
// Each try takes this share off the size.
constexpr float kShrinkStep = 0.96f;

}  // namespace

Label::Label(const Rect& frame) : View(frame) {
  style_.font = UIFont::fontWithName("EtelkaText", 17);
  setUserInteractionEnabled(false);
}

void Label::changed() { setNeedsDisplay(); }

void Label::setText(const std::string& text) {
  // Equal text still goes on when there are colour ranges, because they have to be dropped.
  if (text == text_ && ranges_.empty()) return;
  text_ = text;
  ranges_.clear();
  changed();
}

void Label::setAttributedText(const std::string& text, const std::vector<TextColorRange>& ranges) {
  text_ = text;
  ranges_ = ranges;
  changed();
}

void Label::setFont(const UIFont& font) {
  style_.font = font;
  changed();
}
void Label::setTextColor(const Color& color) {
  text_color_ = color;
  changed();
}
void Label::setTextAlignment(TextAlignment alignment) {
  style_.alignment = alignment;
  changed();
}
void Label::setShadowColor(const Color& color) {
  shadow_color_ = color;
  changed();
}
void Label::setShadowOffset(Size offset) {
  shadow_offset_ = offset;
  changed();
}
void Label::setNumberOfLines(int lines) {
  style_.numberOfLines = std::max(0, lines);
  changed();
}
void Label::setLineBreakMode(LineBreakMode mode) {
  style_.lineBreakMode = mode;
  changed();
}
void Label::setKerning(float points) {
  style_.kerning = points;
  changed();
}
void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
  adjusts_font_size_ = adjusts;
  changed();
}
void Label::setMinimumScaleFactor(float scale) {
  minimum_scale_ = std::clamp(scale, 0.0f, 1.0f);
  changed();
}

float Label::displayedFontSize() const {
  float size = style_.font.size;
  if (!adjusts_font_size_ || text_.empty()) return size;
  Size room = bounds().size;
  float smallest = std::max(kSmallestFontSize, style_.font.size * minimum_scale_);
  TextStyle style = style_;
  // Works on the local copy of the style. One line is judged by its width; several lines wrap to
  // the width and are judged by their height.
  auto fits = [&](float points) {
    style.font.size = points;
    Size needed = text_measure(text_, style, room.width);
    return style.numberOfLines == 1 ? needed.width <= room.width : needed.height <= room.height;
  };
  if (fits(size)) return size;
  // One line scales with the font: start where the width says, then step down to be sure.
  if (style_.numberOfLines == 1) {
    style.font.size = size;
    float width = text_measure(text_, style).width;
    // A 20 point line measuring 200 in a room of 160 goes straight to 16. The check on the width
    // avoids dividing by zero.
    if (width > 0) size = std::max(smallest, size * room.width / width);
  }
  while (size > smallest && !fits(size)) size = std::max(smallest, size * kShrinkStep);
  // At the smallest size the text may still not fit; that size is returned all the same.
  return size;
}

Size Label::sizeThatFits(Size size) const {
  // A single line is measured with no wrapping width, so the width passed in has no effect on it.
  return text_measure(text_, style_, style_.numberOfLines == 1 ? 0 : size.width);
}

void Label::sizeToFit() {
  Rect frame = this->frame();
  frame.size = sizeThatFits(bounds().size);
  setFrame(frame);
}

void Label::drawRect(GraphicsContext& context, const Rect& rect) {
  TextStyle style = style_;
  style.font.size = displayedFontSize();
  // The shadow goes first so that the text covers it, and it gets no colour ranges, so it has one
  // colour throughout.
  if (shadow_color_.a > 0) {
    Rect shadow = rect;
    shadow.origin = shadow.origin + Point{shadow_offset_.width, shadow_offset_.height};
    text_draw(context.cairo(), text_, style, shadow, shadow_color_);
  }
  text_draw(context.cairo(), text_, style, rect, text_color_, ranges_);
}
