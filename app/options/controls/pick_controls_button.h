#pragma once

#include "ui/button.h"

// The picker's arrow: a dark square that turns white with a dark arrow while pressed, with the
// small-button sound as it is pressed.
class PickControlsButton : public Button {
 public:
  explicit PickControlsButton(const Rect& frame);
  void setHighlighted(bool highlighted) override;
};
