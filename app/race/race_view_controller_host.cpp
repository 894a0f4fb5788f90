// What the race engine asks of the race screen and tells it. The car, damage, challenges and restart
// rule come from the player's data; the pre-race views, the results, the pause menu, the analog
// sensitivity and tilt are not there yet, so their calls only keep the race going.
#include <algorithm>
#include <cmath>

#include "app/multiplayer/party_play.h"
#include "app/options/controls/control_settings.h"
#include "app/player/player_json.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/race/race_view_controller.h"
#include "app/race/restart_progress.h"
#include "app/shell/settings_keys.h"
#include "common/race/race_state.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "ui/gl_view.h"

namespace {

// A car record without a readable car_key gives an empty key, which the damage calls below then
// receive as it is.
std::string car_key_of(const Json& car) { return json_text(json_member(car, "car_key")).value_or(""); }

// A missing member or one that is not a number reads as 0, so addCarDamage takes a car without an
// endurance divider as one that gathers no damage.
double number_of(const Json* value) { return value && value->is_number() ? value->get<double>() : 0; }

}  // namespace

Json RaceViewController::activeFleetCar() {
  const Json& cars = TDFleet::fleet().cars();
  const std::string key = TDPlayer::currentPlayer().getActiveCar();
  // The car is returned as a copy. Callers that go on to read its members must keep that copy in a
  // local, because json_member hands out pointers into it.
  if (const Json* car = json_member(cars, key); car && car->is_object()) return *car;
  // Without an active car, the catalogue's first car.
  return cars.is_object() && !cars.empty() ? cars.begin().value() : Json();
}

Json RaceViewController::getActiveCar() { return activeFleetCar(); }

Json RaceViewController::getActiveCarPaint() {
  if (race_type_ != kRaceHotSeat) return TDPlayer::currentPlayer().getActivePaintOnActiveCar();
  // Each hot-seat player drives the car in a paint of its own.
  const Json car = activeFleetCar();
  // model, paints and the iterator below all point into the local car, so it has to live until the
  // paint's key is returned.
  const Json* model = json_member(car, "model");
  const Json* paints = model ? json_member(*model, "paint") : nullptr;
  if (!paints || !paints->is_object() || paints->empty())
    return TDPlayer::currentPlayer().getActivePaintOnActiveCar();
  // Outside a session nobody's turn has come: the first paint.
  const int index = std::max(0, PartyPlay::sharedInstance().getCurrentPlayerIndex());
  auto paint = paints->begin();
  // The turn index wraps around the number of paints: with 3 paints, player index 4 gives 4 % 3 =
  // 1, the second paint. Players share paints once there are more of them than paints.
  std::advance(paint, static_cast<long>(index) % static_cast<long>(paints->size()));
  return paint.key();
}

Json RaceViewController::getActiveCarPerformance() {
  return TDPlayer::currentPlayer().getActiveCarPerformance();
}

// Besides returning the condition, this sets the starting damage that addCarDamage builds on, so
// it has to run before damage is counted. Without a car it returns full condition and leaves the
// starting damage as it was.
float RaceViewController::getNormalizedCarCondition() {
  const Json car = activeFleetCar();
  if (!car.is_object()) return 1.0f;
  // The stored damage is rounded down for the race: 12.7 counts as 12. The stored value itself is
  // not changed.
  car_damage_at_start_ = std::floor(storedDamageForCar(car_key_of(car)));
  return 1.0f - TDPlayer::normalizedDamageForDamage(car_damage_at_start_);
}

float RaceViewController::storedDamageForCar(const std::string& carKey) {
  return TDPlayer::currentPlayer().damageForCar(carKey);
}

float RaceViewController::addStoredDamage(float damage, const std::string& carKey) {
  TDPlayer& player = TDPlayer::currentPlayer();
  player.addDamage(damage, carKey);
  return player.damageForCar(carKey);
}

// Gathers damage for this race only and returns the condition that results; the player's data
// changes in applyCarDamage. A greater divider means a tougher car: an amount of 10 with a divider
// of 4 adds 2.5.
float RaceViewController::addCarDamage(float amount) {
  const float divider =
      static_cast<float>(number_of(json_member(getActiveCarPerformance(), "endurance_divider")));
  // A zero or missing divider adds nothing, which also keeps the division from running on 0.
  if (divider > 0) car_damage_from_race_ += amount / divider;
  return 1.0f - TDPlayer::normalizedDamageForDamage(car_damage_at_start_ + car_damage_from_race_);
}

