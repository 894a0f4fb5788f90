#pragma once

#include "ui/button.h"

// The white button of the results screens: pressed it turns solid white, grows by a tenth and
// darkens its content's tint; released it is translucent white. Its pressed look replaces the
// button's own highlight, which it never sets.
class PostRaceButton : public Button {
 public:
  using Button::Button;

  void setHighlighted(bool highlighted) override;
};
