#pragma once

#include <optional>
#include <vector>

#include "ui/color.h"
#include "ui/view.h"

// A filled polygon through its points (in its own coordinates, in drawing order, any number of
// them) on a clear background: the slanted backing shapes of the status bar and the panels. With
// no points it draws nothing; with no colour it fills white.
class ColoredQuad : public View {
 public:
  explicit ColoredQuad(const Rect& frame = {});

  // No value until set, or until the first drawing stores white.
  const std::optional<Color>& color() const { return color_; }
  void setColor(const Color& color);
  const std::vector<Point>& points() const { return points_; }
  void setPoints(const std::vector<Point>& points);

  bool drawsContent() const override { return !points_.empty(); }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  std::optional<Color> color_;
  std::vector<Point> points_;
};
