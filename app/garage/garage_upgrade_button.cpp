/*
 * Keeps an arrow button's colours in step with its state: both overrides let Button store the new
 * state first and then call applyLook, which reads isEnabled() back from it.
 */
#include "app/garage/garage_upgrade_button.h"

#include "app/toolkit/td_ui_sounds.h"

namespace {

constexpr double kLookSeconds = 0.2;
constexpr float kRestingAlpha = 0.7f;
constexpr float kDisabledAlpha = 0.5f;
constexpr float kPressedAlpha = 0.8f;
constexpr float kArrowGrey = 0.7f;
constexpr float kPressedArrowGrey = 0.2f;

}  // namespace

GarageUpgradeButton::GarageUpgradeButton(const Rect& frame) : Button(frame) { applyLook(false); }

void GarageUpgradeButton::applyLook(bool highlighted) {
  if (highlighted) {
    setBackgroundColor(Color::white(1, kPressedAlpha));
    setTintColor(Color::white(kPressedArrowGrey, 1));
  } else if (isEnabled()) {
    setBackgroundColor(Color::white(0, kRestingAlpha));
    setTintColor(Color::white(kArrowGrey, 1));
  } else {
    setBackgroundColor(Color::white(0, kDisabledAlpha));
    setTintColor(Color::white(kArrowGrey, kDisabledAlpha));
  }
}

void GarageUpgradeButton::setHighlighted(bool highlighted) {
  // Asked before the base class stores the new state, so a repeated true within one press makes no
  // second sound.
  if (highlighted && !isHighlighted()) TDUiSounds::smallButtonDown();
  Button::setHighlighted(highlighted);
  View::animateWithDuration(kLookSeconds, [this, highlighted] { applyLook(highlighted); });
}

void GarageUpgradeButton::setEnabled(bool enabled) {
  Button::setEnabled(enabled);
  // Set at once, without the fade of setHighlighted.
  applyLook(false);
}
