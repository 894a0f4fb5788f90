#pragma once

#include <cstdint>

// What the results views over a race ask of the race screen that shows them.
class RaceResultsHost {
 public:
  virtual ~RaceResultsHost() = default;
  virtual int32_t getRaceType() = 0;
  // 1: drive the race again (the view has removed itself).
  virtual void postRaceAction(int action) = 0;
  virtual void closeRace() = 0;
  // The next hot-seat player's turn.
  virtual void hotseatStartRace() = 0;
};
