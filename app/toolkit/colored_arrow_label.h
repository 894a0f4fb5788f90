#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/view.h"

class Label;

// A label in a coloured speech bubble: the label keeps its frame at the top of the view, and the
// 22 points under it hold the bubble's tail, in the middle (position 1) or near the left end (2);
// any other position draws no bubble. The view casts a drop shadow; the fill colour is unset (no
// fill) until setColor.
class ColoredArrowLabel : public View {
 public:
  static constexpr float kTailHeight = 22;

  ColoredArrowLabel(std::shared_ptr<Label> label, int arrowPosition);

  void setText(const std::string& text);
  void setColor(const Color& color);
  const std::shared_ptr<Label>& label() const { return label_; }
  int arrowPosition() const { return arrow_position_; }
  // The bubble's outline in the view's points; empty when there is none.
  const std::vector<Point>& points() const { return points_; }

  // Fade in and out over 0.3 s.
  void show();
  void hide();

  bool drawsContent() const override { return !points_.empty(); }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::shared_ptr<Label> label_;
  int arrow_position_;
  Color color_ = Color::clear();
  std::vector<Point> points_;
};
