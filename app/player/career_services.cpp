#include <nlohmann/json.hpp>

#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"

CareerServices CareerServices::ofCurrentPlayer(KeyValueStore& settings, NotificationCenter& center) {
  CareerServices services;
  services.isEventUnlocked = [](const std::string& key) {
    return TDPlayer::currentPlayer().isEventUnlocked(key);
  };
  services.getMedalForStageKey = [](const std::string& key) {
    return TDPlayer::currentPlayer().getMedalForStageKey(key);
  };
  // The profile keeps no rally results yet: no event has a best result.
  services.rallyBestPoints = [](const std::string&) { return std::optional<int>(); };
  services.settings = &settings;
  services.center = &center;
  return services;
}

CareerServices CareerServices::standard() {
  return ofCurrentPlayer(UserDefaults::standardUserDefaults(), NotificationCenter::defaultCenter());
}
