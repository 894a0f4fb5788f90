/*
 * Creates the program's game centre and social sign-in as function-level statics, so each is built
 * by the first call that needs it and kept until exit. What is built depends on the settings and
 * on a run-wide switch at that moment, which is why the launch flag must be applied before
 * anything asks for the game centre. Both services take the player's name through the same
 * function and keep their data in separate folders under the data folder.
 */
#include "app/player/online_services.h"

#include <cstring>
#include <memory>

#include "app/player/game_center_catalogue.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "platform/services/local_game_center.h"
#include "platform/services/local_player_name.h"
#include "platform/services/local_social_sign_in.h"

namespace {

constexpr const char* kGameCenterOffSetting = "bTorvandaGameCenterOff";

// A function-level static, so the flag is ready whenever it is first read. It starts off and is
// not stored, so it lasts for this run only.
bool& switched_off_for_this_run() {
  static bool off = false;
  return off;
}

std::string player_name() { return local_player_name(UserDefaults::standardUserDefaults()); }

std::unique_ptr<GameCenter> make_game_center() {
  if (switched_off_for_this_run() || UserDefaults::standardUserDefaults().boolForKey(kGameCenterOffSetting)) {
    return std::make_unique<SignedOutGameCenter>();
  }
  return std::make_unique<LocalGameCenter>(
      path_join(path_data_dir(), "game_center"), player_name,
      [] {
        // Handed over as a function, so the current player, bundle and career are looked up when
        // the catalogue is asked for, not while the constructor's arguments are being prepared.
        return game_center_catalogue(TDPlayer::currentPlayer().getAchievementPrefix(), Bundle::mainBundle(),
                                     TDCareer::career());
      },
      NotificationCenter::defaultCenter(), RunLoop::main());
}

// The choice in make_game_center is made once; changing the setting or the switch afterwards has
// no effect until the next start.
std::unique_ptr<GameCenter>& game_center() {
  static std::unique_ptr<GameCenter> service = make_game_center();
  return service;
}

}  // namespace

GameCenter& program_game_center() { return *game_center(); }

// The cast yields null when the service is the signed-out one, so callers must test the result.
LocalGameCenter* program_local_game_center() { return dynamic_cast<LocalGameCenter*>(game_center().get()); }

SocialSignIn& program_social_sign_in() {
  static LocalSocialSignIn service = [] {
    // Runs inside the initialiser, so the settings hold a format before the sign-in object is
    // constructed.
    social_id_format_make_once(UserDefaults::standardUserDefaults());
    return LocalSocialSignIn(path_join(path_data_dir(), "social"), player_name);
  }();
  return service;
}

void social_id_format_make_once(KeyValueStore& settings) {
  if (!settings.stringForKey(kSocialIdFormatKey).empty()) return;
  // Four and six of a random UUID's hexadecimal digits around the placeholder.
  std::string digits;
  for (char c : uuid_string()) {
    if (c != '-') digits += c;
  }
  // A UUID starting 01234567-89ab gives the digits 0123456789ab, and so the format "0123%@456789".
  settings.setString(digits.substr(0, 4) + "%@" + digits.substr(4, 6), kSocialIdFormatKey);
}

void program_game_center_apply_launch_flag(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-game-center") == 0) switched_off_for_this_run() = true;
  }
}
