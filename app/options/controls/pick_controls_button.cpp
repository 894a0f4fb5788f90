/*
 * Animates the button's background and arrow tint whenever its highlight is set, and plays a sound
 * when a press begins.
 */
#include "app/options/controls/pick_controls_button.h"

#include "app/toolkit/td_ui_sounds.h"

namespace {
constexpr double kLookSeconds = 0.2;
}

PickControlsButton::PickControlsButton(const Rect& frame) : Button(frame) {}

void PickControlsButton::setHighlighted(bool highlighted) {
  // Tested before the base call updates the state, so setting the highlight again while pressed
  // stays silent.
  if (highlighted && !isHighlighted()) TDUiSounds::smallButtonDown();
  Button::setHighlighted(highlighted);
  animateWithDuration(kLookSeconds, [this, highlighted] {
    setBackgroundColor(highlighted ? Color::white(1, 0.8f) : Color::white(0, 0.5f));
    setTintColor(highlighted ? Color::white(0.2f, 1) : Color::white(0.8f, 1));
  });
}
