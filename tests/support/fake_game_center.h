#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/services/game_center.h"

class NotificationCenter;

// A game centre service under the test's control: signs a player in (posting the change when the
// player changes), fails a sign-in, lists the leaderboards and friends the test set, records the
// scores reported, answers the leaderboards' scores the test set, keeps the player's achievements (reports
// update them, a reset empties them), and fails its requests while `failRequests` is set. Completions run at
// once.
class FakeGameCenter : public GameCenter {
 public:
  struct Score {
    std::string leaderboard;
    int64_t value;
  };

  explicit FakeGameCenter(NotificationCenter& center) : center_(center) {}

  // Signs `alias` in and runs the handler; another player than before is announced on the centre.
  void signIn(const std::string& alias);
  // Leaves the player signed out and runs the handler with the error.
  void failSignIn(const std::string& error);

  std::vector<std::string> leaderboards;
  std::vector<GameCenterPlayer> friends;
  bool failRequests = false;
  std::vector<Score> reported;
  // The scores each leaderboard answers; a leaderboard not listed answers none.
  std::map<std::string, LeaderboardScores> scores;
  // The leaderboards asked for, in order.
  std::vector<std::string> scoreQueries;
  std::vector<AchievementDescription> descriptions;
  std::map<std::string, std::string> pictures;  // image source -> encoded picture
  std::vector<AchievementProgress> achievements;
  std::vector<std::vector<AchievementProgress>> achievementReports;

  bool isAuthenticated() const override { return authenticated_; }
  std::string alias() const override { return authenticated_ ? alias_ : std::string(); }
  // Made of the alias, so each player has an id of their own.
  std::string playerID() const override { return authenticated_ ? "G:" + alias_ : std::string(); }
  std::string describeLocalPlayer() const override { return alias_; }
  void setAuthenticateHandler(std::function<void(const GameCenterError& error)> handler) override;
  void loadLeaderboards(
      std::function<void(const std::vector<std::string>& identifiers, const GameCenterError& error)> done)
      override;
  void loadFriendPlayers(
      std::function<void(const std::vector<GameCenterPlayer>& friends, const GameCenterError& error)> done)
      override;
  void reportScore(const std::string& leaderboardID, int64_t value,
                   std::function<void(const GameCenterError& error)> done) override;
  void loadScores(
      const std::string& leaderboardID,
      std::function<void(const LeaderboardScores& scores, const GameCenterError& error)> done) override;
  void loadAchievementDescriptions(std::function<void(const std::vector<AchievementDescription>& descriptions,
                                                      const GameCenterError& error)>
                                       done) override;
  void loadAchievementImage(
      const AchievementDescription& description,
      std::function<void(const std::optional<std::string>& picture, const GameCenterError& error)> done)
      override;
  void loadAchievements(
      std::function<void(const std::vector<AchievementProgress>& achievements, const GameCenterError& error)>
          done) override;
  void reportAchievements(const std::vector<AchievementProgress>& achievements,
                          std::function<void(const GameCenterError& error)> done) override;
  void resetAchievements(std::function<void(const GameCenterError& error)> done) override;

 private:
  GameCenterError failure() const;

  NotificationCenter& center_;
  std::function<void(const GameCenterError& error)> handler_;
  bool authenticated_ = false;
  std::string alias_;
  GameCenterError lastError_;
};
