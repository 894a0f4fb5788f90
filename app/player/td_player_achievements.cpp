#include <nlohmann/json.hpp>

#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"

namespace {

constexpr const char* kAchievementsKey = "achievements";

void logReportError(const std::optional<std::string>& error) {
  if (error) LOG("Error in reporting achievements: %s", error->c_str());
}

}  // namespace

Json TDPlayer::getSavedAchievements() const {
  auto it = career_->find(kAchievementsKey);
  return it != career_->end() && it->is_object() ? *it : Json::object();
}

void TDPlayer::saveAchievement(const std::string& identifier, double percent) {
  Json saved = getSavedAchievements();
  auto it = saved.find(identifier);
  if (it != saved.end() && it->is_number() && it->get<double>() == percent) return;
  saved[identifier] = percent;
  LOG("saving achievement %s", identifier.c_str());
  (*career_)[kAchievementsKey] = std::move(saved);
  savePlayerDataAndSyncToCloud();
}

AchievementProgress& TDPlayer::getAchievementForIdentifier(const std::string& identifier) {
  auto [it, created] = playerAchievements_.try_emplace(identifier);
  if (created) it->second.identifier = identifier;
  return it->second;
}

void TDPlayer::reportAchievementIdentifier(const std::string& identifier, double percent) {
  AchievementCenter* center = services_.achievements;
  if (!center || !center->isAuthenticated()) return saveAchievement(identifier, percent);
  AchievementProgress& achievement = getAchievementForIdentifier(identifier);
  if (achievement.percentComplete >= percent) return;
  achievement.percentComplete = percent;
  achievement.showsCompletionBanner = true;
  std::weak_ptr<int> alive = alive_;
  center->reportAchievements({achievement},
                             [this, alive, achievement](const std::optional<std::string>& error) {
                               logReportError(error);
                               if (alive.lock()) playerAchievements_[achievement.identifier] = achievement;
                             });
  saveAchievement(identifier, percent);
  Json metrics = Json::object();
  if (services_.settings->hasKey("kGameLastVisitedEventKey")) {
    metrics["cd4"] = services_.settings->stringForKey("kGameLastVisitedEventKey");
  }
  if (services_.settings->hasKey("kGameLastVisitedStageKey")) {
    metrics["cd5"] = services_.settings->stringForKey("kGameLastVisitedStageKey");
  }
  shell_answer(&AppShell::registerEventCategory, std::string("achievement"), identifier, metrics);
}

void TDPlayer::checkSavedAchievements() {
  AchievementCenter* center = services_.achievements;
  if (!center) return;
  std::vector<AchievementProgress> missed;
  const Json saved = getSavedAchievements();
  for (const auto& [identifier, value] : saved.items()) {
    const double percent = value.is_number() ? value.get<double>() : 0.0;
    if (percent <= 0.0) continue;
    AchievementProgress& achievement = getAchievementForIdentifier(identifier);
    if (achievement.completed() && achievement.percentComplete == percent) continue;
    achievement.percentComplete = percent;
    achievement.showsCompletionBanner = true;
    missed.push_back(achievement);
  }
  if (missed.empty()) return;
  NotificationCenter* notifications = services_.center;
  std::weak_ptr<int> alive = alive_;
  center->reportAchievements(missed, [notifications, alive](const std::optional<std::string>& error) {
    logReportError(error);
    if (alive.lock()) notifications->postNotificationName(kGameLoadedPlayerAchievements);
  });
}
