#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Posted (no sender) by the game centre service when the signed-in player changes.
inline constexpr const char* kGameCenterAuthenticationDidChange =
    "GKPlayerAuthenticationDidChangeNotificationName";

// A player as the game centre service shows one.
struct GameCenterPlayer {
  std::string playerID;
  std::string alias;
};

// An error text when the service failed; none on success.
using GameCenterError = std::optional<std::string>;

// The player's progress on one achievement as the game centre keeps it.
struct AchievementProgress {
  std::string identifier;
  double percentComplete = 0.0;
  bool showsCompletionBanner = false;

  bool completed() const { return percentComplete >= 100.0; }
};

// How the game centre describes an achievement; `imageSource` names its picture.
struct AchievementDescription {
  std::string identifier;
  std::string title;
  std::string achievedDescription;
  std::string unachievedDescription;
  std::string imageSource;
};

// One score of a leaderboard: the player's rank on it (1 the best), the value reported (race times
// in hundredths) and the player's name.
struct LeaderboardScore {
  int64_t rank = 0;
  int64_t value = 0;
  std::string alias;
};

// What a leaderboard's all-time, global scores query brings: the scores best first, and the local
// player's own score when the player has one.
struct LeaderboardScores {
  std::vector<LeaderboardScore> scores;
  std::optional<LeaderboardScore> localPlayerScore;
};

// The game centre service as the program uses it: one local player who may be signed in, that
// player's friends, the game's leaderboards, score reports and achievements. Completions arrive on the
// main loop.
class GameCenter {
 public:
  virtual ~GameCenter() = default;

  virtual bool isAuthenticated() const = 0;
  // The local player's name; empty while not signed in.
  virtual std::string alias() const = 0;
  // The local player's id; empty while not signed in.
  virtual std::string playerID() const = 0;
  // How the local player shows in the log.
  virtual std::string describeLocalPlayer() const = 0;
  // Called at once and again at every change of the sign-in state, with the error of a failed sign-in.
  virtual void setAuthenticateHandler(std::function<void(const GameCenterError& error)> handler) = 0;
  // The identifiers of the game's leaderboards; a failure may still bring a list.
  virtual void loadLeaderboards(
      std::function<void(const std::vector<std::string>& identifiers, const GameCenterError& error)>
          done) = 0;
  virtual void loadFriendPlayers(
      std::function<void(const std::vector<GameCenterPlayer>& friends, const GameCenterError& error)>
          done) = 0;
  virtual void reportScore(const std::string& leaderboardID, int64_t value,
                           std::function<void(const GameCenterError& error)> done) = 0;
  // The all-time scores of every player on the leaderboard, best first, with the local player's.
  virtual void loadScores(
      const std::string& leaderboardID,
      std::function<void(const LeaderboardScores& scores, const GameCenterError& error)> done) = 0;
  // The game's achievements; a failure may still bring a list.
  virtual void loadAchievementDescriptions(
      std::function<void(const std::vector<AchievementDescription>& descriptions,
                         const GameCenterError& error)>
          done) = 0;
  // The encoded picture of a description; none on a failure.
  virtual void loadAchievementImage(
      const AchievementDescription& description,
      std::function<void(const std::optional<std::string>& picture, const GameCenterError& error)> done) = 0;
  // The local player's progress.
  virtual void loadAchievements(
      std::function<void(const std::vector<AchievementProgress>& achievements, const GameCenterError& error)>
          done) = 0;
  virtual void reportAchievements(const std::vector<AchievementProgress>& achievements,
                                  std::function<void(const GameCenterError& error)> done) = 0;
  // Forgets all progress of the local player.
  virtual void resetAchievements(std::function<void(const GameCenterError& error)> done) = 0;
};

// The game centre switched off: never signed in. The handler hears once that no service is there; the
// requests fail.
class SignedOutGameCenter : public GameCenter {
 public:
  bool isAuthenticated() const override { return false; }
  std::string alias() const override { return {}; }
  std::string playerID() const override { return {}; }
  std::string describeLocalPlayer() const override { return "(no game centre)"; }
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
};
