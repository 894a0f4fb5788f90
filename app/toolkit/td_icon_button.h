#pragma once

#include "ui/button.h"

// A button that shows an icon (a template image in its tint): pressed it clicks and fades to a
// white backing with a dark icon, released back to a clear backing with a light icon (0.2 s).
class TDIconButton : public Button {
 public:
  using Button::Button;

  // The icon's tint while not pressed; white at 0.8 unless set.
  void setReleasedTint(const Color& tint) { releasedTint_ = tint; }

  void setHighlighted(bool highlighted) override;

 private:
  Color releasedTint_ = Color::white(0.8f, 1);
};
