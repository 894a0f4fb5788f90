#pragma once

#include "app/toolkit/stand_in_alert.h"

// Stands in for the alert that celebrates a new level: it names the levels (counted from 1) and
// the number of upgrades the new level opens.
class LevelupAlert : public StandInAlert {
 public:
  LevelupAlert(int levelBefore, int levelAfter, int upgrades);
};
