#pragma once

#include <string>

#include "app/toolkit/stand_in_alert.h"

// Stands in for the alert of a newly unlocked career event: "Championship unlocked!" for a season
// championship, "New rally unlocked!" for any other event, over the event's title.
class EventUnlockAlert : public StandInAlert {
 public:
  explicit EventUnlockAlert(const std::string& eventKey);
};
