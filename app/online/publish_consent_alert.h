#pragma once

#include "app/toolkit/td_alert.h"

// Asks for the player's consent to the content rights before a track is published: PUBLISH closes
// it as confirmed, CANCEL and the back action as dismissed.
class PublishConsentAlert : public TDAlert {
 public:
  static constexpr const char* kConsentText =
      "You confirm that you built this track yourself and let every Dustrek player download, race "
      "and rate it. A published track cannot be changed.";

  PublishConsentAlert();
};
