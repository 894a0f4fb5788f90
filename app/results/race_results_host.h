#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"

struct RaceImage;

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

  // The track dictionary ("track_id", "author", "title"; null for a career stage), the career stage
  // (null outside the career), the track's id and its title (" [R]" when reversed).
  virtual const Json& getTrackDict() const = 0;
  virtual const Json& getCareerStage() const = 0;
  virtual const std::string& getTrackId() const = 0;
  virtual std::string getTrackTitle() = 0;
  // The still taken during the race; null when none was taken.
  virtual const std::shared_ptr<RaceImage>& snapshot() const = 0;
  // For the analytics of a finished race: the fleet entry of the active car, the control scheme,
  // the gameplay mode ("" when none), the players and the restarts of this race.
  virtual Json getActiveCar() = 0;
  virtual std::string getControlSchemeString() = 0;
  virtual std::string getGameplayModeString() = 0;
  virtual int getPlayersCount() = 0;
  virtual int getRestartCount() const = 0;
  // Whether this stage was started for the first time in this rally (for the achievements).
  virtual bool firstRideOnStage() const = 0;
};
