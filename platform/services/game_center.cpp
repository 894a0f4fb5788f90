/*
 * Answers each request defined here at once with the same fixed error, so a caller written for a
 * working service takes its failure path. Each method calls its completion before it returns and
 * keeps nothing: no handler is stored and no state changes from one call to the next.
 */
#include "platform/services/game_center.h"

namespace {

constexpr const char* kUnavailable = "game centre is not available";

}  // namespace

// The handler is called this once and then dropped, because the sign-in state never changes here.
// It has to be callable, as it is not tested first.
void SignedOutGameCenter::setAuthenticateHandler(std::function<void(const GameCenterError& error)> handler) {
  handler(std::string(kUnavailable));
}

void SignedOutGameCenter::loadLeaderboards(
    std::function<void(const std::vector<std::string>& identifiers, const GameCenterError& error)> done) {
  done({}, std::string(kUnavailable));
}

void SignedOutGameCenter::loadFriendPlayers(
    std::function<void(const std::vector<GameCenterPlayer>& friends, const GameCenterError& error)> done) {
  // The error is what tells this empty list from that of a signed-in player without friends.
  done({}, std::string(kUnavailable));
}

void SignedOutGameCenter::reportScore(const std::string&, int64_t,
                                      std::function<void(const GameCenterError& error)> done) {
  // The score itself is dropped, neither kept nor queued for a later report.
  done(std::string(kUnavailable));
}

void SignedOutGameCenter::loadScores(
    const std::string&,
    std::function<void(const LeaderboardScores& scores, const GameCenterError& error)> done) {
  done({}, std::string(kUnavailable));
}

void SignedOutGameCenter::loadAchievementDescriptions(
    std::function<void(const std::vector<AchievementDescription>& descriptions, const GameCenterError& error)>
        done) {
  done({}, std::string(kUnavailable));
}

void SignedOutGameCenter::loadAchievementImage(
    const AchievementDescription&,
    std::function<void(const std::optional<std::string>& picture, const GameCenterError& error)> done) {
  done(std::nullopt, std::string(kUnavailable));
}

void SignedOutGameCenter::loadAchievements(
    std::function<void(const std::vector<AchievementProgress>& achievements, const GameCenterError& error)>
        done) {
  done({}, std::string(kUnavailable));
}

void SignedOutGameCenter::reportAchievements(const std::vector<AchievementProgress>&,
                                             std::function<void(const GameCenterError& error)> done) {
  done(std::string(kUnavailable));
}

void SignedOutGameCenter::resetAchievements(std::function<void(const GameCenterError& error)> done) {
  done(std::string(kUnavailable));
}
