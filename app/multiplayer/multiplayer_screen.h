#pragma once

#include "app/toolkit/stand_in_screen.h"

// Stands in for the multiplayer menu: shows its name.
class MultiplayerScreen : public StandInScreen {
 public:
  explicit MultiplayerScreen(const Rect& frame);
};
