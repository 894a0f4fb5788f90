#pragma once

#include "app/toolkit/stand_in_screen.h"
#include "platform/foundation/json_fwd.h"

// Stands in for the detail screen of one of the player's own tracks: shows its name and the track's.
class EditorDetailScreen : public StandInScreen {
 public:
  explicit EditorDetailScreen(const Json& track);
};
