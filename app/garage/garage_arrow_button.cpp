/*
 * Fades a button between a resting and a pressed look whenever its highlight is set; the
 * constructor and the release share one method, so both end on the same colours.
 */
#include "app/garage/garage_arrow_button.h"

#include "app/toolkit/td_ui_sounds.h"

namespace {

constexpr double kLookSeconds = 0.2;
constexpr float kRestingBackgroundAlpha = 0.5f;
constexpr float kRestingArrowGrey = 0.8f;
constexpr float kPressedArrowGrey = 0.1f;

}  // namespace

GarageArrowButton::GarageArrowButton(const Rect& frame) : Button(frame) { applyRestingLook(); }

void GarageArrowButton::applyRestingLook() {
  setBackgroundColor(Color::white(0, kRestingBackgroundAlpha));
  setTintColor(Color::white(kRestingArrowGrey, 1));
}

void GarageArrowButton::setHighlighted(bool highlighted) {
  // Tested before the base call so that the old state is read: only a change from released to
  // pressed makes a sound, not a repeated highlight.
  if (highlighted && !isHighlighted()) TDUiSounds::smallButtonDown();
  Button::setHighlighted(highlighted);
  View::animateWithDuration(kLookSeconds, [this, highlighted] {
    if (highlighted) {
      setBackgroundColor(Color::white(1, 1));
      setTintColor(Color::white(kPressedArrowGrey, 1));
    } else {
      applyRestingLook();
    }
  });
}
