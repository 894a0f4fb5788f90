/*
 * Plays the game centre on this machine alone, keeping scores and achievement progress in one JSON
 * file. setAuthenticateHandler() has to come first: it loads the file into store_ and signs the
 * player in, and until then all requests but the one for a picture answer with an error. Methods
 * that change something alter store_ in memory, then write the whole of it through save().
 * Identifiers in reports are checked against the catalogue, which is asked for anew each time.
 * Completions run before the method returns.
 */
#include "platform/services/local_game_center.h"

#include <algorithm>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/foundation/date.h"
#include "platform/foundation/json_store_file.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/uuid.h"

namespace {

// Octal: only the owner may list, enter or change the folder.
constexpr unsigned kStoreFolderMode = 0700;
// A leaderboard keeps this many of the best scores reported on this machine.
constexpr size_t kScoresKept = 100;
constexpr const char* kSignedOut = "the local player is not signed in";

// Returns a reference into `object`, so writes through it change the store. A missing key is added
// and a value of another type is replaced by an empty object, which lets callers index the result
// without checking it.
Json& member(Json& object, const char* key) {
  if (!object[key].is_object()) object[key] = Json::object();
  return object[key];
}

bool listed(const std::vector<std::string>& identifiers, const std::string& identifier) {
  return std::find(identifiers.begin(), identifiers.end(), identifier) != identifiers.end();
}

// The result points into `achievements` and is null for an unknown identifier; the vector must
// outlive it.
const AchievementDescription* described(const std::vector<AchievementDescription>& achievements,
                                        const std::string& identifier) {
  auto found =
      std::find_if(achievements.begin(), achievements.end(),
                   [&](const AchievementDescription& entry) { return entry.identifier == identifier; });
  return found == achievements.end() ? nullptr : &*found;
}

}  // namespace

// The file path is built from folder_, since the parameter has been moved from by then; folder_
// must therefore be declared before file_ in the class. The store starts as JSON null, which
// load() takes as not read yet.
LocalGameCenter::LocalGameCenter(std::string folder, std::function<std::string()> alias,
                                 std::function<GameCenterCatalogue()> catalogue, NotificationCenter& center,
                                 RunLoop& loop)
    : folder_(std::move(folder)),
      alias_(std::move(alias)),
      catalogue_(std::move(catalogue)),
      center_(center),
      loop_(loop),
      file_(std::make_unique<JsonStoreFile>(path_join(folder_, "game_center.json"), "game centre")),
      store_(std::make_unique<Json>()) {}

LocalGameCenter::~LocalGameCenter() = default;

// Once the store is an object the file is not read again. A store without a usable player id gets
// a new one, saved at once so that the player keeps it in later runs.
bool LocalGameCenter::load() {
  if (store_->is_object()) return true;
  std::optional<Json> read = file_->read();
  if (!read) return false;
  *store_ = std::move(*read);
  const auto id = store_->find("player_id");
  if (id != store_->end() && id->is_string() && !id->get<std::string>().empty()) return true;
  (*store_)["player_id"] = "L:" + uuid_string();
  return save();
}

// The folder comes first; if it cannot be made, no write is tried.
bool LocalGameCenter::save() { return path_make_dirs(folder_, kStoreFolderMode) && file_->write(*store_); }

GameCenterError LocalGameCenter::signedOutError() const {
  return authenticated_ ? GameCenterError() : GameCenterError(kSignedOut);
}

// The name is asked for at each call and is not stored with the scores, so a changed name shows on
// old scores too.
std::string LocalGameCenter::alias() const { return authenticated_ && alias_ ? alias_() : std::string(); }

std::string LocalGameCenter::playerID() const {
  return authenticated_ ? store_->value("player_id", std::string()) : std::string();
}

std::string LocalGameCenter::describeLocalPlayer() const {
  return authenticated_ ? "local player " + alias() : "(local player not signed in)";
}

void LocalGameCenter::setAuthenticateHandler(std::function<void(const GameCenterError& error)> handler) {
  // Remembered before load() runs, because only the call that actually signs in posts the
  // notification. After a failure the player stays signed out and the next call tries again.
  const bool signingIn = !authenticated_;
  if (signingIn) authenticated_ = load();
  if (!authenticated_) {
    if (handler) handler(std::string("the local player's data cannot be kept in ") + folder_);
    return;
  }
  if (handler) handler(std::nullopt);
  // The real service tells of the new player after the handler, once its sign-in settled.
  if (signingIn) {
    // The delay of 0 leaves the post to the run loop instead of making it inside this call. The
    // lambda captures the notification centre alone, not this object.
    loop_.after(0.0, alive_,
                [&center = center_] { center.postNotificationName(kGameCenterAuthenticationDidChange); });
  }
}

void LocalGameCenter::loadLeaderboards(
    std::function<void(const std::vector<std::string>& identifiers, const GameCenterError& error)> done) {
  if (!authenticated_) return done({}, signedOutError());
  // The catalogue is a temporary that ends with this statement, so a receiver must copy what it
  // wants to keep.
  done(catalogue_().leaderboards, std::nullopt);
}

void LocalGameCenter::loadFriendPlayers(
    std::function<void(const std::vector<GameCenterPlayer>& friends, const GameCenterError& error)> done) {
  // Nobody else plays on this machine's game centre.
  done({}, signedOutError());
}

