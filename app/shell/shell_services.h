#pragma once

class Bundle;
class CloudKeyValueStore;
class KeyValueStore;
class NotificationCenter;
class RunLoop;
class SocialSignIn;
class TorvandaClient;

// What the application delegate and the root controller work with. The standard set is the
// settings store, the cloud key-value store, the default centre, the main loop, the social sign-in
// service, the main bundle and the shared game-server client; tests hand in their own.
struct ShellServices {
  KeyValueStore* settings = nullptr;
  CloudKeyValueStore* cloud = nullptr;
  NotificationCenter* center = nullptr;
  RunLoop* loop = nullptr;
  SocialSignIn* social = nullptr;
  const Bundle* bundle = nullptr;
  TorvandaClient* client = nullptr;  // none: the shared client

  static ShellServices standard();
};
