#pragma once

#include "app/toolkit/stand_in_alert.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the dialog in which the player reports a problem with a published track.
class ProblemAlert : public StandInAlert {
 public:
  explicit ProblemAlert(const Json& trackInfo);
};
