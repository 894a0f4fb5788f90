#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/race_harness/race_script.h"
#include "common/race/race_host.h"

// The race screen of a headless race: it answers the race's settings with a single-player race of the
// script's car on a clear day, the controller readings with the script's phase in force, and records
// every call by name with its arguments (e.g. "showSplit(2512,0,0,3)"). The active car comes from the
// bundle's "fleet.data" as the race screen hands it over; an unknown key gives empty dictionaries.

class ScriptedRaceHost : public RaceHost {
 public:
  struct Car;  // the active car's dictionaries
  explicit ScriptedRaceHost(const RaceScript& script);
  ~ScriptedRaceHost() override;

  // The phase in force and the steering the road rule asks for (-1 right .. 1 left), set by the
  // harness before each step.
  const RacePhase* phase = nullptr;
  float road_steering = 0;
  bool steer_along_road = true;
  // The readings of a driver's controller, which take the phases' place when set.
  std::optional<RaceControllerInput> driven;

  std::vector<std::string> calls;

  int32_t getRaceType() override;
  int32_t getRaceDirection() override;
  int32_t daytime() override;
  int32_t weather() override;
  Json getActiveCar() override;
  Json getActiveCarPaint() override;
  Json getActiveCarPerformance() override;
  float getNormalizedCarCondition() override;
  Json getOpponents() override;
  Json getCarModelAndPaintWithOpponent(const Json& opponent) override;
  bool isSpeedChallenge() override;
  int32_t getSpeedChallengeMax() override;
  bool isJumpChallenge() override;
  int32_t getJumpChallengeMax() override;
  Json invalidRaceTimes() override;
  int32_t getControlType() override;
  Json getControlSettings() override;
  float getSteeringSensitivity() override;
  void startTiltControl() override;
  void endTiltControl() override;
  float getTilt() override;
  bool isGameControllerConnected() override;
  bool isConnectedControllerAnalog() override;
  float controllerGetAnalogGas() override;
  float controllerGetAnalogBrake() override;
  float controllerGetAnalogSteering() override;
  bool controllerGetDpadLeft() override;
  bool controllerGetDpadRight() override;
  bool controllerGetButtonA() override;
  bool controllerGetButtonX() override;
  void* raceView() override;
  int32_t raceRestarted() override;
  int32_t getRestartRule() override;
  void confirmRestartForbidden() override;
  void pause() override;
  void showRestartProgress() override;
  void updateRestartProgress(float progress) override;
  void hideRestartProgressDelayed(bool delayed) override;
  float addCarDamage(float amount) override;
  void applyCarDamage() override;
  void racePrepareCompleted() override;
  void racePrepareFailed(const std::string& reason) override;
  void raceStarted() override;
  void showSplit(int32_t time, int32_t diff, int32_t index, int32_t of) override;
  void raceFinished(int32_t time, const Json& checkpointTimes, const std::string& replayRecord,
                    float topSpeed, float jumpMax, float jumpTotal, bool valid) override;
  void saveSnapshot() override;
  void* getGLView() override;

  // The last raceFinished's record text, empty before, its time (hundredths, -1 before) and its
  // checkpoint times (hundredths).
  std::string replay_record;
  int32_t finish_time = -1;
  std::vector<int32_t> checkpoint_times;
  // The car's condition as the damage left it: 1 new .. 0 wrecked.
  float condition() const { return 1.0f - damage_; }

 private:
  const RaceControllerInput* controller() const;
  // Taken, not copied: a race records several calls a step.
  void record(std::string call) { calls.push_back(std::move(call)); }

  int32_t race_type_;
  int32_t daytime_, weather_;
  std::unique_ptr<Car> car_;
  float damage_ = 0;
};
