/*
 * Sets up a profile and a small, regular career for challenge tests. The constructor installs
 * both, then swaps the first season's events for generated ones.
 */
#include "tests/support/challenge_career.h"

#include <nlohmann/json.hpp>
#include <string>

#include "app/player/td_career.h"
#include "tests/support/catalogue_bundle.h"

ChallengeCareer::ChallengeCareer(PlayerWorld& world, int stagesPerEvent) {
  PlayerServices services = world.services();
  // Captures this object, so numbers put in `random` after construction are still used; the object
  // must stay in place while the player draws from it.
  services.random = [this] { return random(); };
  player_ = &TDPlayer::installCurrentPlayerForTesting(services);
  CatalogueBundle bundle;
  career_ =
      &TDCareer::installCareerForTesting(CareerServices::ofCurrentPlayer(*world.settings, world.center));
  // These are copies, so the edits reach the career through the setters at the end.
  Json events = career_->events();
  Json seasons = career_->seasons();
  Json keys = Json::array();
  // Runs on across events: with two stages each, A1 gets 100, A2 101 and B1 102.
  int serverId = 100;
  for (const char* eventKey : {"A", "B", "C", "D"}) {
    Json stages = Json::object();
    for (int i = 1; i <= stagesPerEvent; ++i) {
      const std::string stageKey = std::string(eventKey) + std::to_string(i);
      stages[stageKey] = {{"stage_key", stageKey},
                          {"event_key", eventKey},
                          {"index", i},
                          {"title", "Dune " + stageKey},
                          {"server_id", serverId++},
                          {"challenges",
                           {{{"type", "time"}, {"value", 6000}},
                            {{"type", "speed"}, {"value", 120}},
                            {{"type", "medal"}, {"value", 1}}}}};
    }
    events[eventKey] = {{"event_key", eventKey}, {"stages", stages}, {"missions", Json::object()}};
    keys.push_back(eventKey);
  }
  seasons[0]["events"] = keys;
  career_->setEvents(events);
  career_->setSeasons(seasons);
}
