/*
 * Darkens the button with half-transparent black while highlighted, clearing it afterwards.
 */
#include "app/options/registration_button.h"

void RegistrationButton::setHighlighted(bool highlighted) {
  Button::setHighlighted(highlighted);
  setBackgroundColor(highlighted ? Color::white(0, 0.5f) : Color::clear());
}
