#pragma once

#include "ui/button.h"

// The up and down arrows of the garage's upgrade and paint columns: black at 70 % with a light
// arrow, white with a dark arrow while pressed (over 0.2 s, the small button sound as the press
// begins), and faded while there is no page further that way.
class GarageUpgradeButton : public Button {
 public:
  explicit GarageUpgradeButton(const Rect& frame);
  void setHighlighted(bool highlighted) override;
  void setEnabled(bool enabled) override;

 private:
  void applyLook(bool highlighted);
};
