#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The player's progress on one achievement as the game centre keeps it.
struct AchievementProgress {
  std::string identifier;
  double percentComplete = 0.0;
  bool showsCompletionBanner = false;

  bool completed() const { return percentComplete >= 100.0; }
};

// The achievement side of the game centre: whether the local player is signed in, and reporting
// progress. Completions arrive on the main loop; the error text is none on success.
class AchievementCenter {
 public:
  using Completion = std::function<void(const std::optional<std::string>& error)>;

  virtual ~AchievementCenter() = default;

  // The program's service: this platform has no game centre, so the local player never signs in.
  static AchievementCenter& standard();

  virtual bool isAuthenticated() const = 0;
  virtual void reportAchievements(const std::vector<AchievementProgress>& achievements, Completion done) = 0;
};

// The stand-in: never signed in, and a report fails.
class SignedOutAchievementCenter : public AchievementCenter {
 public:
  bool isAuthenticated() const override { return false; }
  void reportAchievements(const std::vector<AchievementProgress>&, Completion done) override {
    done(std::string("not signed in to the game centre"));
  }
};
