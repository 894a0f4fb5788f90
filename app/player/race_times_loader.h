#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "platform/net/http_request_handle.h"

class NotificationCenter;
class TorvandaClient;

// Posted when an answer was stored (user information {"times": the sorted list}) or failed ({"error":
// the text}).
inline constexpr const char* kServerLiveTimesLoadedNotification = "kServerLiveTimesLoadedNotification";
inline constexpr const char* kServerFriendsTimesLoadedNotification = "kServerFriendsTimesLoadedNotification";

// The best times of other players and of the player's friends on downloaded tracks, kept per track
// for the run. The identity and the registered friends are the current profile's.
class RaceTimesLoader {
 public:
  static RaceTimesLoader& sharedInstance();
  // `clock`: seconds since 1970.
  RaceTimesLoader(TorvandaClient& client, NotificationCenter& center, std::function<double()> clock);
  ~RaceTimesLoader();
  RaceTimesLoader(const RaceTimesLoader&) = delete;
  RaceTimesLoader& operator=(const RaceTimesLoader&) = delete;

  // Starts loading for the server track; `trackRecord` is the player's time on it (0: none).
  void loadTimesForTrack(const std::string& trackId, int64_t trackRecord);
  // Cancels both of its own requests; others of the same paths run on.
  void stopLoading();
  // The stored sorted lists; null when none is stored.
  Json getLiveTimesForTrack(const std::string& trackId) const;
  Json getFriendsTimesForTrack(const std::string& trackId) const;
  bool isLoadingLive() const { return liveLoading_; }
  bool isLoadingFriends() const { return friendsLoading_; }

 private:
  enum class Kind { Live, Friends };
  void send(Kind kind, const std::string& trackId, int64_t trackRecord);
  // Stores the answer of `kind` for `trackId` (the track its request was sent for).
  void store(Kind kind, const std::string& trackId, const Json& reply);
  void reportError(Kind kind, const std::string& text);
  bool& loading(Kind kind) { return kind == Kind::Live ? liveLoading_ : friendsLoading_; }
  HttpRequestHandle& request(Kind kind) { return kind == Kind::Live ? liveRequest_ : friendsRequest_; }

  TorvandaClient& client_;
  NotificationCenter& center_;
  std::function<double()> clock_;
  std::unique_ptr<Json> loadedLiveTimes_;
  std::unique_ptr<Json> loadedFriendTimes_;
  bool liveLoading_ = false;
  bool friendsLoading_ = false;
  HttpRequestHandle liveRequest_;
  HttpRequestHandle friendsRequest_;
  std::string trackId_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
