#include "tests/support/fake_game_center.h"

#include "platform/foundation/notification_center.h"

void FakeGameCenter::signIn(const std::string& alias) {
  bool changed = !authenticated_ || alias != alias_;
  authenticated_ = true;
  alias_ = alias;
  lastError_.reset();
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
