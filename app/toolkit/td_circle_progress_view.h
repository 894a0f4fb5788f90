#pragma once

#include <memory>

#include "ui/bezier_path.h"
#include "ui/color.h"
#include "ui/view.h"

class ShapeView;

// A ring that fills clockwise from the top with a fraction 0..1, over a fainter full ring. Drawn at
// once by default; animated, the arc runs in a shape layer from the fraction shown before to the new
// one. At full progress, drawn at once, it becomes a filled disc unless told otherwise. Main thread
// only.
class TDCircleProgressView : public View {
 public:
  explicit TDCircleProgressView(const Rect& frame);

  float progress() const { return progress_; }
  // Limited to 0..1; the change starts from where the last drawing ended.
  void setProgress(float progress);
  const Color& color() const { return color_; }
  void setColor(const Color& color);
  const Color& bgColor() const { return bgColor_; }
  void setBgColor(const Color& color);
  float lineWidth() const { return lineWidth_; }
  void setLineWidth(float width);
  bool renderBackground() const { return renderBackground_; }
  void setRenderBackground(bool render);
  bool fullInversed() const { return fullInversed_; }
  void setRenderFullInversed(bool inversed);
  bool animated() const { return animated_; }
  // Stored; takes effect at the next drawing.
  void setAnimated(bool animated) { animated_ = animated; }
  // Also turns animation on. 0 gives the toolkit's default duration.
  void setAnimationDuration(float seconds);
  float animationDuration() const { return animationDuration_; }

  // The shape layer of the arc: null before the first drawing.
  const std::shared_ptr<ShapeView>& timerLayer() const { return timerLayer_; }
  // Angles of the last drawing (radians; see redraw).
  float beginAngle() const { return beginAngle_; }
  float endAngle() const { return endAngle_; }

  bool drawsContent() const override { return true; }
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  // The drawing's state: the arc of the progress, the angle it ends at and the shape layer on top;
  // then the content is drawn again.
  void redraw();
  // The layer's stroke end runs from the last angle to the new one.
  void animationForPieShape();

  Color color_ = Color::white(1, 1);
  Color bgColor_ = Color::white(1, 0.4f);
  float progress_ = 0;
  float lineWidth_ = 4;
  bool renderBackground_ = true;
  bool fullInversed_ = true;
  bool animated_ = false;
  float beginAngle_ = 0;
  float endAngle_ = 0;
  BezierPath processPath_;
  std::shared_ptr<ShapeView> timerLayer_;
  float animationDuration_ = 0;
};
