#pragma once

#include "ui/button.h"

// A button that shows an icon (a template image in its tint): pressed it clicks and fades to a
// white backing with a dark icon, released back to a clear backing with a light icon (0.2 s).
class TDIconButton : public Button {
 public:
  using Button::Button;

  void setHighlighted(bool highlighted) override;
};
