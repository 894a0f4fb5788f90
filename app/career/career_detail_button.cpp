/*
 * Gives a button its pressed look by animating the backing and scaling the subviews around the
 * base class's own highlight handling.
 */
#include "app/career/career_detail_button.h"

#include "common/sound/sound.h"

namespace {

constexpr double kFadeTime = 0.2;
constexpr float kPressedScale = 1.2f;

}  // namespace

void CareerDetailButton::setHighlighted(bool highlighted) {
  // Tested before the base class updates the state; afterwards the button would already count as
  // highlighted and stay silent.
  if (highlighted && !isHighlighted()) sound_start_effect(SOUND_UI_SMALL_BUTTON_UP);
  Button::setHighlighted(highlighted);
  View::animateWithDuration(kFadeTime, [this, highlighted] {
    setBackgroundColor(highlighted ? Color::rgba(0, 0, 0, 0.3f) : Color::clear());
  });
  const AffineTransform transform =
      highlighted ? AffineTransform::scale(kPressedScale, kPressedScale) : AffineTransform::identity();
  for (const auto& subview : subviews()) subview->setTransform(transform);
}
