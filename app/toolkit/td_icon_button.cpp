/*
 * A press or release passes to Button, then backing and tint fade together in one animation.
 */
#include "app/toolkit/td_icon_button.h"

#include "app/toolkit/td_ui_sounds.h"

namespace {

constexpr double kFadeSeconds = 0.2;

}  // namespace

void TDIconButton::setHighlighted(bool highlighted) {
  // Asked before the base call changes the state, so a repeated true stays silent.
  if (highlighted && !isHighlighted()) TDUiSounds::smallButtonDown();
  Button::setHighlighted(highlighted);
  animateWithDuration(kFadeSeconds, [this, highlighted] {
    setBackgroundColor(highlighted ? Color::white(1, 1) : Color::clear());
    setTintColor(highlighted ? Color::white(0.15f, 1) : releasedTint_);
  });
}
