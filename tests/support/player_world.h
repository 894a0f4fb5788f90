#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/player/td_player.h"
#include "app/shell/shell_services.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/fake_social_sign_in.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

class TorvandaClient;

// A run loop on the hand-driven clock from its creation on, so what is scheduled while a fixture is
// built runs on that clock too.
struct ManualClockLoop : RunLoop {
  ManualClockLoop() { useManualClock(); }
};

// Test salts, set in the settings of every PlayerWorld.
inline constexpr const char* kTestSaveSalt = "t3st";
inline constexpr const char* kTestTagSalt = "tagsalt42";

// What a profile lives in during a test: XDG config and data folders in a temporary folder with the
// settings store and the cloud store in their usual places, a cache folder (the local store's cache
// file and the pictures) and the data folder's local store, a social service signed out until the
// test signs in, a centre whose posts are recorded, a
// game-server client at `serverAddress` (none: every request fails), a registered shell fake and a
// clock the test sets, and the fixture car catalogue as the shared fleet. The profile, the career,
// the fleet, the stores and the folder go with the object; a folder given as
// `root` is used instead of a new one and kept.
class PlayerWorld {
 public:
  explicit PlayerWorld(RunLoop& loop, const std::string& serverAddress = "", const std::string& root = "");
  ~PlayerWorld();
  PlayerWorld(const PlayerWorld&) = delete;
  PlayerWorld& operator=(const PlayerWorld&) = delete;

  PlayerServices services();
  // The root controller's and the application delegate's services over this world, with `settings`
  // as their settings store and `bundle` as the main bundle.
  ShellServices shellServices(KeyValueStore& settings, const Bundle* bundle = nullptr);
  // Creates (and loads) the profile, replacing any earlier one.
  TDPlayer& makePlayer();

  std::string settingsPath() const;
  std::string cloudPath() const;
  // Stores `record` in `store` as a save made with the test salt.
  void storeRecord(KeyValueStore& store, const Json& record);
  // The record `store` holds, an empty one when it holds none.
  Json storedRecord(const KeyValueStore& store) const;
  // The notifications posted so far, as "name" or "name {user information}".
  const std::vector<std::string>& posted() const { return posted_; }
  int postedCount(const std::string& name) const;

  RunLoop& loop;
  double now = 1700000000.0;
  NotificationCenter center;
  std::shared_ptr<FakeAppShell> shell = std::make_shared<FakeAppShell>();
  FakeSocialSignIn social;
  std::unique_ptr<UserDefaults> settings;
  std::unique_ptr<CloudKeyValueStore> cloud;
  std::unique_ptr<TorvandaClient> client;

 private:
  std::optional<TempDir> owned_root_;
  std::string root_;
  ScopedEnv config_home_;
  ScopedEnv data_home_;
  ScopedEnv cache_home_;
  std::vector<std::string> posted_;
  std::shared_ptr<int> observer_ = std::make_shared<int>(0);
};

// Posts the cloud store's external-change notification with `reason` (0 server change, 1 initial
// synchronisation, 2 quota exceeded, 3 account changed) and the changed keys, as the platform would.
void test_post_cloud_change(NotificationCenter& center, const CloudKeyValueStore& store, int reason,
                            const std::vector<std::string>& keys);