void LocalGameCenter::reportScore(const std::string& leaderboardID, int64_t value,
                                  std::function<void(const GameCenterError& error)> done) {
  if (!authenticated_) return done(signedOutError());
  if (!listed(catalogue_().leaderboards, leaderboardID)) return done("no leaderboard " + leaderboardID);
  Json& scores = member(*store_, "scores")[leaderboardID];
  if (!scores.is_array()) scores = Json::array();
  scores.push_back({{"value", value}, {"date", date_now()}});
  // The lowest value is the best: 6150 goes before 6200. The sort is stable, so a new score equal
  // to an older one lands behind it.
  std::stable_sort(scores.begin(), scores.end(), [](const Json& a, const Json& b) {
    return a.value("value", int64_t{0}) < b.value("value", int64_t{0});
  });
  // The worst score falls off the end. That can be the one just reported, and the report still
  // succeeds.
  if (scores.size() > kScoresKept) scores.erase(scores.begin() + kScoresKept, scores.end());
  done(save() ? GameCenterError() : GameCenterError("the score cannot be kept"));
}

void LocalGameCenter::loadScores(
    const std::string& leaderboardID,
    std::function<void(const LeaderboardScores& scores, const GameCenterError& error)> done) {
  if (!authenticated_) return done({}, signedOutError());
  if (!listed(catalogue_().leaderboards, leaderboardID)) return done({}, "no leaderboard " + leaderboardID);
  LeaderboardScores out;
  const Json& kept = member(*store_, "scores")[leaderboardID];
  for (const Json& entry : kept.is_array() ? kept : Json::array()) {
    // The rank is the position in the order reportScore() left, so two equal scores get ranks 1
    // and 2, not a shared one.
    const int64_t rank = static_cast<int64_t>(out.scores.size()) + 1;
    out.scores.push_back({rank, entry.value("value", int64_t{0}), alias()});
  }
  // All scores here are the local player's, so the first is that player's best. An empty
  // leaderboard leaves it unset, without an error.
  if (!out.scores.empty()) out.localPlayerScore = out.scores.front();
  done(out, std::nullopt);
}

void LocalGameCenter::loadAchievementDescriptions(
    std::function<void(const std::vector<AchievementDescription>& descriptions, const GameCenterError& error)>
        done) {
  if (!authenticated_) return done({}, signedOutError());
  done(catalogue_().achievements, std::nullopt);
}

void LocalGameCenter::loadAchievementImage(
    const AchievementDescription& description,
    std::function<void(const std::optional<std::string>& picture, const GameCenterError& error)> done) {
  // The picture's file is handed over as read, still encoded.
  std::string bytes;
  if (description.imageSource.empty() || !path_read_file(description.imageSource, &bytes)) {
    return done(std::nullopt, "no picture for " + description.identifier);
  }
  done(bytes, std::nullopt);
}

void LocalGameCenter::loadAchievements(
    std::function<void(const std::vector<AchievementProgress>& achievements, const GameCenterError& error)>
        done) {
  if (!authenticated_) return done({}, signedOutError());
  std::vector<AchievementProgress> out;
  for (const auto& [identifier, entry] : member(*store_, "achievements").items()) {
    out.push_back({identifier, entry.value("percent", 0.0), false});
  }
  done(out, std::nullopt);
}

void LocalGameCenter::reportAchievements(const std::vector<AchievementProgress>& achievements,
                                         std::function<void(const GameCenterError& error)> done) {
  if (!authenticated_) return done(signedOutError());
  // A copy kept for the whole method, because `banners` holds pointers into it.
  const std::vector<AchievementDescription> known = catalogue_().achievements;
  // A report naming an achievement the game never registered changes nothing.
  for (const AchievementProgress& report : achievements) {
    if (!described(known, report.identifier)) return done("no achievement " + report.identifier);
  }
  std::vector<const AchievementDescription*> banners;
  Json& kept = member(*store_, "achievements");
  for (const AchievementProgress& report : achievements) {
    const AchievementDescription* description = described(known, report.identifier);
    // A stored 40 stays 40 after a report of 25, and a report of 130 is kept as 100.
    Json& entry = member(kept, report.identifier.c_str());
    // Progress only grows.
    entry["percent"] = std::clamp(std::max(entry.value("percent", 0.0), report.percentComplete), 0.0, 100.0);
    // The reported figure decides here, not the stored one. The mark is set at once, so a second
    // report of the same achievement in this list queues no second banner.
    if (report.completed() && report.showsCompletionBanner && !entry.value("banner_shown", false)) {
      entry["banner_shown"] = true;
      banners.push_back(description);
    }
  }
  // Saving comes before the banners, so the marks are written before banner_ is called. The
  // banners are shown even when the save fails.
  const bool saved = save();
  for (const AchievementDescription* description : banners) {
    if (banner_) banner_(*description);
  }
  done(saved ? GameCenterError() : GameCenterError("the achievements cannot be kept"));
}

// The banner marks go with the progress, so a banner can show again once the achievement is earned
// anew. Scores and the player id stay.
void LocalGameCenter::resetAchievements(std::function<void(const GameCenterError& error)> done) {
  if (!authenticated_) return done(signedOutError());
  (*store_)["achievements"] = Json::object();
  done(save() ? GameCenterError() : GameCenterError("the achievements cannot be kept"));
}
