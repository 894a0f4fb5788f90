/*
 * Gives a results view a race to ask about and notes what the view tells that race to do. Plain
 * questions leave no trace in calls, so a test can compare the whole list with the expected
 * actions; only the first-ride question is counted, in a counter of its own.
 */
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/results/race_results_host.h"
#include "common/race_view/race_render.h"

// The race screen under a results view: answers from its public fields and records the calls that
// act ("postRaceAction(1)", "closeRace", "hotseatStartRace").
class FakeResultsRace : public RaceResultsHost {
 public:
  int32_t raceType = 2;
  // The id and title are repeated in trackId and trackTitle, and nothing keeps them in step: a
  // test that changes the track changes both places.
  Json trackDict = {{"track_id", "4711"}, {"author", "Al"}, {"title", "Dune Run"}};
  Json careerStage = nullptr;
  std::string trackId = "4711";
  std::string trackTitle = "Dune Run";
  // Empty until a test sets it, so snapshot() returns a null pointer by default.
  std::shared_ptr<RaceImage> still;
  Json activeCar = {{"car_key", "car1"}};
  std::string controlScheme = "classic";
  std::string gameplayMode = "single";
  int playersCount = 1;
  int restartCount = 0;
  bool firstRide = false;
  // How often the first ride was asked for (the stage's achievements ask once per evaluation).
  mutable int firstRideAsked = 0;

  std::vector<std::string> calls;

  int32_t getRaceType() override { return raceType; }
  void postRaceAction(int action) override {
    calls.push_back("postRaceAction(" + std::to_string(action) + ")");
  }
  void closeRace() override { calls.push_back("closeRace"); }
  void hotseatStartRace() override { calls.push_back("hotseatStartRace"); }
  // Hands out the field itself, so a reference already held sees later changes by the test and
  // must not outlive the fake.
  const Json& getTrackDict() const override { return trackDict; }
  const Json& getCareerStage() const override { return careerStage; }
  const std::string& getTrackId() const override { return trackId; }
  std::string getTrackTitle() override { return trackTitle; }
  const std::shared_ptr<RaceImage>& snapshot() const override { return still; }
  Json getActiveCar() override { return activeCar; }
  std::string getControlSchemeString() override { return controlScheme; }
  std::string getGameplayModeString() override { return gameplayMode; }
  int getPlayersCount() override { return playersCount; }
  int getRestartCount() const override { return restartCount; }
  bool firstRideOnStage() const override {
    ++firstRideAsked;
    return firstRide;
  }
};
