#pragma once

#include <vector>

#include "platform/services/achievement_center.h"

// A game centre that records every report and answers it at once, with `failure` when set.
class FakeAchievementCenter : public AchievementCenter {
 public:
  bool isAuthenticated() const override { return signedIn; }
  void reportAchievements(const std::vector<AchievementProgress>& achievements, Completion done) override {
    reports.push_back(achievements);
    done(failure);
  }

  bool signedIn = false;
  std::optional<std::string> failure;
  std::vector<std::vector<AchievementProgress>> reports;
};
