#pragma once

#include "ui/color.h"
#include "ui/view.h"

// A filled ellipse over its whole frame on a clear background, white unless coloured.
class ColoredCircle : public View {
 public:
  explicit ColoredCircle(const Rect& frame = {});

  const Color& color() const { return color_; }
  void setColor(const Color& color);

  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  Color color_ = Color::white(1, 1);
};
