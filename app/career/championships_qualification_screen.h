#pragma once

#include "app/toolkit/stand_in_screen.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the championship qualification of a season: shows its name and the season. The
// events completed and unlocked are not shown yet.
class ChampionshipsQualificationScreen : public StandInScreen {
 public:
  ChampionshipsQualificationScreen(int season, const Json& completedEvent, const Json& unlockedEvent);
};
