#pragma once

#include "ui/label.h"

// A label whose text keeps a distance from its left and right edges. Both paddings start at five
// phone-scale points (whole points); the right one is held in whole points.
class TDPaddedLabel : public Label {
 public:
  explicit TDPaddedLabel(const Rect& frame = {});

  double leftPadding() const { return leftPadding_; }
  void setLeftPadding(double padding);
  int rightPadding() const { return rightPadding_; }
  // Truncated to whole points.
  void setRightPadding(double padding);

  // The text in the bounds moved right by the left padding and narrowed by both.
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 private:
  double leftPadding_;
  int rightPadding_;
};
