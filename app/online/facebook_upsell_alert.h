#pragma once

#include "app/toolkit/stand_in_alert.h"

// Stands in for the panel that offers the social sign-in (added to the root controller's alert
// container); it has no sign-in buttons yet.
class FacebookUpsellAlert : public StandInAlert {
 public:
  explicit FacebookUpsellAlert(const Rect& frame);
};
