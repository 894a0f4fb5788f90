#pragma once

#include "ui/color.h"
#include "ui/control.h"

// A row of dots, one per page, centred in the control; the current page's dot in its own colour.
// A tap right of the current dot goes one page on, left of it one page back, and sends value
// changed.
class PageControl : public Control {
 public:
  static constexpr float kDotDiameter = 7;
  static constexpr float kDotSpacing = 9;  // between two dots

  using Control::Control;

  int numberOfPages() const { return pages_; }
  // The current page stays within the new count.
  void setNumberOfPages(int pages);
  int currentPage() const { return current_; }
  // Limited to the pages; sends nothing.
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hides_for_single_page_; }
  void setHidesForSinglePage(bool hides);
  const Color& pageIndicatorTintColor() const { return dot_color_; }
  void setPageIndicatorTintColor(const Color& color);
  const Color& currentPageIndicatorTintColor() const { return current_color_; }
  void setCurrentPageIndicatorTintColor(const Color& color);

  // The size the dots of that many pages take.
  static Size sizeForNumberOfPages(int pages);
  // In the control's own coordinates.
  Rect rectForDotAtIndex(int page) const;

  bool drawsContent() const override { return pages_ > 1 || (pages_ == 1 && !hides_for_single_page_); }
  void drawRect(GraphicsContext& context, const Rect& rect) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;

 private:
  int pages_ = 0;
  int current_ = 0;
  bool hides_for_single_page_ = false;
  Color dot_color_ = Color::white(1, 0.3f);
  Color current_color_ = Color::white(1, 1);
};
