/*
 * Each change of highlight drives sound, backing and icon together; the backing fades while the
 * icon takes its size outside the animation.
 */
#include "app/online/track_detail_button.h"

#include "app/toolkit/td_ui_sounds.h"

namespace {

constexpr double kFadeSeconds = 0.2;
constexpr float kPressedIconScale = 1.2f;

}  // namespace

void TrackDetailButton::setHighlighted(bool highlighted) {
  // Asked before the base call, so a repeated highlight makes no second click.
  if (highlighted && !isHighlighted()) TDUiSounds::smallButtonDown();
  Button::setHighlighted(highlighted);
  animateWithDuration(kFadeSeconds, [this, highlighted] {
    setBackgroundColor(highlighted ? Color::rgba(0, 0, 0, 0.3f) : Color::clear());
  });
  const AffineTransform icon = highlighted ? AffineTransform::scale(kPressedIconScale, kPressedIconScale)
                                           : AffineTransform::identity();
  for (const auto& subview : subviews()) subview->setTransform(icon);
}
