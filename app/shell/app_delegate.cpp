#include "app/shell/app_delegate.h"

#include <string>

#include "app/editor/editor_tutorial.h"
#include "app/player/player_json.h"
#include "app/player/socializer.h"
#include "app/player/td_career.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/frame_loop.h"
#include "app/shell/screen_quality.h"
#include "app/shell/sound_launch.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "common/gfx/shader_programs.h"
#include "common/microstl/pool_allocator.h"
#include "common/resources/game_resources.h"
#include "common/sound/sound.h"
#include "common/utils/device.h"
#include "platform/base/log.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/key_value_store.h"
#include "platform/gl/gl_context.h"
#include "platform/services/local_game_center.h"
#include "platform/services/social_sign_in.h"
#include "ui/ui_image.h"
#include "ui/window.h"

namespace {

constexpr float kLaunchMusicVolume = 0.6f;
constexpr float kLaunchSfxVolume = 1.0f;
constexpr const char* kSignInLostMessage =
    "Your sign-in could not be read, so you are signed out. Please sign in again.";

}  // namespace

AppDelegate::AppDelegate(const ShellServices& services, const GameWindowOptions& window_options)
    : services_(services), window_options_(window_options) {}

AppDelegate::~AppDelegate() {
  // The window and its screens go before the GL context they draw with.
  frame_loop_.reset();
  window_.reset();
  root_.reset();
  if (gl_context_) gl_context_destroy(gl_context_);
}

bool AppDelegate::didFinishLaunching() { return launchThrough(kLastLaunchStep); }

bool AppDelegate::launchThrough(int last) {
  using Step = void (AppDelegate::*)();
  // In launch order: each step relies on the ones before it (sound before its timer, the scratch
  // pool before any engine work, the device classes before any screen metric, the GL context before
  // the textures, the root controller's initialiser before the settings defaults).
  static constexpr Step kSteps[kLastLaunchStep] = {
      &AppDelegate::initSound,
      &AppDelegate::setLaunchMusicVolume,
      &AppDelegate::setLaunchSfxVolume,
      &AppDelegate::start_sound_system_timer,
      &AppDelegate::installScratchPool,
      &AppDelegate::detectDevice,
      &AppDelegate::initRenderer,
      &AppDelegate::loadGameResources,
      &AppDelegate::initInsetsCache,
      &AppDelegate::makeWindow,
      &AppDelegate::makeRootViewController,
      &AppDelegate::loadPlayerData,
      &AppDelegate::saveEventUnlocks,
      &AppDelegate::refreshSeasonsCompletion,
      &AppDelegate::loadSocialQuotes,
      &AppDelegate::initICloud,
      &AppDelegate::setDefaults,
      &AppDelegate::notifySocialSignInOfLaunch,
  };
  while (steps_run_ < last && !renderer_failed_) (this->*kSteps[steps_run_++])();
  return !renderer_failed_;
}

void AppDelegate::initSound() { sound_init(); }

void AppDelegate::setLaunchMusicVolume() { sound_set_music_volume(kLaunchMusicVolume); }

void AppDelegate::setLaunchSfxVolume() { sound_set_sfx_volume(kLaunchSfxVolume); }

void AppDelegate::start_sound_system_timer() { ::start_sound_system_timer(*services_.loop); }

void AppDelegate::installScratchPool() { engine_install_scratch_allocator(); }

void AppDelegate::detectDevice() { utils_detect_device(); }

void AppDelegate::initRenderer() {
  gl_context_ = game_window_open(window_options_);
  if (!gl_context_) {
    renderer_failed_ = true;
    return;
  }
  gfx_init(gl_context_);
  screen_quality_apply(gl_context_, *services_.settings);
}

void AppDelegate::loadGameResources() { res_load_game_resources(); }

void AppDelegate::initInsetsCache() { TDImage::initInsetsCache(); }

void AppDelegate::makeWindow() {
  const DeviceProfile& screen = device_profile_current();
  frame_loop_ = std::make_unique<FrameLoop>(gl_context_, *services_.loop);
  window_ = frame_loop_->window();
  // Bundle pictures come in the screen's resolution from now on.
  UIImage::setScreenScale(screen.scale);
  const Rect frame = window_->frame();
  LOG("WINDOW : w = %f h = %f", frame.size.width, frame.size.height);
  LOG("SCALE: %f", screen.scale);
  LOG("NATIVE SCALE: %f", screen.native_scale);
}

void AppDelegate::makeRootViewController() {
  root_ = TorvandaController::create(services_);
  window_->setRootViewController(root_);
  // The run's one tutorial, whose bubble shows over the root controller's screens.
  EditorTutorial::setSharedInstance(std::make_shared<TorvandaEditorTutorial>());
}

void AppDelegate::loadPlayerData() {
  // The game centre of this machine shows its banners over the root controller's screens.
  if (auto* local = dynamic_cast<LocalGameCenter*>(&TDPlayer::currentPlayer().getLocalPlayer())) {
    local->setBannerPresenter([](const AchievementDescription& achievement) {
      if (TorvandaController* root = TorvandaController::sharedInstance())
        root->showAchievementBanner(achievement.title);
    });
  }
  TDFleet::fleet();
  TDCareer::career();
}

void AppDelegate::saveEventUnlocks() {
  for (const Json* event : TDCareer::career().refreshEventsUnlock()) {
    TDPlayer::currentPlayer().saveEventUnlock(json_text(json_member(*event, "event_key")).value_or(""));
  }
}

void AppDelegate::refreshSeasonsCompletion() { TDCareer::career().refreshSeasonsCompletion(); }

void AppDelegate::loadSocialQuotes() { Socializer::sharedInstance(); }

void AppDelegate::initICloud() {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->initICloud();
}

void AppDelegate::notifySocialSignInOfLaunch() {
  services_.social->applicationDidFinishLaunching();
  // Without a word the player would find itself signed out, and a new sign-in would give it a new
  // identity on the game server; the old record is kept, so it can still be brought back.
  if (services_.social->signInLost()) {
    shell_answer(&AppShell::showAlert,
                 ShellAlert{.message = kSignInLostMessage, .caption = "Sign in again", .cancelLabel = "OK"});
  }
}

void AppDelegate::applicationWillResignActive() {
  services_.settings->synchronize();
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->applicationWillResignActive();
}

void AppDelegate::applicationDidBecomeActive() {
  if (TorvandaController* root = TorvandaController::sharedInstance()) root->applicationDidBecomeActive();
}

void AppDelegate::applicationWillTerminate() {
  // A save a race held back is written before the game ends.
  TDPlayer::currentPlayer().saveSkippedPlayerData();
  services_.settings->synchronize();
}
