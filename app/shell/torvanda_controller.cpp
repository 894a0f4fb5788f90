/*
 * Builds the root controller in two stages and supplies the screen size and scales that layout
 * depends on. The constructor records the launch state, such as the landscape size, analytics
 * consent and background name. create then does the work that needs a live shared pointer: shell,
 * reachability, screen container, cover and splash, in that order. The file-level instance pointer
 * and screen size are set in the constructor, so the static getters give null and 0 before it
 * runs. Later calls handle application activity and the cloud profile.
 */
#include "app/shell/torvanda_controller.h"

#include <utility>

#include "app/home/home_screen.h"
#include "app/home/splash_screen.h"
#include "app/online/rating_prompt.h"
#include "app/options/controls/control_settings.h"
#include "app/player/player_cloud_changes.h"
#include "app/player/td_player.h"
#include "app/player/torvanda_client.h"
#include "app/player/unsent_records.h"
#include "app/shell/app_shell.h"
#include "app/shell/default_control_layouts.h"
#include "app/shell/gl_screen_controller.h"
#include "app/shell/settings_keys.h"
#include "app/shell/shell_reachability.h"
#include "app/shell/td_image.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/device/device_profile.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "platform/foundation/date.h"
#include "platform/foundation/key_value_store.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/social_sign_in.h"
#include "ui/application.h"
#include "ui/view.h"

namespace {

// Non-owning: the constructor sets it and the destructor clears it.
TorvandaController* shared_instance = nullptr;
int screen_w = 0;
int screen_h = 0;

}  // namespace

// For example, 8 launches give winter (8 & 3 is 0), 9 give autumn, and 10 and 11 give outback. The
// early return keeps 0 and 1 from matching the winter and autumn cases.
const char* home_background_for_retention(int retention) {
  if (retention < 3) return "home_bg_outback";
  switch (retention & 3) {
    case 0:
      return "home_bg_winter";
    case 1:
      return "home_bg_autumn";
    default:
      return "home_bg_outback";
  }
}

std::shared_ptr<TorvandaController> TorvandaController::create(const ShellServices& services) {
  auto controller = std::make_shared<TorvandaController>(ConstructionKey{}, services);
  controller->shell_ = makeShell(*controller);
  // The aliasing pointer addresses the shell but shares the controller's ownership count, so it
  // never deletes the shell itself; shell_ remains its owner.
  AppShell::setSharedInstance(std::shared_ptr<AppShell>(controller, controller->shell_.get()));
  controller->initReachability();
  controller->screen_view_ =
      std::make_shared<View>(rect_make(0, 0, static_cast<float>(w()), static_cast<float>(h())));
  controller->screen_view_->setBackgroundColor(Color::clear());
  controller->view()->addSubview(controller->screen_view_);
  // Transparent under the splash; the first showHome fades it in.
  controller->setupTransition(kTransitionMenu);
  controller->showSplash();
  // A weak capture, so that the handler held by the service does not keep the controller alive; a
  // logout after its destruction does nothing.
  std::weak_ptr<TorvandaController> weak = controller;
  services.social->setLoggedOutHandler([weak] {
    if (std::shared_ptr<TorvandaController> self = weak.lock()) self->loginButtonDidLogOut();
  });
  return controller;
}

TorvandaController::TorvandaController(ConstructionKey, const ShellServices& services)
    : services_(services), featuredTracks_(std::make_unique<Json>(Json::array())) {
  Application::sharedApplication().setIdleTimerDisabled(true);
  launchTimestamp_ = static_cast<int32_t>(date_now());
  launch_time_ = services_.loop->now();
  shared_instance = this;
  // The game runs in landscape: w is the larger side.
  const DeviceProfile& screen = device_profile_current();
  screen_w = static_cast<int>(screen.width);
  screen_h = static_cast<int>(screen.height);
  // A portrait profile of 320 x 568 becomes w 568 and h 320.
  if (screen_w < screen_h) std::swap(screen_w, screen_h);
  transitionActive_ = false;
  // Analytics need both stored answers; without accepted terms the flag keeps its initial false.
  if (services_.settings->boolForKey(kTermsAcceptedSetting)) {
    canUseAnalytics_ = services_.settings->boolForKey(kTermsAgeMetSetting);
  }
  home_bg_name_ = home_background_for_retention(TDPlayer::currentPlayer().getRetentionTotal());
  RatingPrompt::startRun();
  makers_ = gameGLScreenMakers(*services_.settings);
}

