/*
 * Fills a ShellServices with borrowed pointers to the program's shared objects, leaving `client`
 * null to stand for the shared one. Reachability is given as a factory instead: no monitor exists
 * until it is called, and each call makes a new one that the caller owns, reading the server
 * address from the settings at that moment.
 */
#include "app/shell/shell_services.h"

#include "app/player/online_services.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/reachability.h"

namespace {

constexpr double kReachabilityProbeInterval = 5.0;

}  // namespace

ShellServices ShellServices::standard() {
  ShellServices services;
  services.settings = &UserDefaults::standardUserDefaults();
  services.cloud = &CloudKeyValueStore::defaultStore();
  services.center = &NotificationCenter::defaultCenter();
  services.loop = &RunLoop::main();
  services.social = &program_social_sign_in();
  services.bundle = &Bundle::mainBundle();
  services.reachability = [] {
    // The game server's own address, asked afresh every few seconds.
    return std::make_unique<HostReachability>(
        http_client_config_from_settings(UserDefaults::standardUserDefaults(), "kTorvandaServerAddress"),
        RunLoop::main(), kReachabilityProbeInterval);
  };
  return services;
}
