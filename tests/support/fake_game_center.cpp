/*
 * Plays the game centre service from in-memory lists, with each request calling its completion
 * before it returns. Sign-in state drives the stored handler and the change notification, and
 * loading scores also depends on it. The other requests look only at `failRequests`, which turns
 * them into errors and leaves the stored scores and achievements untouched.
 */
#include "tests/support/fake_game_center.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"

void FakeGameCenter::signIn(const std::string& alias) {
  // Worked out before the fields are overwritten. Signing in "ann" twice posts once, but after a
  // failed sign-in the same alias counts as a change again.
  bool changed = !authenticated_ || alias != alias_;
  authenticated_ = true;
  alias_ = alias;
  lastError_.reset();
  // Runs even for the same player, and after the state is set, so the handler already sees the
  // player signed in.
  if (handler_) handler_(std::nullopt);
  if (changed) center_.postNotificationName(kGameCenterAuthenticationDidChange, nullptr);
}

void FakeGameCenter::failSignIn(const std::string& error) {
  authenticated_ = false;
  lastError_ = error;
  if (handler_) handler_(error);
}

void FakeGameCenter::setAuthenticateHandler(std::function<void(const GameCenterError& error)> handler) {
  handler_ = std::move(handler);
  // Reports the latest outcome at once. Before any sign-in that means no error although
  // isAuthenticated() is false, so a handler has to check both. The handler must not be empty.
  handler_(lastError_);
}

GameCenterError FakeGameCenter::failure() const {
  return failRequests ? GameCenterError("request failed") : std::nullopt;
}

void FakeGameCenter::loadLeaderboards(
    std::function<void(const std::vector<std::string>& identifiers, const GameCenterError& error)> done) {
  done(failRequests ? std::vector<std::string>() : leaderboards, failure());
}

void FakeGameCenter::loadFriendPlayers(
    std::function<void(const std::vector<GameCenterPlayer>& friends, const GameCenterError& error)> done) {
  done(failRequests ? std::vector<GameCenterPlayer>() : friends, failure());
}

void FakeGameCenter::reportScore(const std::string& leaderboardID, int64_t value,
                                 std::function<void(const GameCenterError& error)> done) {
  if (!failRequests) reported.push_back({leaderboardID, value});
  done(failure());
}

void FakeGameCenter::loadScores(
    const std::string& leaderboardID,
    std::function<void(const LeaderboardScores& scores, const GameCenterError& error)> done) {
  // Noted before the checks, so refused queries are listed too.
  scoreQueries.push_back(leaderboardID);
  auto it = scores.find(leaderboardID);
  if (failRequests || !authenticated_ || it == scores.end()) {
    // Being signed out fails like `failRequests`; an unlisted leaderboard gives empty scores
    // without an error.
    return done({}, failRequests || !authenticated_ ? GameCenterError("request failed") : std::nullopt);
  }
  done(it->second, std::nullopt);
}

void FakeGameCenter::loadAchievementDescriptions(
    std::function<void(const std::vector<AchievementDescription>& descriptions, const GameCenterError& error)>
        done) {
  done(failRequests ? std::vector<AchievementDescription>() : descriptions, failure());
}

void FakeGameCenter::loadAchievementImage(
    const AchievementDescription& description,
    std::function<void(const std::optional<std::string>& picture, const GameCenterError& error)> done) {
  auto it = pictures.find(description.imageSource);
  // Both causes give the same error text.
  if (failRequests || it == pictures.end()) return done(std::nullopt, GameCenterError("no picture"));
  done(it->second, std::nullopt);
}

void FakeGameCenter::loadAchievements(
    std::function<void(const std::vector<AchievementProgress>& achievements, const GameCenterError& error)>
        done) {
  done(failRequests ? std::vector<AchievementProgress>() : achievements, failure());
}

void FakeGameCenter::reportAchievements(const std::vector<AchievementProgress>& reports,
                                        std::function<void(const GameCenterError& error)> done) {
  if (!failRequests) {
    achievementReports.push_back(reports);
    for (const AchievementProgress& report : reports) {
      // Matches by identifier: with a and b kept, reporting b and c replaces b in place and
      // appends c. If one batch repeats an identifier, its last entry wins.
      auto same = [&](const AchievementProgress& kept) { return kept.identifier == report.identifier; };
      auto it = std::find_if(achievements.begin(), achievements.end(), same);
      if (it == achievements.end()) {
        achievements.push_back(report);
      } else {
        *it = report;
      }
    }
  }
  done(failure());
}

void FakeGameCenter::resetAchievements(std::function<void(const GameCenterError& error)> done) {
  if (!failRequests) achievements.clear();
  done(failure());
}
