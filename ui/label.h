#pragma once

#include <string>
#include <vector>

#include "ui/text_layout.h"
#include "ui/view.h"

// A view that shows text: one font, colour and alignment, an optional shadow, a number of lines
// with word wrapping or tail truncation, letter spacing, colour ranges, and a font that shrinks
// (down to a minimum scale) until one line fits the width. The text is vertically centred. Takes
// no touches unless told to.
class Label : public View {
 public:
  explicit Label(const Rect& frame = {});

  const std::string& text() const { return text_; }
  // Plain text: the colour ranges go.
  void setText(const std::string& text);
  // Text with some byte ranges in colours of their own.
  void setAttributedText(const std::string& text, const std::vector<TextColorRange>& ranges);
  const std::vector<TextColorRange>& colorRanges() const { return ranges_; }

  const UIFont& font() const { return style_.font; }
  void setFont(const UIFont& font);
  const Color& textColor() const { return text_color_; }
  void setTextColor(const Color& color);
  TextAlignment textAlignment() const { return style_.alignment; }
  void setTextAlignment(TextAlignment alignment);
  // A clear shadow colour draws no shadow.
  const Color& shadowColor() const { return shadow_color_; }
  void setShadowColor(const Color& color);
  Size shadowOffset() const { return shadow_offset_; }
  void setShadowOffset(Size offset);
  int numberOfLines() const { return style_.numberOfLines; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return style_.lineBreakMode; }
  void setLineBreakMode(LineBreakMode mode);
  float kerning() const { return style_.kerning; }
  void setKerning(float points);
  bool adjustsFontSizeToFitWidth() const { return adjusts_font_size_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts);
  float minimumScaleFactor() const { return minimum_scale_; }
  void setMinimumScaleFactor(float scale);

  // The font size the text is drawn at in the current bounds (smaller when it shrank to fit).
  float displayedFontSize() const;
  // The size the text needs, wrapped within `size`'s width when it may take several lines.
  Size sizeThatFits(Size size) const;
  // Resizes the bounds to the text, keeping the top-left corner.
  void sizeToFit();

  bool drawsContent() const override { return !text_.empty(); }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  void changed();

  std::string text_;
  std::vector<TextColorRange> ranges_;
  TextStyle style_;
  Color text_color_ = Color::rgba(0, 0, 0, 1);
  Color shadow_color_ = Color::clear();
  Size shadow_offset_{0, -1};
  bool adjusts_font_size_ = false;
  float minimum_scale_ = 0;
};
