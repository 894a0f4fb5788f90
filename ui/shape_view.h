#pragma once

#include <vector>

#include "ui/bezier_path.h"
#include "ui/graphics_context.h"
#include "ui/view.h"

// A view that draws a path: filled, then stroked from its start to strokeEnd (0..1) of its length.
// A layer animation of "strokeEnd" shows the outline growing.
class ShapeView : public View {
 public:
  using View::View;

  const BezierPath& path() const { return path_; }
  void setPath(const BezierPath& path);
  void setFillColor(const Color& color);
  void setStrokeColor(const Color& color);
  void setLineWidth(float width);
  void setLineCap(LineCap cap);
  void setLineDashPattern(const std::vector<float>& pattern);
  float strokeEnd() const { return stroke_end_; }
  void setStrokeEnd(float end);

  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  BezierPath path_;
  Color fill_color_ = Color::clear();
  Color stroke_color_ = Color::rgba(0, 0, 0, 1);
  float line_width_ = 1;
  LineCap line_cap_ = LineCap::Butt;
  std::vector<float> dash_;
  float stroke_end_ = 1;
};
