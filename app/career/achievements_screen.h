#pragma once

#include "app/toolkit/stand_in_screen.h"

// Stands in for the achievements and statistics screen: shows its name.
class AchievementsScreen : public StandInScreen {
 public:
  explicit AchievementsScreen(const Rect& frame);
};
