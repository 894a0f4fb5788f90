/*
 * Builds the surroundings of a player profile for one test and takes them down again. The
 * environment is redirected into the world's folder first, then the stores are opened there, and
 * the client and the shared instances are set up over them. The service structs only borrow
 * pointers to the world's members, so the world has to outlive whatever uses them. Teardown runs
 * the other way: shared instances first, then the client and the stores.
 */
#include "tests/support/player_world.h"

#include <nlohmann/json.hpp>

#include "app/player/database.h"
#include "app/player/player_save.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/torvanda_client.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "tests/support/catalogue_bundle.h"
#include "tests/support/temp_dir.h"

// Members initialise in declaration order: the folder, then root_, then the three variables built
// from it. The stores are declared earlier but stay null until the body runs, when the variables
// already point into the folder.
PlayerWorld::PlayerWorld(RunLoop& run_loop, const std::string& serverAddress, const std::string& root)
    : loop(run_loop),
      owned_root_(root.empty() ? std::optional<TempDir>(std::in_place, "player_") : std::nullopt),
      root_(owned_root_ ? owned_root_->path() : root),
      config_home_("XDG_CONFIG_HOME", root_ + "/config"),
      data_home_("XDG_DATA_HOME", root_ + "/data"),
      cache_home_("XDG_CACHE_HOME", root_ + "/cache") {
  test_install_fixture_fleet();
  settings = std::make_unique<UserDefaults>(path_join(path_config_dir(), "settings.json"), loop);
  cloud = std::make_unique<CloudKeyValueStore>(cloudPath(), loop, center);
  // storeRecord makes its saves with this same salt, so the settings and the stored saves agree.
  settings->setString(kTestSaveSalt, kPlayerSaveSaltKey);
  settings->setString(kTestTagSalt, kPlayerTagSaltKey);
  if (!serverAddress.empty()) settings->setString(serverAddress, "kTorvandaServerAddress");
  settings->setDouble(2.0, "fTorvandaHttpTimeout");
  client = std::make_unique<TorvandaClient>(*settings, loop);
  Database::resetSharedDatabase(settings.get());
  AppShell::setSharedInstance(shell);
  // The empty name and null sender ask for posts of any name, which is why those of the cloud
  // store, sharing this centre, are dropped by their prefix.
  center.addObserver(observer_, "", nullptr, [this](const Notification& notification) {
    if (notification.name.rfind("CloudKeyValueStore", 0) == 0) return;
    posted_.push_back(notification.userInfo.is_null()
                          ? notification.name
                          : notification.name + " " + notification.userInfo.dump());
  });
}

PlayerWorld::~PlayerWorld() {
  TDCareer::resetCareerForTesting();
  TDPlayer::resetCurrentPlayerForTesting();
  TDFleet::resetFleetForTesting();
  AppShell::setSharedInstance({});
  Database::resetSharedDatabase();
  // Released by hand because the environment variables and the temporary folder are declared later
  // and would otherwise be destroyed before the stores. The client goes first, as it was built on
  // the settings.
  client.reset();
  cloud.reset();
  settings.reset();
}

PlayerServices PlayerWorld::services() {
  PlayerServices services;
  services.settings = settings.get();
  services.cloud = cloud.get();
  services.loop = &loop;
  services.center = &center;
  services.client = client.get();
  services.social = &social;
  services.bundle = &Bundle::mainBundle();
  // Reads `now` at each call, so a test moves the profile's time by assigning to the member.
  services.clock = [this] { return now; };
  return services;
}

// The parameter hides the member of the same name: the shell can run on another settings store
// than the one the client and services() use.
ShellServices PlayerWorld::shellServices(KeyValueStore& settings, const Bundle* bundle) {
  ShellServices shell;
  shell.settings = &settings;
  shell.cloud = cloud.get();
  shell.center = &center;
  shell.loop = &loop;
  shell.social = &social;
  shell.bundle = bundle;
  shell.client = client.get();
  return shell;
}

TDPlayer& PlayerWorld::makePlayer() { return TDPlayer::installCurrentPlayerForTesting(services()); }

std::string PlayerWorld::settingsPath() const { return path_join(path_config_dir(), "settings.json"); }

std::string PlayerWorld::cloudPath() const {
  return path_join(path_join(path_data_dir(), "cloud"), "kvstore.json");
}

void PlayerWorld::storeRecord(KeyValueStore& store, const Json& record) {
  player_save_copy_write(store, player_save_copy_make(record, kTestSaveSalt));
}

Json PlayerWorld::storedRecord(const KeyValueStore& store) const {
  // Exceptions are turned off here, so empty or malformed text gives a discarded value, which is
  // not an object and ends as an empty record.
  Json record = Json::parse(store.stringForKey(kPlayerSaveTextKey), nullptr, false);
  return record.is_object() ? record : Json::object();
}

int PlayerWorld::postedCount(const std::string& name) const {
  int count = 0;
  // The added space keeps longer names out: for "Saved", the entry "Saved {...}" counts and
  // "SavedAll" does not.
  for (const auto& entry : posted_) count += entry == name || entry.rfind(name + " ", 0) == 0;
  return count;
}

void test_post_cloud_change(NotificationCenter& center, const CloudKeyValueStore& store, int reason,
                            const std::vector<std::string>& keys) {
  center.postNotificationName(
      kCloudKeyValueStoreDidChangeExternallyNotification, &store,
      {{kCloudKeyValueStoreChangeReasonKey, reason}, {kCloudKeyValueStoreChangedKeysKey, keys}});
}
