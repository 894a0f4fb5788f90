#include "platform/services/game_center.h"

namespace {

constexpr const char* kUnavailable = "game centre is not available on this platform";

}  // namespace

GameCenter& GameCenter::standard() {
  static SignedOutGameCenter service;
  return service;
}

void SignedOutGameCenter::setAuthenticateHandler(std::function<void(const GameCenterError& error)> handler) {
  handler(std::string(kUnavailable));
}

void SignedOutGameCenter::loadLeaderboards(
    std::function<void(const std::vector<std::string>& identifiers, const GameCenterError& error)> done) {
  done({}, std::string(kUnavailable));
}

void SignedOutGameCenter::loadFriendPlayers(
    std::function<void(const std::vector<GameCenterPlayer>& friends, const GameCenterError& error)> done) {
  done({}, std::string(kUnavailable));
}

void SignedOutGameCenter::reportScore(const std::string&, int64_t,
                                      std::function<void(const GameCenterError& error)> done) {
  done(std::string(kUnavailable));
}
