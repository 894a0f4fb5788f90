#pragma once

#include <memory>

#include "app/shell/game_window.h"
#include "app/shell/shell_services.h"
#include "ui/application.h"

class FrameLoop;
class TorvandaController;
class Window;
struct GlContext;

// The application's delegate: brings the engine up in a fixed order, makes the window with the root
// controller, prepares the player's data and the settings defaults, and passes the application's
// activity on. Each launch step is a call of its own, which a test may replace. Held by a
// shared_ptr (the Application reaches it weakly); the window, the root controller and the GL context
// live as long as it does. Main thread only.
class AppDelegate : public ApplicationDelegate {
 public:
  // The launch steps, numbered in their order.
  enum LaunchStep {
    kStepSoundInit = 1,
    kStepLaunchMusicVolume,
    kStepLaunchSfxVolume,
    kStepSoundTimer,
    kStepScratchPool,
    kStepDetectDevice,
    kStepRenderer,
    kStepGameResources,
    kStepInsetsCache,
    kStepWindow,
    kStepRootController,
    kStepPlayerData,
    kStepEventUnlocks,
    kStepSeasonsCompletion,
    kStepSocialQuotes,
    kStepICloud,
    kStepDefaults,
    kStepSocialLaunchHook,
    kLastLaunchStep = kStepSocialLaunchHook,
  };

  AppDelegate(const ShellServices& services, const GameWindowOptions& window_options);
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // The launch: every step in order, then YES. NO only when no GL context could be made (the
  // reason is logged), which ends the launch at that step.
  bool didFinishLaunching();
  // Runs the steps not run yet up to and including `last` (the developer's entries that need only
  // the engine stop early); false when the GL context could not be made.
  bool launchThrough(int last);

  // 1-3: the sound system, the launch music volume 0.6 and effects volume 1.0.
  virtual void initSound();
  virtual void setLaunchMusicVolume();
  virtual void setLaunchSfxVolume();
  // 4: the sound system's update every 1/30 s on the main loop, for the whole run.
  virtual void start_sound_system_timer();
  // 5: the engine's 2 MB scratch pool.
  virtual void installScratchPool();
  // 6: the device classes of the device profile.
  virtual void detectDevice();
  // 7: the window's (or the headless) GL context and the renderer in it.
  virtual void initRenderer();
  // 8: collision table, resource list, themes, fonts, atlases, textures.
  virtual void loadGameResources();
  // 9: the image insets table.
  virtual void initInsetsCache();
  // 10: the window of the screen's size in points, with its size and scales logged.
  virtual void makeWindow();
  // 11: the root controller, the window's root from now on.
  virtual void makeRootViewController();
  // 12: the profile, the fleet and the career.
  virtual void loadPlayerData();
  // 13: every event the career opens is recorded in the profile.
  virtual void saveEventUnlocks();
  // 14.
  virtual void refreshSeasonsCompletion();
  // 15: the social quotes.
  virtual void loadSocialQuotes();
  // 16: the root controller's cloud set-up.
  virtual void initICloud();
  // 17: the settings defaults: control settings on a first launch, the defaults of a new build,
  // the control layouts again when the screen's zoom changed, and the stored sound volumes applied.
  virtual void setDefaults();
  // 18: the social sign-in service's launch hook.
  virtual void notifySocialSignInOfLaunch();

  // The settings are written to disk on resign-active and terminate; the root controller hears of
  // resign-active and become-active.
  void applicationWillResignActive() override;
  void applicationDidBecomeActive() override;
  void applicationWillTerminate() override;

  GlContext* glContext() const { return gl_context_; }
  FrameLoop* frameLoop() const { return frame_loop_.get(); }
  const std::shared_ptr<Window>& window() const { return window_; }
  const std::shared_ptr<TorvandaController>& rootController() const { return root_; }

 protected:
  // For a replaced makeWindow: the window the root controller goes into.
  void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }

 private:
  ShellServices services_;
  GameWindowOptions window_options_;
  int steps_run_ = 0;
  bool renderer_failed_ = false;
  GlContext* gl_context_ = nullptr;
  std::unique_ptr<FrameLoop> frame_loop_;
  std::shared_ptr<Window> window_;
  std::shared_ptr<TorvandaController> root_;
};
