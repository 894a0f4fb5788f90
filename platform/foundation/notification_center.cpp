/*
 * Keeps observations in one vector, in the order they were added, and calls the matching ones
 * directly from the post. Posting first collects tokens and then looks each one up again, because
 * callbacks may change the vector. Observations of dead owners leave it when an observer is added
 * or when a post reaches them.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>

#include "platform/base/json.h"

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  // Allocated and never deleted, so code that runs during program exit can still use it.
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

ObserverToken NotificationCenter::addObserver(WeakOwner owner, const std::string& name, const void* object,
                                              Callback callback) {
  // Dead observers are swept here, so a centre that is only ever added to stays small.
  std::erase_if(observations_,
                [](const Observation& o) { return weak_owner_is_set(o.owner) && o.owner.expired(); });
  // Tokens count up and are not reused, so a token kept after removal cannot match a later
  // observation.
  ObserverToken token = next_token_++;
  observations_.push_back({token, std::move(owner), name, object, std::move(callback)});
  return token;
}

void NotificationCenter::removeObserver(const WeakOwner& owner) {
  std::erase_if(observations_, [&owner](const Observation& o) { return weak_owner_same(o.owner, owner); });
}

void NotificationCenter::removeObserver(const WeakOwner& owner, const std::string& name, const void* object) {
  std::erase_if(observations_, [&](const Observation& o) {
    // A given object matches only observations registered for that object; one registered for any
    // sender (null) stays.
    return weak_owner_same(o.owner, owner) && o.name == name && (!object || o.object == object);
  });
}

void NotificationCenter::removeObserver(ObserverToken token) {
  std::erase_if(observations_, [token](const Observation& o) { return o.token == token; });
}

void NotificationCenter::postNotificationName(const std::string& name, const void* object) {
  postNotificationName(name, object, Json());
}

void NotificationCenter::postNotificationName(const std::string& name, const void* object,
                                              const Json& userInfo) {
  std::vector<ObserverToken> matching;
  for (const auto& o : observations_) {
    if ((o.name.empty() || o.name == name) && (!o.object || o.object == object)) matching.push_back(o.token);
  }
  // Holds references to the arguments, valid only during this post: a callback must copy what it
  // wants to keep.
  Notification notification{name, object, userInfo};
  for (ObserverToken token : matching) {
    // Looked up again each time: an earlier observer may have removed this one.
    auto it = std::find_if(observations_.begin(), observations_.end(),
                           [token](const Observation& o) { return o.token == token; });
    if (it == observations_.end()) continue;
    // Holds the owner until the callback returns, even if the callback drops the last other
    // reference to it.
    std::shared_ptr<const void> keep_owner;
    if (!weak_owner_lock(it->owner, keep_owner)) {
      observations_.erase(it);
      continue;
    }
    // A copy: the callback may add or remove observers, which moves the vector.
    Callback callback = it->callback;
    callback(notification);
  }
}

size_t NotificationCenter::observerCount() const {
  return std::count_if(observations_.begin(), observations_.end(), [](const Observation& o) {
    return !weak_owner_is_set(o.owner) || !o.owner.expired();
  });
}
