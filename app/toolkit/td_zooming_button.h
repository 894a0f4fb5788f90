#pragma once

#include "ui/button.h"

// A button that grows a little while it is pressed: 0.15 s to 1.07 times its resting scale, and
// back. The factories of TDGUIHelper set the resting scale when they build it.
class TDZoomingButton : public Button {
 public:
  using Button::Button;

  float initialScale() const { return initialScale_; }
  void setInitialScale(float scale) { initialScale_ = scale; }

  void setHighlighted(bool highlighted) override;

 private:
  float initialScale_ = 1;
};
