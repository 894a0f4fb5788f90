/*
 * Answers a race's questions about its setting, car and input without a screen, and writes nearly
 * every call into a log. The car's dictionaries are read from the bundle once, at construction;
 * the script's race type, daytime and weather are copied then too. Input readings go through
 * controller(), which looks at the driver's readings first and the current phase second, so
 * whoever steps the race has to set those fields before the step that reads them. Damage adds up
 * in one number, from which the condition is derived, and raceFinished() keeps its results in
 * public fields for reading afterwards.
 */
#include "app/race_harness/scripted_race_host.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "common/utils/codecs.h"
#include "common/utils/files.h"
#include "common/utils/json.h"
#include "platform/base/json.h"

namespace {

// Four decimals keep the logged calls uniform: 0.25 becomes "0.2500". A value too long for the
// buffer is cut at 31 characters, still terminated.
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
  return text;
}

}  // namespace

// The fleet entry with "car_key" and the model's "engine_sound_type", and the driving values
// ("performance" with "speed_max_undamaged" and the model's "fspring").
struct ScriptedRaceHost::Car {
  Json active_car = Json::object();
  Json performance = Json::object();
};

namespace {

// Returns a car in every handled case: a bundle that can't be unpacked or parsed, or a key that
// isn't there, gives the two empty objects rather than null, so the getters can use car_ without a
// check.
std::unique_ptr<ScriptedRaceHost::Car> fleet_car(const std::string& key) {
  std::optional<ByteBuffer> bytes = utils_lz4_unpack(utils_read_bundle_file("fleet.data"));
  std::optional<Json> fleet = bytes ? utils_json_from_data(utils_buffer_to_data(*bytes)) : std::nullopt;
  auto car = std::make_unique<ScriptedRaceHost::Car>();
  // The order matters: each level is known to be an object before it is indexed by name, and a
  // missing "cars" reads as null, which fails the is_object() test.
  if (!fleet || !fleet->is_object() || !(*fleet)["cars"].is_object() || !(*fleet)["cars"].contains(key) ||
      !(*fleet)["cars"][key].is_object()) {
    return car;
  }
  car->active_car = (*fleet)["cars"][key];
  car->active_car["car_key"] = key;
  const Json model = car->active_car.value("model", Json::object());
  car->active_car["engine_sound_type"] = model.value("engine_sound_type", 0);
  // A copy, so the two values added below appear only in the performance dictionary and not in the
  // "performance" inside active_car.
  car->performance = car->active_car.value("performance", Json::object());
  // Holds the top speed as the fleet gives it, or 0 when it has none; addCarDamage() changes
  // neither this value nor "speed_max".
  car->performance["speed_max_undamaged"] = car->performance.value("speed_max", 0.0);
  car->performance["fspring"] = model.value("fspring", Json::object());
  return car;
}

}  // namespace

ScriptedRaceHost::ScriptedRaceHost(const RaceScript& script)
    : steer_along_road(script.steer_along_road),
      race_type_(script.race_type),
      daytime_(script.daytime),
      weather_(script.weather),
      car_(fleet_car(script.car)) {}

// Defined here because Car is complete only in this file, and unique_ptr needs the complete type
// to delete it.
ScriptedRaceHost::~ScriptedRaceHost() = default;

// A driver's readings win over the phase's whenever they are set. The pointer leads into driven or
// into the phase, so it is good only until either is replaced; null means that no controller is
// connected, and the readings below then give 0 or false.
const RaceControllerInput* ScriptedRaceHost::controller() const {
  if (driven) return &*driven;
  return phase && phase->controller ? &*phase->controller : nullptr;
}

