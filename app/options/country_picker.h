#pragma once

#include "app/toolkit/stand_in_alert.h"

// Stands in for the picker of the player's country; it changes no country yet.
class CountryPicker : public StandInAlert {
 public:
  explicit CountryPicker(const Rect& frame);
};
