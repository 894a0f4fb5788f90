#pragma once

#include "platform/foundation/json_fwd.h"

// The hot-seat session as the profile sees it: the players taking turns on this device.
class HotSeatParty {
 public:
  virtual ~HotSeatParty() = default;

  // The current session's players, one player dictionary each (1 to 8).
  virtual Json getPlayers() const = 0;
};
