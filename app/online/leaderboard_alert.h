#pragma once

#include "app/toolkit/stand_in_alert.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the leaderboard dialog of a career event or of a published track.
class LeaderboardAlert : public StandInAlert {
 public:
  LeaderboardAlert(const Json& leaderboard, const Json& event);
  explicit LeaderboardAlert(const Json& trackInfo);
};