int32_t ScriptedRaceHost::getRaceType() {
  record("getRaceType");
  return race_type_;
}
int32_t ScriptedRaceHost::getRaceDirection() {
  record("getRaceDirection");
  return 1;
}
int32_t ScriptedRaceHost::daytime() {
  record("daytime");
  return daytime_;
}
int32_t ScriptedRaceHost::weather() {
  record("weather");
  return weather_;
}
Json ScriptedRaceHost::getActiveCar() {
  record("getActiveCar");
  return car_->active_car;
}
Json ScriptedRaceHost::getActiveCarPaint() {
  record("getActiveCarPaint");
  return "default";
}
Json ScriptedRaceHost::getActiveCarPerformance() {
  record("getActiveCarPerformance");
  return car_->performance;
}
// The share left after damage: 0.3 of damage gives 0.7. It matches condition(), which reads the
// same number without adding to the log.
float ScriptedRaceHost::getNormalizedCarCondition() {
  record("getNormalizedCarCondition");
  return 1.0f - damage_;
}
Json ScriptedRaceHost::getOpponents() {
  record("getOpponents");
  return Json::array();
}
Json ScriptedRaceHost::getCarModelAndPaintWithOpponent(const Json&) {
  record("getCarModelAndPaintWithOpponent");
  return Json::object();
}
bool ScriptedRaceHost::isSpeedChallenge() {
  record("isSpeedChallenge");
  return false;
}
int32_t ScriptedRaceHost::getSpeedChallengeMax() {
  record("getSpeedChallengeMax");
  return 0;
}
bool ScriptedRaceHost::isJumpChallenge() {
  record("isJumpChallenge");
  return false;
}
int32_t ScriptedRaceHost::getJumpChallengeMax() {
  record("getJumpChallengeMax");
  return 0;
}
Json ScriptedRaceHost::invalidRaceTimes() {
  record("invalidRaceTimes");
  return nullptr;
}
int32_t ScriptedRaceHost::getControlType() {
  record("getControlType");
  return 0;
}
Json ScriptedRaceHost::getControlSettings() {
  record("getControlSettings");
  return nullptr;
}
float ScriptedRaceHost::getSteeringSensitivity() {
  record("getSteeringSensitivity");
  return 1.0f;
}
void ScriptedRaceHost::startTiltControl() { record("startTiltControl"); }
void ScriptedRaceHost::endTiltControl() { record("endTiltControl"); }
float ScriptedRaceHost::getTilt() {
  record("getTilt");
  return 0.0f;
}
bool ScriptedRaceHost::isGameControllerConnected() {
  record("isGameControllerConnected");
  return controller() != nullptr;
}
bool ScriptedRaceHost::isConnectedControllerAnalog() {
  record("isConnectedControllerAnalog");
  return controller() && controller()->analog;
}
float ScriptedRaceHost::controllerGetAnalogGas() {
  record("controllerGetAnalogGas");
  return controller() ? controller()->gas : 0.0f;
}
float ScriptedRaceHost::controllerGetAnalogBrake() {
  record("controllerGetAnalogBrake");
  return controller() ? controller()->brake : 0.0f;
}
// With steer_along_road set, the road rule replaces only the steering; gas, brake and buttons
// still come from controller(). A road_steering of 0.4, to the left, is reported as -0.4, while a
// scripted steering passes through unchanged.
float ScriptedRaceHost::controllerGetAnalogSteering() {
  record("controllerGetAnalogSteering");
  if (!controller()) return 0.0f;
  // The thumbstick's x grows to the right; the road rule's steering grows to the left.
  return steer_along_road ? -road_steering : controller()->steering;
}
bool ScriptedRaceHost::controllerGetDpadLeft() {
  record("controllerGetDpadLeft");
  if (!controller()) return false;
  // Under the road rule the d-pad works only for a controller that isn't analog, so an analog one
  // isn't steered twice. Only the sign counts: 0.1 and 0.9 both press left, and 0 presses neither
  // side.
  return steer_along_road ? !controller()->analog && road_steering > 0 : controller()->dpad_left;
}
bool ScriptedRaceHost::controllerGetDpadRight() {
  record("controllerGetDpadRight");
  if (!controller()) return false;
  return steer_along_road ? !controller()->analog && road_steering < 0 : controller()->dpad_right;
}
bool ScriptedRaceHost::controllerGetButtonA() {
  record("controllerGetButtonA");
  return controller() && controller()->button_a;
}
bool ScriptedRaceHost::controllerGetButtonX() {
  record("controllerGetButtonX");
  return controller() && controller()->button_x;
}
// There is no view to hand out, and this call, like getGLView(), leaves no entry in the log.
void* ScriptedRaceHost::raceView() { return nullptr; }
int32_t ScriptedRaceHost::raceRestarted() {
  record("raceRestarted");
  return 1;
}
int32_t ScriptedRaceHost::getRestartRule() {
  record("getRestartRule");
  return 1;
}
void ScriptedRaceHost::confirmRestartForbidden() { record("confirmRestartForbidden"); }
void ScriptedRaceHost::pause() { record("pause"); }
void ScriptedRaceHost::showRestartProgress() { record("showRestartProgress"); }
void ScriptedRaceHost::updateRestartProgress(float progress) {
  record("updateRestartProgress(" + number(progress) + ")");
}
void ScriptedRaceHost::hideRestartProgressDelayed(bool delayed) {
  record(std::string("hideRestartProgressDelayed(") + (delayed ? "1" : "0") + ")");
}
float ScriptedRaceHost::addCarDamage(float amount) {
  record("addCarDamage(" + number(amount) + ")");
  // Damage stops at 1, so the condition can't fall below 0 through wear: 0.9 and then 0.3 more
  // gives 1, and 0 is returned.
  damage_ = std::min(1.0f, damage_ + amount);
  return 1.0f - damage_;
}
void ScriptedRaceHost::applyCarDamage() { record("applyCarDamage"); }
void ScriptedRaceHost::racePrepareCompleted() { record("racePrepareCompleted"); }
void ScriptedRaceHost::racePrepareFailed(const std::string& reason) {
  record("racePrepareFailed(" + reason + ")");
}
void ScriptedRaceHost::raceStarted() { record("raceStarted"); }
void ScriptedRaceHost::showSplit(int32_t time, int32_t diff, int32_t index, int32_t of) {
  record("showSplit(" + std::to_string(time) + "," + std::to_string(diff) + "," + std::to_string(index) +
         "," + std::to_string(of) + ")");
}
void ScriptedRaceHost::raceFinished(int32_t time, const Json& checkpointTimes,
                                    const std::string& replayRecord, float topSpeed, float jumpMax,
                                    float jumpTotal, bool valid) {
  // The replay text is left out of the log entry and kept in replay_record instead; the validity
  // is written as 1 or 0.
  record("raceFinished(" + std::to_string(time) + "," + checkpointTimes.dump() + "," + number(topSpeed) +
         "," + number(jumpMax) + "," + number(jumpTotal) + "," + (valid ? "1" : "0") + ")");
  replay_record = replayRecord;
  finish_time = time;
  // Cleared first, so that a second finish replaces the times of the one before instead of adding
  // to them.
  checkpoint_times.clear();
  for (const Json& checkpoint : checkpointTimes) checkpoint_times.push_back(checkpoint.get<int32_t>());
}
void ScriptedRaceHost::saveSnapshot() { record("saveSnapshot"); }
void* ScriptedRaceHost::getGLView() { return nullptr; }
