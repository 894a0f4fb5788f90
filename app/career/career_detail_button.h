#pragma once

#include "ui/button.h"

// A plain button whose press darkens its backing and enlarges its content: the small button sound on
// being pressed, a black veil of 30 % fading in and out over 0.2 s, every subview at 1.2 times its
// size while pressed.
class CareerDetailButton : public Button {
 public:
  using Button::Button;

  void setHighlighted(bool highlighted) override;
};
