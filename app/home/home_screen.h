#pragma once

#include "app/toolkit/stand_in_screen.h"

// Stands in for the home menu (screen id 1): its name over the home background chosen at launch,
// with a row of buttons along the bottom edge to the career, the published tracks, the player's own
// tracks, the multiplayer menu and the achievements. Home does not handle the back action.
class HomeScreen : public StandInScreen {
 public:
  explicit HomeScreen(const Rect& frame);
};
