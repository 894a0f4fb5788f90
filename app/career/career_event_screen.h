#pragma once

#include "app/toolkit/stand_in_screen.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the screen of one career event: shows its name and the event's.
class CareerEventScreen : public StandInScreen {
 public:
  CareerEventScreen(const Rect& frame, const Json& event);
};