TorvandaClient& TorvandaController::client() const {
  return services_.client ? *services_.client : TorvandaClient::sharedClient();
}

void TorvandaController::setFeaturedTracks(const Json& tracks) { *featuredTracks_ = tracks; }

const std::shared_ptr<UIImage>& TorvandaController::home_bg() {
  // A failed load leaves the pointer null, so the next call tries again.
  if (!home_bg_) home_bg_ = TDImage::imageNamed(home_bg_name_, "jpg");
  return home_bg_;
}

TorvandaController::~TorvandaController() {
  // The monitor and the send go before the rest of the controller they report to.
  unsentRecords_.reset();
  reach_.reset();
  // A controller created later may have taken over the pointer, so only its current holder clears
  // it.
  if (shared_instance == this) shared_instance = nullptr;
}

TorvandaController* TorvandaController::sharedInstance() { return shared_instance; }

void TorvandaController::loadView() {
  auto root = std::make_shared<View>(rect_make(0, 0, static_cast<float>(w()), static_cast<float>(h())));
  root->setBackgroundColor(Color::white(0, 1));
  setView(root);
}

int TorvandaController::w() { return screen_w; }
int TorvandaController::h() { return screen_h; }

// A height of 768 gives 1.0, and 1024 gives about 1.33.
float TorvandaController::ipad_scale() { return static_cast<float>(screen_h) * (1.0f / 768.0f); }

float TorvandaController::iphone_scale() {
  // Tablets are decided first, so the zoomed-display test below applies only to other devices. A
  // tablet 768 high gives 1.45; an unzoomed phone 375 high gives about 1.17.
  if (isIPadEarly || isIPad3 || isIPad4 || isIPadLate) return ipad_scale() * 1.45f;
  const DeviceProfile& screen = device_profile_current();
  if (screen.native_scale > screen.scale) return 1.0f;
  return static_cast<float>(screen_h) * (1.0f / 320.0f);
}

void TorvandaController::resetDefaultControls(int type) {
  NotificationCenter& center = services_.center ? *services_.center : NotificationCenter::defaultCenter();
  ControlSettings(*services_.settings, center)
      .resetDefaultLayouts(type, ControlLayoutScreen::current(w(), h()));
}

void TorvandaController::initICloud() {
  TDPlayer& player = TDPlayer::currentPlayer();
  if (!player.useiCloud()) {
    // A profile made here while the cloud was off stays off the cloud.
    if (services_.settings->hasKey(kPlayerIdSetting)) return;
    // Reached only when no player id is stored yet, which marks a fresh installation.
    player.setUseiCloud(true);
  }
  const WeakOwner owner = weak_from_this();
  // Removing the earlier observer first keeps repeated calls from forwarding each change twice.
  services_.center->removeObserver(owner, kCloudKeyValueStoreDidChangeExternallyNotification,
                                   services_.cloud);
  player_forward_cloud_changes(*services_.center, *services_.cloud, owner);
  // Comes after the observer is in place, so changes announced by this synchronisation are
  // forwarded too.
  services_.cloud->synchronize();
}

void TorvandaController::applicationWillResignActive() {
  if (race_) race_->deactivate();
  if (garage_) garage_->deactivate();
}

void TorvandaController::applicationDidBecomeActive() {
  if (race_) race_->activate();
  if (garage_) garage_->activate();
  // The background name was chosen in the constructor, before this call, so marking the launch
  // here does not alter it.
  TDPlayer::currentPlayer().markRetentionLaunch();
  if (canUseAnalytics_) services_.social->activateApp();
}
