#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/shell_services.h"
#include "platform/foundation/locale.h"
#include "ui/view_controller.h"

class ActivatableController;
class UIImage;

// The window's root view controller, made once at launch: it answers the screen metrics that every
// view lays itself out by, writes the default control layouts, connects the cloud copy of the
// profile, and passes the application's activity on to the GL screen it shows. Main thread only.
class TorvandaController : public ViewController {
 public:
  // The initialiser: keeps the screen awake, notes the launch time, becomes the shared instance,
  // takes the landscape screen size, allows analytics when the terms and the age were confirmed,
  // and picks the home background by the player's launches.
  explicit TorvandaController(const ShellServices& services);
  ~TorvandaController() override;

  // The root controller; null before its initialiser ran and after it is gone.
  static TorvandaController* sharedInstance();

  // Screen metrics: the larger and the smaller side of the screen in points (0 before the
  // initialiser), the tablet scale h / 768, and the phone scale: the tablet scale x 1.45 on a
  // tablet, 1 on a zoomed display (native scale above scale), else h / 320. The scales are
  // computed on every call.
  static int w();
  static int h();
  static float ipad_scale();
  static float iphone_scale();

  // Writes the default layout of ControlType 0 to 4, all five for 99, none for anything else, then
  // writes the settings store to disk.
  void resetDefaultControls(int type);

  // The cloud copy of the profile: a fresh installation switches the player to the cloud; one
  // that made its profile with the cloud off keeps it off and stops here. Otherwise the store's
  // outside changes go to the profile from now on (observed once however often this runs) and the
  // store is synchronised.
  void initICloud();

  // From the application delegate: the shown race and garage are paused while the application is
  // not active; becoming active also counts a launch of the player and, with analytics allowed,
  // tells the social service.
  void applicationWillResignActive();
  void applicationDidBecomeActive();

  // The race and garage controllers while they are shown (null: none).
  void setRace(std::shared_ptr<ActivatableController> race) { race_ = std::move(race); }
  void setGarage(std::shared_ptr<ActivatableController> garage) { garage_ = std::move(garage); }

  bool canUseAnalytics() const { return canUseAnalytics_; }
  void setCanUseAnalytics(bool allowed) { canUseAnalytics_ = allowed; }
  // The name and picture of the home screen's background, chosen at launch.
  const std::string& homeBackgroundName() const { return home_bg_name_; }
  const std::shared_ptr<UIImage>& home_bg() const { return home_bg_; }
  // Wall-clock seconds since 1970, and the run loop's clock, when the controller was made.
  int32_t launchTimestamp() const { return launchTimestamp_; }
  double launch_time() const { return launch_time_; }
  bool transitionActive() const { return transitionActive_; }
  // The locale that names countries: always US English.
  const Locale& default_locale() const { return default_locale_; }

 private:
  ShellServices services_;
  int32_t launchTimestamp_ = 0;
  double launch_time_ = 0;
  bool transitionActive_ = false;
  Locale default_locale_{"en_US"};
  bool canUseAnalytics_ = false;
  std::string home_bg_name_;
  std::shared_ptr<UIImage> home_bg_;
  std::shared_ptr<ActivatableController> race_;
  std::shared_ptr<ActivatableController> garage_;
};

// The home background of a player with `retention` counted launches: "home_bg_outback" below 3,
// then by the two low bits: winter, autumn, outback, outback.
const char* home_background_for_retention(int retention);
