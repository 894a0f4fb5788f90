/*
 * Builds the set of callbacks and pointers through which career code reaches the player, the
 * settings and the notification center.
 */
#include "app/player/player_json.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"

CareerServices CareerServices::ofCurrentPlayer(KeyValueStore& settings, NotificationCenter& center) {
  CareerServices services;
  // The player is looked up on each call, not captured here, so the callbacks follow a change of
  // current player.
  services.isEventUnlocked = [](const std::string& key) {
    return TDPlayer::currentPlayer().isEventUnlocked(key);
  };
  services.getMedalForStageKey = [](const std::string& key) {
    return TDPlayer::currentPlayer().getMedalForStageKey(key);
  };
  services.rallyBestPoints = [](const std::string& key) {
    Json best = TDPlayer::currentPlayer().getRallyBestResult(key);
    // No best result is kept apart from a result with 0 points.
    if (best.is_null()) return std::optional<int>();
    return std::optional<int>(json_int32(json_member(best, "points")));
  };
  // Only addresses are kept, so both objects must outlive the services.
  services.settings = &settings;
  services.center = &center;
  return services;
}

CareerServices CareerServices::standard() {
  return ofCurrentPlayer(UserDefaults::standardUserDefaults(), NotificationCenter::defaultCenter());
}
