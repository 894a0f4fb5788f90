#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "common/utils/json_fwd.h"

// What the race engine asks of the race screen and tells it: the race's settings and inputs, the
// controls, restarts, damage and the events of a race. The engine holds the screen weakly
// (RaceHostRef): once the screen is gone every call does nothing and answers zero.
class RaceHost {
 public:
  virtual ~RaceHost() = default;

  // Settings of the race.
  virtual int32_t getRaceType() = 0;
  virtual int32_t getRaceDirection() = 0;  // 2 runs the main road from finish to start
  virtual int32_t daytime() = 0;
  virtual int32_t weather() = 0;
  virtual Json getActiveCar() = 0;
  virtual Json getActiveCarPaint() = 0;
  virtual Json getActiveCarPerformance() = 0;
  virtual float getNormalizedCarCondition() = 0;
  virtual Json getOpponents() = 0;
  virtual Json getCarModelAndPaintWithOpponent(const Json& opponent) = 0;
  virtual bool isSpeedChallenge() = 0;
  virtual int32_t getSpeedChallengeMax() = 0;
  virtual bool isJumpChallenge() = 0;
  virtual int32_t getJumpChallengeMax() = 0;
  virtual Json invalidRaceTimes() = 0;

  // Controls.
  virtual int32_t getControlType() = 0;
  virtual Json getControlSettings() = 0;
  virtual float getSteeringSensitivity() = 0;
  virtual void startTiltControl() = 0;
  virtual void endTiltControl() = 0;
  virtual float getTilt() = 0;
  virtual bool isGameControllerConnected() = 0;
  virtual bool isConnectedControllerAnalog() = 0;
  virtual float controllerGetAnalogGas() = 0;
  virtual float controllerGetAnalogBrake() = 0;
  virtual float controllerGetAnalogSteering() = 0;
  virtual bool controllerGetDpadLeft() = 0;
  virtual bool controllerGetDpadRight() = 0;
  virtual bool controllerGetButtonA() = 0;
  virtual bool controllerGetButtonX() = 0;
  // The screen's view, in whose coordinates touches are taken; opaque to the engine.
  virtual void* raceView() = 0;

  // Restarts and pause.
  virtual int32_t raceRestarted() = 0;
  virtual int32_t getRestartRule() = 0;
  virtual void confirmRestartForbidden() = 0;
  virtual void pause() = 0;
  virtual void showRestartProgress() = 0;
  virtual void updateRestartProgress(float progress) = 0;
  virtual void hideRestartProgressDelayed(bool delayed) = 0;

  // Damage.
  virtual float addCarDamage(float amount) = 0;
  virtual void applyCarDamage() = 0;

  // Events of the race.
  virtual void racePrepareCompleted() = 0;
  // The preparation was refused (no theme, an unknown theme, a rejected track): the screen must not
  // wait for racePrepareCompleted. The reason is for the log and the player.
  virtual void racePrepareFailed(const std::string& reason) = 0;
  virtual void raceStarted() = 0;
  virtual void showSplit(int32_t time, int32_t diff, int32_t index, int32_t of) = 0;
  virtual void raceFinished(int32_t time, const Json& checkpointTimes, const std::string& replayRecord,
                            float topSpeed, float jumpMax, float jumpTotal, bool valid) = 0;
  virtual void saveSnapshot() = 0;
  // The race's GL view, to which off-screen targets are bound; opaque to the engine.
  virtual void* getGLView() = 0;
};

// The engine's weak reference to the race screen.
class RaceHostRef {
 public:
  RaceHostRef() = default;
  explicit RaceHostRef(std::weak_ptr<RaceHost> host) : host_(std::move(host)) {}

  // Calls the operation on a living screen; a value-initialised answer (0, false, null) otherwise.
  template <typename R, typename... Params, typename... Args>
  R call(R (RaceHost::*operation)(Params...), Args&&... args) const {
    std::shared_ptr<RaceHost> host = host_.lock();
    if (!host) return R();
    return ((*host).*operation)(std::forward<Args>(args)...);
  }

  void reset() { host_.reset(); }

 private:
  std::weak_ptr<RaceHost> host_;
};
