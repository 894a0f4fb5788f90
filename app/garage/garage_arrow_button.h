#pragma once

#include "ui/button.h"

// The garage's car arrows: black at 50 % with a light arrow, turning white with a dark arrow over
// 0.2 s while pressed, with the small button sound as the press begins.
class GarageArrowButton : public Button {
 public:
  explicit GarageArrowButton(const Rect& frame);
  void setHighlighted(bool highlighted) override;

  // The resting look: background black at 50 %, arrow white 0.8.
  void applyRestingLook();
};
