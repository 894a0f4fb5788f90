/*
 * Animates to an absolute scale whenever the highlight is set, so repeated calls never compound:
 * resting 0.5 gives 0.535 pressed.
 */
#include "app/toolkit/td_zooming_button.h"

namespace {

constexpr float kHighlightedZoom = 1.07f;
constexpr double kZoomSeconds = 0.15;

}  // namespace

void TDZoomingButton::setHighlighted(bool highlighted) {
  Button::setHighlighted(highlighted);
  const float scale = highlighted ? initialScale_ * kHighlightedZoom : initialScale_;
  animateWithDuration(kZoomSeconds, [this, scale] { setTransform(AffineTransform::scale(scale, scale)); });
}
