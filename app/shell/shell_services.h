#pragma once

#include <functional>
#include <memory>

class Bundle;
class CloudKeyValueStore;
class KeyValueStore;
class NotificationCenter;
class RunLoop;
class Reachability;
class SocialSignIn;
class TorvandaClient;

// What the application delegate and the root controller work with. The standard set is the
// settings store, the cloud key-value store, the default centre, the main loop, the social sign-in
// service, the main bundle, the shared game-server client and a monitor of its server's reachability;
// tests hand in their own.
struct ShellServices {
  KeyValueStore* settings = nullptr;
  CloudKeyValueStore* cloud = nullptr;
  NotificationCenter* center = nullptr;
  RunLoop* loop = nullptr;
  SocialSignIn* social = nullptr;
  const Bundle* bundle = nullptr;
  TorvandaClient* client = nullptr;  // none: the shared client
  // Makes the monitor of the game server's reachability; none: a server that is never reachable.
  std::function<std::unique_ptr<Reachability>()> reachability;

  static ShellServices standard();
};
