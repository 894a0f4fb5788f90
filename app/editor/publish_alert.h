#pragma once

#include "app/toolkit/stand_in_alert.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the dialog that publishes an own track to the game's server; it publishes nothing
// yet.
class PublishAlert : public StandInAlert {
 public:
  explicit PublishAlert(const Json& trackInfo);
};
