#include <nlohmann/json.hpp>

#include "app/player/td_career.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"

CareerServices CareerServices::standard() {
  CareerServices services;
  services.isEventUnlocked = [](const std::string&) { return false; };
  services.getMedalForStageKey = [](const std::string&) { return 0; };
  services.rallyBestPoints = [](const std::string&) { return std::optional<int>(); };
  services.settings = &UserDefaults::standardUserDefaults();
  services.center = &NotificationCenter::defaultCenter();
  return services;
}
