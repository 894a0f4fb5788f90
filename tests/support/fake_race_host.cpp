/*
 * Implements the parts of the test race host that need more than one line: choosing the car it
 * answers with, searching the call list, and writing calls with arguments as text.
 */
#include "tests/support/fake_race_host.h"

#include <algorithm>

void FakeRaceHost::use_car(const std::string& key) {
  car = fleet_race_car(key);
  // Replaces whatever a test had put in these three fields.
  active_car = car.active_car;
  active_car_paint = car.paint;
  active_car_performance = car.performance;
}

int FakeRaceHost::count(const std::string& name) const {
  // Matches the bare name or the name plus a parenthesis, so count("getActiveCar") leaves out
  // "getActiveCarPaint".
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
    return call == name || call.rfind(name + "(", 0) == 0;
  }));
}

void FakeRaceHost::updateRestartProgress(float progress) {
  calls.push_back("updateRestartProgress(" + std::to_string(progress) + ")");
}

void FakeRaceHost::hideRestartProgressDelayed(bool delayed) {
  calls.push_back(std::string("hideRestartProgressDelayed(") + (delayed ? "1" : "0") + ")");
}

float FakeRaceHost::addCarDamage(float amount) {
  if (recording) calls.push_back("addCarDamage(" + std::to_string(amount) + ")");
  // The amount is only logged; damage does not add up over calls.
  return condition_after_damage;
}

void FakeRaceHost::showSplit(int32_t time, int32_t diff, int32_t index, int32_t of) {
  calls.push_back("showSplit(" + std::to_string(time) + "," + std::to_string(diff) + "," +
                  std::to_string(index) + "," + std::to_string(of) + ")");
}

void FakeRaceHost::raceFinished(int32_t time, const Json& checkpointTimes, const std::string& replayRecord,
                                float topSpeed, float jumpMax, float jumpTotal, bool valid) {
  calls.push_back("raceFinished(" + std::to_string(time) + "," + checkpointTimes.dump() + "," +
                  std::to_string(replayRecord.size()) + "," + std::to_string(topSpeed) + "," +
                  std::to_string(jumpMax) + "," + std::to_string(jumpTotal) + "," + (valid ? "1" : "0") +
                  ")");
}
