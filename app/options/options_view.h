#pragma once

#include "app/toolkit/stand_in_alert.h"

// Stands in for the options dialog opened at a page (0 the main menu, 1 the controls page only,
// 4 the player page); it changes no option yet.
class OptionsView : public StandInAlert {
 public:
  OptionsView(int activeScreen, const Rect& frame);

  int activeScreen() const { return activeScreen_; }

 private:
  int activeScreen_;
};
