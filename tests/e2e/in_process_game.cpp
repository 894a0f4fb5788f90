/*
 * Plays a scripted walk of the game inside the test's own process, with the test's social and
 * game-centre objects in place of the standard ones. The constructor prepares the folders and
 * settings, run() launches the delegate and steps the frames while the script feeds events into
 * them, and log() returns what was logged. The delegate and the profile keep pointers into the
 * InProcessGame object, so it has to outlive them.
 */
#include "tests/e2e/in_process_game.h"

#include <SDL.h>

#include <cmath>

#include "app/editor/editor_settings.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/app_delegate.h"
#include "app/shell/frame_loop.h"
#include "app/shell/input_script.h"
#include "app/shell/walk_report.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "ui/application.h"

namespace {

// The program's delegate whose profile is made over the test's social and game-centre services
// before the root controller first asks for it.
class ServicesDelegate : public AppDelegate {
 public:
  ServicesDelegate(const ShellServices& services, const GameWindowOptions& options, PlayerServices player)
      : AppDelegate(services, options), player_(std::move(player)) {}

  void makeRootViewController() override {
    TDPlayer::installCurrentPlayerForTesting(player_);
    AppDelegate::makeRootViewController();
  }

 private:
  PlayerServices player_;
};

}  // namespace

InProcessGame::InProcessGame(const std::string& serverAddress, const std::string& home)
    : gameCenter(NotificationCenter::defaultCenter()),
      config_home_("XDG_CONFIG_HOME", home + "/config"),
      data_home_("XDG_DATA_HOME", home + "/data"),
      cache_home_("XDG_CACHE_HOME", home + "/cache") {
  // The member initialisers have already redirected the XDG folders, so the settings opened below
  // belong to this walk's home.
  device_profile_set_current(device_profile_from_launch(0, nullptr, nullptr));
  UserDefaults& store = settings();
  editor_register_setting_defaults(store);
  store.setString(serverAddress, "kTorvandaServerAddress");
}

InProcessGame::~InProcessGame() {
  // The profile refers to the services of this object; the screens to the profile.
  delegate_.reset();
  TDCareer::resetCareerForTesting();
  TDPlayer::resetCurrentPlayerForTesting();
  TDFleet::resetFleetForTesting();
}

UserDefaults& InProcessGame::settings() { return UserDefaults::standardUserDefaults(); }

bool InProcessGame::run(const std::string& script, double step, double seconds) {
  // The launch makes the program's singletons over this object's folder and services.
  static bool launched = false;
  // The flag is shared by all objects of the process and set before the launch, so a failed launch
  // also uses up the one run.
  if (launched) {
    LOG("the game was launched in this process already: run each in-process walk alone");
    return false;
  }
  launched = true;
  RunLoop& loop = RunLoop::main();
  loop.useManualClock();
  walk_report_install();
  GameWindowOptions options;
  options.headless = true;
  options.frame_step = step;
  // Rounded, as truncation could lose a frame: 0.6 / 0.2 comes out just below 3 in doubles. The
  // step must not be zero.
  options.frames = static_cast<int>(std::lround(seconds / step));
  ShellServices services = ShellServices::standard();
  services.social = &social;
  PlayerServices player = PlayerServices::standard();
  player.social = &social;
  player.gameCenter = &gameCenter;
  delegate_ = std::make_shared<ServicesDelegate>(services, options, player);
  Application::sharedApplication().setDelegate(delegate_);
  if (!delegate_->didFinishLaunching()) return false;

  FrameLoop& frames = *delegate_->frameLoop();
  frames.setFrameStep(step);
  std::shared_ptr<void> input;
  // The script starts with the first frame, so launch work does not eat into its times. The
  // captured locals stay valid because the frames run within this call.
  frames.setFirstFrameHandler([&] {
    input = input_script_play(
        script.c_str(), loop, [&frames](const SDL_Event& event) { frames.inject(event); },
        [&frames](const std::string& file) { frames.writeFrame(file); });
  });
  frames.run(options.frames);
  // Lets go of the script's playback before the application terminates.
  input.reset();
  Application::sharedApplication().terminate();
  return true;
}

std::string InProcessGame::log() const {
  std::string text;
  for (const std::string& line : log_.lines()) text += line + "\n";
  return text;
}