void RaceViewController::applyCarDamage() {
  // A test drive from the editor never costs the player's car anything. The zero check makes a
  // second call after a race do nothing.
  if (race_type_ == kRaceEditorTest || car_damage_from_race_ == 0) return;
  const Json car = activeFleetCar();
  // Returning here keeps the race's damage pending, since the counters are cleared only after it
  // has been stored.
  if (!car.is_object()) return;
  const float total = addStoredDamage(car_damage_from_race_, car_key_of(car));
  LOG("car damage applied: %.2f / total: %.2f", static_cast<double>(car_damage_from_race_),
      static_cast<double>(total));
  // Clearing the counter keeps the same damage from being stored twice. The starting damage goes
  // to 0 as well, so getNormalizedCarCondition must read it again before the next race counts
  // damage.
  car_damage_from_race_ = 0;
  car_damage_at_start_ = 0;
}

bool RaceViewController::isSpeedChallenge() {
  // The race type is tested first, so challenge_ is read only in a challenge race. A challenge
  // without a type does not match.
  return race_type_ == kRaceChallenge && json_text(json_member(*challenge_, "type")) == "speed";
}

int32_t RaceViewController::getSpeedChallengeMax() {
  return isSpeedChallenge() ? json_int32(json_member(*challenge_, "value")) : 0;
}

bool RaceViewController::isJumpChallenge() { return false; }

int32_t RaceViewController::getJumpChallengeMax() { return 0; }

Json RaceViewController::invalidRaceTimes() { return *invalidRaceTimes_; }

int32_t RaceViewController::getControlType() {
  if (race_type_ == kRaceHotSeat) {
    // In hot seat the scheme belongs to the player whose turn it is, so the answer can change
    // between turns and should not be kept by callers.
    return json_int32(json_member(currentHotSeatPlayer(), "controls_type"));
  }
  return ControlSettings::standard().controlType();
}

// The layout is looked up by getControlType, so in hot seat it follows the current player's scheme
// too.
Json RaceViewController::getControlSettings() { return ControlSettings::standard().layout(getControlType()); }

float RaceViewController::getTilt() { return tilt_; }

bool RaceViewController::isGameControllerConnected() { return keysAndPads_.isGameControllerConnected(); }
bool RaceViewController::isConnectedControllerAnalog() { return keysAndPads_.isConnectedControllerAnalog(); }
float RaceViewController::controllerGetAnalogGas() { return keysAndPads_.controllerGetAnalogGas(); }
float RaceViewController::controllerGetAnalogBrake() { return keysAndPads_.controllerGetAnalogBrake(); }
float RaceViewController::controllerGetAnalogSteering() { return keysAndPads_.controllerGetAnalogSteering(); }
bool RaceViewController::controllerGetDpadLeft() { return keysAndPads_.controllerGetDpadLeft(); }
bool RaceViewController::controllerGetDpadRight() { return keysAndPads_.controllerGetDpadRight(); }
bool RaceViewController::controllerGetButtonA() { return keysAndPads_.controllerGetButtonA(); }
bool RaceViewController::controllerGetButtonX() { return keysAndPads_.controllerGetButtonX(); }

// This and getGLView give out plain pointers without ownership; they hold only as long as
// something else keeps the view.
void* RaceViewController::raceView() { return GLViewController::view().get(); }

void* RaceViewController::getGLView() { return glView().get(); }

void RaceViewController::showRestartProgress() {
  // The progress view may not exist; this call and the two below then do nothing.
  if (restartProgressView_) restartProgressView_->show();
}

void RaceViewController::updateRestartProgress(float progress) {
  if (restartProgressView_) restartProgressView_->update(progress);
}

void RaceViewController::hideRestartProgressDelayed(bool delayed) {
  if (restartProgressView_) restartProgressView_->hideDelayed(delayed);
}

void RaceViewController::racePrepareCompleted() {
  didPreload_ = true;
  // Drops the remembered sensitivity so that the current setting is read again. The cars get the
  // new steering value only if the race is already running.
  resetNullZoneAndSensitivity();
  // With false, finding no controller here does not open the pause menu; only a disconnect
  // notification can do that.
  setupControllers(false);
  setupControllerDiscovery();
}

void RaceViewController::racePrepareFailed(const std::string& reason) { refuseTrack(reason); }
