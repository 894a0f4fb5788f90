#pragma once

// The garage screen under the root controller on the hand-driven clock, over the garage fixture fleet
// (and the bundle's fleet where that matters) with a recording scene.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/garage/garage_stage.h"
#include "app/garage/garage_view_controller.h"
#include "app/player/player_save.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_alert.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/garage_world.h"
#include "tests/support/recording_gl_screen.h"

namespace garage_screen {

// Like the engine's scene, a car switch answers enableGui at once.
class RecordingGarageStage : public GarageStage {
 public:
  explicit RecordingGarageStage(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}
  void init(std::weak_ptr<GarageSceneDelegate> delegate, const Json& /*model*/,
            const std::string& paint) override {
    delegate_ = std::move(delegate);
    calls_->push_back("init " + paint);
  }
  void setCar(const Json& /*model*/, const std::string& paint, bool previous) override {
    calls_->push_back(std::string(previous ? "previous " : "next ") + paint);
    if (auto delegate = delegate_.lock()) delegate->enableGui();
  }
  void setPaintTexture(const std::string& texture) override { calls_->push_back("paint " + texture); }
  void draw(int pixelWidth, int pixelHeight, float scale, float /*angle*/) override {
    drawn = {pixelWidth, pixelHeight, scale};
  }
  void free() override { calls_->push_back("free"); }
  // The last frame's size in pixels and its pixels per point.
  struct Drawn {
    int width = 0, height = 0;
    float scale = 0;
  } drawn;

 private:
  std::shared_ptr<std::vector<std::string>> calls_;
  std::weak_ptr<GarageSceneDelegate> delegate_;
};

class GarageTestEditor : public ViewController {
 public:
  ~GarageTestEditor() override { NotificationCenter::defaultCenter().postNotificationName("editorDealloc"); }
};

class GarageScreenTest : public RootControllerTest {
 protected:
  // `funded`: the player has had the welcome funds.
  explicit GarageScreenTest(bool funded = true) {
    test_install_garage_fleet();
    TorvandaController::GLScreenMakers makers;
    makers.garage = [this](const Json& options) {
      auto made = std::make_unique<RecordingGarageStage>(sceneCalls);
      stage = made.get();
      return std::make_shared<GarageViewController>(options, std::move(made));
    };
    makers.race = [this](const Json& options) -> std::shared_ptr<RaceScreenController> {
      races.push_back(options);
      return std::make_shared<RecordingRaceScreen>("raceDealloc");
    };
    makers.editor = [this](const Json& options) {
      editors.push_back(options);
      return std::make_shared<GarageTestEditor>();
    };
    controller->setGLScreenMakers(makers);
    if (funded) TDPlayer::currentPlayer().saveCareerMilestone("gotFunds");
    reachHome();
  }
  ~GarageScreenTest() override { TDFleet::resetFleetForTesting(); }

  std::shared_ptr<GarageViewController> open(const Json& options = nullptr) {
    controller->showGarageWithOptions(options);
    loop.advance(2 * kFade + 0.01);
    return std::dynamic_pointer_cast<GarageViewController>(controller->garage());
  }
  // Back out of the car list and wait until the garage has gone.
  void leave(std::shared_ptr<GarageViewController>& garage) {
    garage->back();
    garage.reset();
    loop.advance(2 * kFade + 0.01);
  }
  static std::vector<std::string> keys(const GarageViewController& garage) {
    std::vector<std::string> list;
    for (const Json* car : garage.cars()) list.push_back((*car)["car_key"].get<std::string>());
    return list;
  }
  static std::string shownKey(const GarageViewController& garage) {
    return garage.car().value("car_key", std::string());
  }
  std::shared_ptr<TDAlert> topAlert() const {
    const std::shared_ptr<View>& layer = controller->alertsView();
    if (!layer || layer->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<TDAlert>(layer->subviews().back());
  }
  // An alert's full fade in.
  void alertIn() { loop.advance(TDAlert::kAnimationSeconds + 0.01); }
  // A car switch's fades, out and in.
  void switchDone() {
    loop.advance(GarageViewController::kFadeOutSeconds + GarageViewController::kFadeInSeconds + 0.02);
  }
  static std::string addEvent(const std::string& key, const std::string& carClass) {
    TDCareer::career().events()[key] = {{"event_key", key}, {"car_class_allowed", carClass}};
    return key;
  }
  static Json stageOptions(const std::string& eventKey, int raceType = 8) {
    return {{"race_options",
             {{"race_type", raceType}, {"track_type", 1}, {"career_stage", {{"event_key", eventKey}}}}}};
  }
  void own(const std::string& key) { TDPlayer::currentPlayer().savePurchasedCarToGarage(key, 1700000000); }
  // The player's level (counted from 0), through fame.
  static void setLevel(int level) {
    TDPlayer& player = TDPlayer::currentPlayer();
    int fame = 0;
    while (TDPlayer::levelForFame(fame) < level) ++fame;
    player.adjustFame(fame - player.getFame());
  }
  // The garage opened and switched to the car.
  std::shared_ptr<GarageViewController> openOn(const std::string& carKey) {
    std::shared_ptr<GarageViewController> garage = open();
    for (size_t turns = 0; shownKey(*garage) != carKey && turns < garage->cars().size(); ++turns) {
      garage->previousCar();
      switchDone();
    }
    EXPECT_EQ(shownKey(*garage), carKey);
    return garage;
  }
  // The profile as its stores hold it now. The career, which follows the profile's loads, goes
  // first and comes back with the next use.
  TDPlayer& reloaded() {
    loop.advance(0.0);
    TDCareer::resetCareerForTesting();
    return world.makePlayer();
  }
  // A new player: nothing saved in either store.
  TDPlayer& freshProfile() {
    loop.advance(0.0);
    for (KeyValueStore* store :
         {static_cast<KeyValueStore*>(world.settings.get()), static_cast<KeyValueStore*>(world.cloud.get())})
      for (const char* key :
           {kPlayerSaveTextKey, kPlayerSaveChecksumKey, kPlayerSaveTimeKey, kPlayerSaveFameKey})
        store->removeObjectForKey(key);
    return reloaded();
  }
  // Replaces a fixture car's values.
  static void setCar(const std::string& key, const Json& values) {
    Json cars = TDFleet::fleet().cars();
    cars[key].update(values);
    TDFleet::fleet().setCars(cars);
  }

  std::shared_ptr<std::vector<std::string>> sceneCalls = std::make_shared<std::vector<std::string>>();
  RecordingGarageStage* stage = nullptr;  // the last garage's scene, owned by it
  std::vector<Json> races;
  std::vector<Json> editors;
};

}  // namespace garage_screen
