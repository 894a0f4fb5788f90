#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/weak_owner.h"

// One posted notification: its name, the object that sent it (null for none) and its user
// information (null Json for none).
struct Notification {
  const std::string& name;
  const void* object;
  const Json& userInfo;
};

// Identifies one observation for removeObserver(token). Zero is no observation.
using ObserverToken = uint64_t;

// Delivers named notifications to the observers registered for them, at once and in the order
// they were added, on the posting thread (the main thread). An observer whose owner has died is
// dropped without being called; one added or removed during a post takes effect for the next post.
class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification& notification)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The program's shared centre.
  static NotificationCenter& defaultCenter();

  // Calls `callback` for every post of `name` (every name when empty) whose object is `object`
  // (any object when null), as long as `owner` lives.
  ObserverToken addObserver(WeakOwner owner, const std::string& name, const void* object, Callback callback);

  // Removes every observation of `owner` (any shared or weak pointer to it, of whichever base).
  void removeObserver(const WeakOwner& owner);
  // Removes the owner's observations of `name`, limited to `object` when it is not null.
  void removeObserver(const WeakOwner& owner, const std::string& name, const void* object = nullptr);
  void removeObserver(ObserverToken token);

  void postNotificationName(const std::string& name, const void* object = nullptr);
  void postNotificationName(const std::string& name, const void* object, const Json& userInfo);

  // Observations still registered whose owner lives.
  size_t observerCount() const;

 private:
  struct Observation {
    ObserverToken token;
    WeakOwner owner;
    std::string name;
    const void* object;
    Callback callback;
  };

  std::vector<Observation> observations_;
  ObserverToken next_token_ = 1;
};
