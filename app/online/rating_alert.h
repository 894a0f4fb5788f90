#pragma once

#include "app/toolkit/stand_in_alert.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the dialog in which the player rates a published track.
class RatingAlert : public StandInAlert {
 public:
  explicit RatingAlert(const Json& trackInfo);
};
