#pragma once

#include "app/toolkit/stand_in_screen.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the detail screen of a published track: shows its name and the track's.
class TrackDetailScreen : public StandInScreen {
 public:
  explicit TrackDetailScreen(const Json& track);
};
