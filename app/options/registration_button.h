#pragma once

#include "ui/button.h"

// The clear button over the registration dialog's country bar: dark while pressed.
class RegistrationButton : public Button {
 public:
  using Button::Button;

  void setHighlighted(bool highlighted) override;
};
