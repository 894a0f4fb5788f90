/*
 * Builds a player profile and its career on a PlayerWorld and plays an event's stages through the
 * profile. The profile is installed first, because the career's services are then taken from the
 * current player.
 */
#include "tests/support/rally_world.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "app/player/td_career.h"

namespace {

TDPlayer& make_player(PlayerWorld& world, GameCenter* gameCenter, SocialSignIn& social) {
  PlayerServices services = world.services();
  services.gameCenter = gameCenter;
  services.social = &social;
  TDPlayer& player = TDPlayer::installCurrentPlayerForTesting(services);
  CareerServices career = CareerServices::ofCurrentPlayer(*world.settings, world.center);
  // Copies of the callback share this one engine, so they continue a single sequence, which is the
  // same in each run.
  auto engine = std::make_shared<std::mt19937>(7);
  career.random = [engine] { return static_cast<uint32_t>((*engine)()); };
  TDCareer::installCareerForTesting(career);
  return player;
}

}  // namespace

RallyWorld::RallyWorld(const std::function<void(Json& source)>& edit, const std::string& root, bool useFake)
    : bundle(9, edit),
      world(loop, "", root),
      player(make_player(world, useFake ? &gameCenter : nullptr, social)) {}

// Stages run in the iteration order of `times`; a time given as a string makes get<int> throw.
void RallyWorld::drive(const std::string& eventKey, const Json& times) {
  player.startRallyEvent(eventKey);
  for (const auto& [stageKey, time] : times.items()) {
    player.startRallyStage(stageKey);
    player.savePlayerTimeOnStageInProgress(stageKey, time.get<int>());
  }
}
