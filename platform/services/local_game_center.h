#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "platform/services/game_center.h"

class JsonStoreFile;
class NotificationCenter;
class RunLoop;

// What the game registered with its game centre: its achievements (each description's
// `imageSource` the path of its picture file) and the identifiers of its leaderboards, whose scores
// are times (the lower the better).
struct GameCenterCatalogue {
  std::vector<AchievementDescription> achievements;
  std::vector<std::string> leaderboards;
};

// The game centre of this machine, signed in as a device signed in to its game centre is: the
// local player authenticates when the program first installs its sign-in handler, with an id made
// once and kept in the player's data folder and the player's name as alias; the change is posted on
// the centre as the real service posts it. Achievement progress (never lowered) and the scores
// reported to each leaderboard are kept in the same folder; a completed achievement whose report
// asks for the banner has it presented once. Completions run at once.
class LocalGameCenter : public GameCenter {
 public:
  // Keeps its store in "game_center.json" in `folder`; `alias` gives the player's name and
  // `catalogue` what the game registered (asked again at each load).
  LocalGameCenter(std::string folder, std::function<std::string()> alias,
                  std::function<GameCenterCatalogue()> catalogue, NotificationCenter& center, RunLoop& loop);
  ~LocalGameCenter() override;

  // Shows the banner of an achievement just completed; none set: no banner.
  void setBannerPresenter(std::function<void(const AchievementDescription& achievement)> presenter) {
    banner_ = std::move(presenter);
  }

  bool isAuthenticated() const override { return authenticated_; }
  std::string alias() const override;
  std::string playerID() const override;
  std::string describeLocalPlayer() const override;
  void setAuthenticateHandler(std::function<void(const GameCenterError& error)> handler) override;
  void loadLeaderboards(
      std::function<void(const std::vector<std::string>& identifiers, const GameCenterError& error)> done)
      override;
  void loadFriendPlayers(
      std::function<void(const std::vector<GameCenterPlayer>& friends, const GameCenterError& error)> done)
      override;
  void reportScore(const std::string& leaderboardID, int64_t value,
                   std::function<void(const GameCenterError& error)> done) override;
  // The scores reported on this machine, best first, each ranked, under the player's name.
  void loadScores(
      const std::string& leaderboardID,
      std::function<void(const LeaderboardScores& scores, const GameCenterError& error)> done) override;
  void loadAchievementDescriptions(std::function<void(const std::vector<AchievementDescription>& descriptions,
                                                      const GameCenterError& error)>
                                       done) override;
  // The bytes of the description's picture file.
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
  // The store as last read or written; the player's id made and kept when it has none. False when
  // it can be neither read nor kept.
  bool load();
  bool save();
  // An error while signed out, else none.
  GameCenterError signedOutError() const;

  std::string folder_;
  std::function<std::string()> alias_;
  std::function<GameCenterCatalogue()> catalogue_;
  NotificationCenter& center_;
  RunLoop& loop_;
  std::function<void(const AchievementDescription& achievement)> banner_;
  std::unique_ptr<JsonStoreFile> file_;
  std::unique_ptr<Json> store_;
  bool authenticated_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
