/*
 * Stands in for the race screen while race code runs under test. Getters pass a value through
 * record, which logs the name and hands the value back, while void callbacks append their entry
 * directly. Both kinds share one list, so a test can check the order in which questions and events
 * came as well as their number. Apart from that list, no call changes the fake: answers stay the
 * same until the test sets a field or picks a car.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/race/race_host.h"
#include "tests/support/fleet_cars.h"

// A race screen for tests: answers from its public fields and records every call by name (with its
// arguments where it has any, e.g. "racePrepareFailed(no theme)").
class FakeRaceHost : public RaceHost {
 public:
  int32_t race_type = 1;
  int32_t race_direction = 1;
  int32_t daytime_code = 1;
  int32_t weather_code = 1;
  // The bundle's fallback active car until a test picks another (use_car).
  FleetRaceCar car = fleet_race_car();
  // These three are copied out of car when the fake is built. Members are initialised in
  // declaration order, so car must stay declared above them. The getters read the copies, so
  // changing car alone later has no effect on the answers.
  Json active_car = car.active_car;
  Json active_car_paint = car.paint;
  Json active_car_performance = car.performance;
  // Independent of condition_after_damage: addCarDamage does not lower it, so a test that wants
  // both to agree sets both.
  float car_condition = 1.0f;
  Json opponents = Json::array();
  Json opponent_car = Json::object();
  bool speed_challenge = false;
  // Answered whether or not speed_challenge is set; the two fields are not tied together.
  int32_t speed_challenge_max = 0;
  int32_t control_type = 0;
  // Null, not an empty object, until a test supplies settings.
  Json control_settings = nullptr;
  float steering_sensitivity = 1.0f;
  float tilt = 0.0f;
  bool controller_connected = false;
  bool controller_analog = false;
  float analog_gas = 0, analog_brake = 0, analog_steering = 0;
  bool dpad_left = false, dpad_right = false, button_a = false, button_x = false;
  // The answer of both raceRestarted and getRestartRule, so the two cannot be made to differ.
  int32_t restart_rule = 1;
  // What addCarDamage returns for every amount. With the default 1.0, even addCarDamage(0.4f)
  // reports 1.0.
  float condition_after_damage = 1.0f;
  // Null until a test sets it, so code that reads it has to cope with a missing value by default.
  Json invalid_race_times = nullptr;

  // Answers the active car's questions with the fleet car of the key.
  void use_car(const std::string& key);

  // Entries stay in the order of arrival and are never cleared here. A test interested in one
  // phase only has to clear the list itself before that phase.
  std::vector<std::string> calls;
  // While false the calls are answered but not kept (a test that counts the race's allocations).
  bool recording = true;
  // How many calls were made of the name (arguments ignored).
  int count(const std::string& name) const;

  int32_t getRaceType() override { return record("getRaceType", race_type); }
  int32_t getRaceDirection() override { return record("getRaceDirection", race_direction); }
  int32_t daytime() override { return record("daytime", daytime_code); }
  int32_t weather() override { return record("weather", weather_code); }
  Json getActiveCar() override { return record("getActiveCar", active_car); }
  Json getActiveCarPaint() override { return record("getActiveCarPaint", active_car_paint); }
  Json getActiveCarPerformance() override {
    return record("getActiveCarPerformance", active_car_performance);
  }
  float getNormalizedCarCondition() override { return record("getNormalizedCarCondition", car_condition); }
  Json getOpponents() override { return record("getOpponents", opponents); }
  // The opponent passed in is ignored, and every opponent gets the same opponent_car. The argument
  // is not logged either, so the list shows only that the question was asked.
  Json getCarModelAndPaintWithOpponent(const Json&) override {
    return record("getCarModelAndPaintWithOpponent", opponent_car);
  }
  bool isSpeedChallenge() override { return record("isSpeedChallenge", speed_challenge); }
  int32_t getSpeedChallengeMax() override { return record("getSpeedChallengeMax", speed_challenge_max); }
  // Fixed answers without a field behind them: a test that needs a jump challenge has to override
  // both methods.
  bool isJumpChallenge() override { return record("isJumpChallenge", false); }
  int32_t getJumpChallengeMax() override { return record("getJumpChallengeMax", 0); }
  Json invalidRaceTimes() override { return record("invalidRaceTimes", invalid_race_times); }

  int32_t getControlType() override { return record("getControlType", control_type); }
  Json getControlSettings() override { return record("getControlSettings", control_settings); }
  float getSteeringSensitivity() override { return record("getSteeringSensitivity", steering_sensitivity); }
  void startTiltControl() override { calls.push_back("startTiltControl"); }
  void endTiltControl() override { calls.push_back("endTiltControl"); }
  float getTilt() override { return record("getTilt", tilt); }
  bool isGameControllerConnected() override {
    return record("isGameControllerConnected", controller_connected);
  }
  bool isConnectedControllerAnalog() override {
    return record("isConnectedControllerAnalog", controller_analog);
  }
  float controllerGetAnalogGas() override { return record("controllerGetAnalogGas", analog_gas); }
  float controllerGetAnalogBrake() override { return record("controllerGetAnalogBrake", analog_brake); }
  float controllerGetAnalogSteering() override {
    return record("controllerGetAnalogSteering", analog_steering);
  }
  bool controllerGetDpadLeft() override { return record("controllerGetDpadLeft", dpad_left); }
  bool controllerGetDpadRight() override { return record("controllerGetDpadRight", dpad_right); }
  bool controllerGetButtonA() override { return record("controllerGetButtonA", button_a); }
  bool controllerGetButtonX() override { return record("controllerGetButtonX", button_x); }
  // The fake's own address serves as a non-null handle. It is no real view: it may be compared or
  // passed on, but cast back only to FakeRaceHost*. getGLView returns the same pointer.
  void* raceView() override { return record("raceView", static_cast<void*>(this)); }

  int32_t raceRestarted() override { return record("raceRestarted", restart_rule); }
  int32_t getRestartRule() override { return record("getRestartRule", restart_rule); }
  void confirmRestartForbidden() override { calls.push_back("confirmRestartForbidden"); }
  void pause() override { calls.push_back("pause"); }
  void showRestartProgress() override { calls.push_back("showRestartProgress"); }
  void updateRestartProgress(float progress) override;
  void hideRestartProgressDelayed(bool delayed) override;

  float addCarDamage(float amount) override;
  void applyCarDamage() override { calls.push_back("applyCarDamage"); }

  void racePrepareCompleted() override { calls.push_back("racePrepareCompleted"); }
  void racePrepareFailed(const std::string& reason) override {
    // The reason is inserted as it is, without quotes or escaping, so a test compares against the
    // exact text.
    calls.push_back("racePrepareFailed(" + reason + ")");
  }
  void raceStarted() override { calls.push_back("raceStarted"); }
  void showSplit(int32_t time, int32_t diff, int32_t index, int32_t of) override;
  void raceFinished(int32_t time, const Json& checkpointTimes, const std::string& replayRecord,
                    float topSpeed, float jumpMax, float jumpTotal, bool valid) override;
  void saveSnapshot() override { calls.push_back("saveSnapshot"); }
  void* getGLView() override { return record("getGLView", static_cast<void*>(this)); }

 private:
  // Logs a question and passes its answer through. T is deduced by value, so the caller gets a
  // copy and cannot change the test's field through it. The void callbacks do not come through
  // here and are logged whatever recording says.
  template <typename T>
  T record(const char* name, T answer) {
    // Checked before the string for the entry is built, so a switched-off log adds no allocation
    // of its own. Copying a Json answer can still allocate.
    if (recording) calls.push_back(name);
    return answer;
  }
};
