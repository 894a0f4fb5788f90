/*
 * Fetches the times of other players and of the player's friends for one track at a time, keeps
 * the sorted lists in memory and announces them by notification. loadTimesForTrack cancels what is
 * running, then either posts both stored lists or sends requests whose answers go on to store or
 * reportError. trackId_ names the track wanted now, and the callbacks compare it with the track
 * they were sent for, which drops late answers. A stored list is used again without looking at its
 * age.
 */
#include "app/player/race_times_loader.h"

#include <algorithm>
#include <utility>

#include "app/player/player_json.h"
#include "app/player/server_reply.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/date.h"
#include "platform/foundation/notification_center.h"

namespace {

const char* notification_of(bool live) {
  return live ? kServerLiveTimesLoadedNotification : kServerFriendsTimesLoadedNotification;
}

Json sorted_by_time(const Json* times) {
  // A missing list, or one that is not an array, becomes an empty array, so the stored "times" is
  // an array in either case.
  Json sorted = times && times->is_array() ? *times : Json::array();
  // The stable sort keeps equal times in the order the server sent them.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
    return json_int32(json_member(a, "time")) < json_int32(json_member(b, "time"));
  });
  return sorted;
}

}  // namespace

RaceTimesLoader& RaceTimesLoader::sharedInstance() {
  static RaceTimesLoader loader(TorvandaClient::sharedClient(), NotificationCenter::defaultCenter(),
                                date_now);
  return loader;
}

RaceTimesLoader::RaceTimesLoader(TorvandaClient& client, NotificationCenter& center,
                                 std::function<double()> clock)
    : client_(client),
      center_(center),
      clock_(std::move(clock)),
      loadedLiveTimes_(std::make_unique<Json>(Json::object())),
      loadedFriendTimes_(std::make_unique<Json>(Json::object())) {}

RaceTimesLoader::~RaceTimesLoader() = default;

void RaceTimesLoader::loadTimesForTrack(const std::string& trackId, int64_t trackRecord) {
  // Runs even when both lists are already stored, so a request for the previous track does not go
  // on with its loading flag raised.
  stopLoading();
  trackId_ = trackId;
  // Both lists must be stored to skip the network. While a track has no friends entry, as for a
  // player who stays signed out, its live times are requested again on every call.
  if (loadedLiveTimes_->contains(trackId) && loadedFriendTimes_->contains(trackId)) {
    center_.postNotificationName(kServerLiveTimesLoadedNotification, nullptr,
                                 {{"times", (*loadedLiveTimes_)[trackId]["times"]}});
    center_.postNotificationName(kServerFriendsTimesLoadedNotification, nullptr,
                                 {{"times", (*loadedFriendTimes_)[trackId]["times"]}});
    return;
  }
  send(Kind::Live, trackId, trackRecord);
  TDPlayer& player = TDPlayer::currentPlayer();
  if (player.serverIdentity().signedIn() && !player.registeredFriendIds().empty()) {
    send(Kind::Friends, trackId, trackRecord);
  }
}

void RaceTimesLoader::send(Kind kind, const std::string& trackId, int64_t trackRecord) {
  TDPlayer& player = TDPlayer::currentPlayer();
  const ServerRequest request =
      kind == Kind::Live ? TorvandaClient::raceLiveTimes(player.serverIdentity(), trackId, trackRecord)
                         : TorvandaClient::friendsTimes(player.registeredFriendIds(), trackId);
  loading(kind) = true;
  // The callbacks hold a weak reference, so they can tell that the loader is gone before they
  // touch a member.
  std::weak_ptr<int> alive = alive_;
  this->request(kind) = client_.call(
      request, ServerReplyRule::CodeZero,
      [this, alive, kind, trackId](const ServerReply& reply) {
        if (alive.expired()) return;
        // The loading flag is left alone here, since by now it belongs to the request for the
        // newer track.
        if (trackId != trackId_) {
          LOG("times answer for another track dropped");
          return;
        }
        loading(kind) = false;
        // The flag drops but nothing is posted, so listeners get neither times nor an error.
        if (reply.outcome == ServerOutcome::Ignored) return;
        if (reply.outcome == ServerOutcome::Refused) return reportError(kind, reply.message);
        store(kind, trackId, *reply.object);
      },
      [this, alive, kind, trackId](const HttpError& error) {
        if (alive.expired() || trackId != trackId_) return;
        loading(kind) = false;
        reportError(kind, error.reason);
      });
}

void RaceTimesLoader::store(Kind kind, const std::string& trackId, const Json& reply) {
  const Json* times = json_member(reply, "times");
  // Friends' times come grouped by track, as in {"times": {"T1": [...]}}, while the live answer
  // holds the list directly.
  if (kind == Kind::Friends) times = times ? json_member(*times, trackId) : nullptr;
  Json sorted = sorted_by_time(times);
  Json& loaded = kind == Kind::Live ? *loadedLiveTimes_ : *loadedFriendTimes_;
  // The list is copied here because the next statement moves it into the notification.
  loaded[trackId] = {{"loaded_time", static_cast<int64_t>(clock_())}, {"times", sorted}};
  center_.postNotificationName(notification_of(kind == Kind::Live), nullptr, {{"times", std::move(sorted)}});
}

void RaceTimesLoader::reportError(Kind kind, const std::string& text) {
  LOG("%s", text.c_str());
  center_.postNotificationName(notification_of(kind == Kind::Live), nullptr, {{"error", text}});
}

void RaceTimesLoader::stopLoading() {
  client_.http().cancel(std::exchange(liveRequest_, {}));
  client_.http().cancel(std::exchange(friendsRequest_, {}));
  liveLoading_ = false;
  friendsLoading_ = false;
}

Json RaceTimesLoader::getLiveTimesForTrack(const std::string& trackId) const {
  const Json* entry = json_member(*loadedLiveTimes_, trackId);
  return entry ? entry->value("times", Json()) : Json();
}

Json RaceTimesLoader::getFriendsTimesForTrack(const std::string& trackId) const {
  const Json* entry = json_member(*loadedFriendTimes_, trackId);
  return entry ? entry->value("times", Json()) : Json();
}
