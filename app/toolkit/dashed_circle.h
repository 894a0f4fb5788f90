#pragma once

#include <cstdint>

#include "ui/color.h"
#include "ui/view.h"

// A ring of equal dashes on a clear background: the ring is cut into `dashCount` periods from the
// top, each a gap and then a dash of half the period, clockwise. 0 dashes draw one closed ring, a
// negative count nothing.
class DashedCircle : public View {
 public:
  explicit DashedCircle(const Rect& frame = {});

  const Color& lineColor() const { return lineColor_; }
  void setLineColor(const Color& color);
  float lineWidth() const { return lineWidth_; }
  void setLineWidth(float width);
  int32_t dashCount() const { return dashCount_; }
  void setDashCount(int32_t count);

  bool drawsContent() const override { return dashCount_ >= 0; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  Color lineColor_ = Color::white(1, 1);
  float lineWidth_ = 2;
  int32_t dashCount_ = 15;
};
